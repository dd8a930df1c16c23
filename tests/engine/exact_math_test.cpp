#include "engine/exact_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using engine::exact::cos;
using engine::exact::pow;
using engine::exact::sin;

// Units in the last place between two floats of the same sign.
int64_t ulps(float a, float b) {
    return std::abs(static_cast<int64_t>(std::bit_cast<int32_t>(a)) - std::bit_cast<int32_t>(b));
}

TEST(ExactMath, SineAndCosineAgreeWithTheLibraryToAnUlpOverTheAnglesNodesTake) {
    // Degrees to radians as the nodes convert them, over several turns both ways, and small angles.
    int64_t worst = 0;
    for (int i = -40000; i <= 40000; ++i) {
        const float x = static_cast<float>(i) * 0.0007853981f;  // up to about +-10 turns
        const double ws = std::sin(static_cast<double>(x)), wc = std::cos(static_cast<double>(x));
        EXPECT_NEAR(sin(x), ws, 1e-7 + std::fabs(ws) * 1.2e-7) << x;
        EXPECT_NEAR(cos(x), wc, 1e-7 + std::fabs(wc) * 1.2e-7) << x;
        if (std::fabs(ws) > 1e-3) worst = std::max(worst, ulps(sin(x), static_cast<float>(ws)));
    }
    EXPECT_LE(worst, 1);
    EXPECT_EQ(sin(0.0f), 0.0f);
    EXPECT_EQ(cos(0.0f), 1.0f);
    EXPECT_TRUE(std::isnan(sin(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(cos(std::numeric_limits<float>::quiet_NaN())));
}

TEST(ExactMath, PowerAgreesWithTheLibraryOnTheEasesRangeAndKeepsTheSpecialCases) {
    int64_t worst = 0;
    for (float rate : {0.25f, 0.5f, 1.0f / 3.0f, 2.0f, 2.5f, 3.0f, 4.0f, 10.0f}) {
        for (int i = 1; i <= 4000; ++i) {
            const float t = static_cast<float>(i) / 2000.0f;  // 0 to 2: InOut's 2 - t and t * 2 as well
            const float want =
                static_cast<float>(std::pow(static_cast<double>(t), static_cast<double>(rate)));
            worst = std::max(worst, ulps(pow(t, rate), want));
        }
    }
    EXPECT_LE(worst, 1);
    struct Case {
        float x, y, want;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c :
         {Case{0.0f, 2.0f, 0.0f}, Case{0.0f, -1.0f, inf}, Case{1.0f, 1e30f, 1.0f}, Case{5.0f, 0.0f, 1.0f},
          Case{0.7f, 1.0f, 0.7f}, Case{-2.0f, 3.0f, -8.0f}, Case{-2.0f, 2.0f, 4.0f}, Case{2.0f, 200.0f, inf},
          Case{2.0f, -200.0f, 0.0f}, Case{0.5f, inf, 0.0f}, Case{2.0f, inf, inf}})
        EXPECT_EQ(pow(c.x, c.y), c.want) << c.x << "^" << c.y;
    EXPECT_TRUE(std::isnan(pow(-2.0f, 0.5f)));
}

// The same bits in every build: a build whose arithmetic differs (a fused multiply-add, a library call
// slipped in) moves one of these.
TEST(ExactMath, PinnedBits) {
    struct Pin {
        float value;
        uint32_t bits;
    };
    for (const Pin& p :
         {Pin{sin(1.0f), 0x3f576aa4}, Pin{cos(1.0f), 0x3f0a5140}, Pin{sin(-2.3561945f), 0xbf3504f3},
          Pin{cos(123.456f), 0xbf183f1b}, Pin{pow(0.3f, 2.0f), 0x3db851ec}, Pin{pow(0.77f, 0.5f), 0x3f60a39b},
          Pin{pow(1.3f, 3.1f), 0x4010588a}})
        EXPECT_EQ(std::bit_cast<uint32_t>(p.value), p.bits) << p.value;
}

}  // namespace
