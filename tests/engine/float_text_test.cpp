// The browser build writes stored floats without std::to_chars; the text must be the same byte for byte,
// or a save moved between the two would read differently.
#include "engine/float_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

// The reference text: std::to_chars without a format gives the shortest text that reads back as
// the same float. The "?" marks a failed conversion and matches no float's text.
std::string viaToChars(float v) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : "?";
}

TEST(FloatText, MatchesToCharsOnEdgeCases) {
    // Many of these sit where the shorter of plain and exponent notation changes: 99999 stays
    // plain, but 100000 becomes 1e+05. On a tie the plain form wins, so 0.001 is not written
    // 1e-03.
    const float cases[] = {0.1f,
                           0.5f,
                           1.0f,
                           -1.0f,
                           0.7f,
                           100000.0f,
                           123456.0f,
                           1e-7f,
                           1.5e-7f,
                           0.001f,
                           0.0001f,
                           1e10f,
                           3.4e38f,
                           1.17549435e-38f,
                           1e-45f,
                           16777216.0f,
                           0.3f,
                           -0.0f,
                           0.0f,
                           12.5f,
                           1e5f,
                           99999.0f,
                           1234567.0f,
                           0.00012345f,
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
    for (float v : cases)
        EXPECT_EQ(engine::shortestFloatText(v), viaToChars(v)) << "value bits " << std::hash<float>{}(v);
}

TEST(FloatText, MatchesToCharsOnRandomBitPatterns) {
    // A fixed seed gives the same patterns on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (int i = 0; i < 200000; ++i) {
        uint32_t bits = rng();
        float v;
        // Copying raw bits covers the exponent range evenly, including subnormals. About 1 pattern
        // in 256 is a NaN and is skipped.
        std::memcpy(&v, &bits, sizeof v);
        if (std::isnan(v)) continue;
        // ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(engine::shortestFloatText(v), viaToChars(v)) << "bits 0x" << std::hex << bits;
    }
}

}  // namespace
