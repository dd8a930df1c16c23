/*
 * Measures how loud interleaved float samples sound and scales them to a wanted loudness.
 * integrated filters each channel, cuts the summed power into overlapping blocks and averages
 * those that pass two gates; level sets that figure against the sample peak and applies one gain
 * to the whole buffer. Samples have to be at 44100 Hz, the rate the filters and block length are
 * built for, and silence is reported as -200.
 */
#include "tools/assetgen/loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen::loudness {
namespace {

constexpr double kRate = 44100;
constexpr double kSilence = -200;

// One biquad section, direct form I.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double process(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two K-weighting stages (a high shelf for the head, a high pass for the ear's low end), derived for
// any rate from the analog prototypes the standard's 48 kHz coefficients come from.
Biquad shelf() {
    const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(std::numbers::pi * f0 / kRate), vh = std::pow(10.0, gain / 20.0),
                 vb = std::pow(vh, 0.4996667741545416), a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}
Biquad highPass() {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * f0 / kRate), a0 = 1.0 + k / q + k * k;
    // The b values add up to 0, so a steady offset in the samples is filtered out.
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double blockLoudness(double meanSquare) {
    return meanSquare > 0 ? -0.691 + 10 * std::log10(meanSquare) : kSilence;
}

}  // namespace

double integrated(const std::vector<float>& samples, int channels) {
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    if (frames == 0) return kSilence;
    // The K-weighted power of each frame, summed over the device's two channels.
    std::vector<double> power(frames, 0.0);
    for (int c = 0; c < channels; ++c) {
        // The filters remember earlier samples, so each channel starts with fresh ones.
        Biquad a = shelf(), b = highPass();
        for (size_t i = 0; i < frames; ++i) {
            const double y = b.process(a.process(samples[i * channels + c]));
            // A single channel counts for both device channels, which adds about 3 dB.
            power[i] += y * y * (channels == 1 ? 2 : 1);
        }
    }
    // Normally 17640 frames stepping by 4410, so one second gives 7 blocks. A shorter sound is one
    // block, and a step of at least 1 keeps the loop moving.
    const size_t block = std::min(frames, static_cast<size_t>(0.4 * kRate)),
                 hop = std::max<size_t>(1, block / 4);
    std::vector<double> blocks;
    for (size_t start = 0; start + block <= frames; start += hop) {
        double sum = 0;
        for (size_t i = start; i < start + block; ++i)
            sum += power[i];
        blocks.push_back(sum / block);
    }
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double ms : blocks) {
            if (blockLoudness(ms) > gate) {
                sum += ms;
                ++n;
            }
        }
        return n ? sum / n : 0.0;
    };
    const double ungated = gatedMean(-70);
    if (ungated <= 0) return kSilence;
    // This pass can't come out empty, as the loudest block is no quieter than the mean.
    return blockLoudness(gatedMean(blockLoudness(ungated) - 10));
}

double peakDb(const std::vector<float>& samples) {
    float m = 0;
    for (float v : samples)
        m = std::max(m, std::abs(v));
    return toDb(m);
}

// The smaller gain wins: from -20 with a peak of -3, a target of -14 and a ceiling of -1 give
// min(6, 2) = 2 dB, and -18 is returned. Silence is left unscaled.
double level(std::vector<float>& samples, int channels, double lufs, double maxPeakDb) {
    const double now = integrated(samples, channels), peak = peakDb(samples);
    if (now <= kSilence) return now;
    const double gainDb = std::min(lufs - now, maxPeakDb - peak);
    const float k = static_cast<float>(fromDb(gainDb));
    for (float& v : samples)
        v *= k;
    return now + gainDb;
}

double musicLoudness() {
    // Playing at kMusicVolume changes the level by toDb of it, so that is taken off beforehand: a
    // volume of 0.5 would raise the result by 6 dB.
    return kEffectLoudness - kEffectsOverMusic - toDb(kMusicVolume);
}

double toDb(double amplitude) {
    return amplitude > 0 ? 20 * std::log10(amplitude) : kSilence;
}

double fromDb(double db) {
    return std::pow(10.0, db / 20.0);
}

}  // namespace assetgen::loudness
