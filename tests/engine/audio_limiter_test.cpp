#include "engine/audio_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using engine::SoftLimiter;

namespace {

constexpr int kRate = 44100;

// Interleaved stereo: a sum of sines per channel, each {frequency, amplitude}, over `seconds`.
std::vector<float> stereoTone(double seconds, std::vector<std::pair<double, double>> left,
                              std::vector<std::pair<double, double>> right) {
    const size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<float> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        for (auto [f, a] : left)
            out[2 * i] += static_cast<float>(a * std::sin(2 * std::numbers::pi * f * t));
        for (auto [f, a] : right)
            out[2 * i + 1] += static_cast<float>(a * std::sin(2 * std::numbers::pi * f * t));
    }
    return out;
}

float peakOf(const std::vector<float>& x, size_t from = 0) {
    float p = 0;
    for (size_t i = from; i < x.size(); ++i)
        p = std::max(p, std::abs(x[i]));
    return p;
}

// As the mixer hands it over: one callback per 1024 frames.
void processInBlocks(SoftLimiter& limiter, std::vector<float>& x, size_t blockFrames = 1024) {
    for (size_t f = 0; f < x.size() / 2; f += blockFrames)
        limiter.process(x.data() + 2 * f, std::min(blockFrames, x.size() / 2 - f));
}

// What comes out, lined up with what went in: the limiter's lookahead delays it.
std::vector<float> limited(SoftLimiter& limiter, std::vector<float> x, size_t blockFrames = 1024) {
    const size_t delay = 2 * limiter.latencyFrames();
    x.resize(x.size() + delay, 0.0f);
    processInBlocks(limiter, x, blockFrames);
    return std::vector<float>(x.begin() + static_cast<long>(delay), x.end());
}

TEST(SoftLimiter, QuietMaterialPassesBitForBitAlsoOnceALoudBurstHasReleased) {
    SoftLimiter limiter;
    const float t = limiter.settings().threshold;
    // Music with an effect on top, peaking just under the threshold.
    std::vector<float> quiet = stereoTone(1.5, {{220, 0.4 * t}, {1318, 0.59 * t}}, {{330, 0.99 * t}});
    ASSERT_LE(peakOf(quiet), t);
    EXPECT_EQ(limited(limiter, quiet), quiet);

    // A loud stack, then the quiet mix again: after the release it is untouched once more.
    limited(limiter, stereoTone(0.2, {{440, 1.6}}, {{440, 1.6}}));
    EXPECT_LT(limiter.gain(), 1.0f);
    const std::vector<float> out = limited(limiter, quiet);
    const size_t afterRelease = 2 * static_cast<size_t>(kRate * limiter.settings().releaseSeconds * 12);
    EXPECT_TRUE(std::equal(out.begin() + afterRelease, out.end(), quiet.begin() + afterRelease));
    EXPECT_EQ(limiter.gain(), 1.0f);
}

TEST(SoftLimiter, ALoudStackNeverReachesFullScaleAndStaysInProportion) {
    struct Case {
        const char* what;
        std::vector<float> mix;
    };
    std::vector<float> squares(kRate * 2);
    for (size_t i = 0; i < squares.size(); ++i)
        squares[i] = ((i / 2) / 50) % 2 ? 16.0f : -16.0f;  // sixteen full-scale squares at once
    std::vector<float> spike(kRate, 0.0f);
    spike[2 * 1000] = 4.0f;  // one sample, no warning
    const Case cases[] = {
        {"two effects on the music", stereoTone(1, {{110, 0.35}, {880, 0.7}, {1320, 0.7}}, {{110, 0.35}})},
        {"four effects", stereoTone(1, {{523, 0.7}, {659, 0.7}, {784, 0.7}, {1046, 0.7}}, {{523, 0.7}})},
        {"sixteen squares", squares},
        {"a lone spike", spike},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoftLimiter limiter;
        const float peak = peakOf(limited(limiter, c.mix));
        EXPECT_LE(peak, limiter.settings().ceiling);
        EXPECT_LT(peak, 32767.0f / 32768.0f);
        // Turned down, not squashed to nothing: the loudest moment still comes out near the ceiling.
        EXPECT_GT(peak, limiter.curve(peakOf(c.mix)) * 0.95f);
        EXPECT_GT(peak, limiter.settings().threshold);
    }
}

TEST(SoftLimiter, BothChannelsShareOneGainSoTheImageStays) {
    SoftLimiter limiter;
    // Loud on the left only; the right must drop by the same factor, not stay where it was.
    const std::vector<float> x = stereoTone(0.3, {{440, 1.5}}, {{440, 0.3}});
    const std::vector<float> out = limited(limiter, x);
    for (size_t i = 0; i < x.size(); i += 2) {
        if (std::abs(x[i]) < 0.05f) continue;
        EXPECT_NEAR(out[i + 1] / out[i], x[i + 1] / x[i], 1e-4f) << "frame " << i / 2;
    }
    EXPECT_LE(peakOf(out), limiter.settings().ceiling);
}

// The state carries from one mixer callback to the next: any block size gives the same output.
TEST(SoftLimiter, TheGainCarriesAcrossCallbacks) {
    const std::vector<float> x = stereoTone(0.6, {{300, 1.3}, {2000, 0.2}}, {{450, 1.1}});
    SoftLimiter whole;
    const std::vector<float> expected = limited(whole, x, x.size());
    for (size_t block : {1, 64, 1024, 4096}) {
        SoftLimiter limiter;
        EXPECT_EQ(limited(limiter, x, block), expected) << "blocks of " << block;
    }
}

// Smooth above the threshold: a limited tone keeps its shape (no flat tops, no steps), unlike clipping.
TEST(SoftLimiter, ALimitedToneKeepsItsShape) {
    SoftLimiter limiter;
    const std::vector<float> x = stereoTone(0.5, {{440, 1.4}}, {{440, 1.4}});
    const std::vector<float> out = limited(limiter, x);
    const float peak = peakOf(out);
    int run = 0, longestAtPeak = 0;
    float biggestStep = 0, biggestInputStep = 0;
    for (size_t i = 2; i < out.size(); i += 2) {
        run = std::abs(out[i]) > peak - 1e-4f ? run + 1 : 0;
        longestAtPeak = std::max(longestAtPeak, run);
        biggestStep = std::max(biggestStep, std::abs(out[i] - out[i - 2]));
        biggestInputStep = std::max(biggestInputStep, std::abs(x[i] - x[i - 2]));
    }
    EXPECT_LE(longestAtPeak, 2) << "flat tops: clipped, not limited";
    EXPECT_LE(biggestStep, biggestInputStep) << "a step in the gain";
}

}  // namespace
