// The soft limiter on the final mix. Below its threshold it passes samples through untouched; above it the
// gain follows a smooth curve towards its ceiling, which no sample passes. It looks a little ahead, so the
// gain is already down when a loud sample arrives and it never has to bend the wave, and it recovers over
// the release time. So effects stacked on the music get quieter for a moment instead of clipping.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class SoftLimiter {
  public:
    struct Settings {
        float threshold = 0.708f;  // -3 dBFS: one effect alone, at its loudest, is left as it is
        float ceiling = 0.944f;    // -0.5 dBFS: room for a device that converts to 16 bits
        float releaseSeconds = 0.08f;
        float lookaheadSeconds = 0.0015f;  // the delay it adds; a tenth of a frame at 60 Hz
        int rate = 44100;
        int channels = 2;
    };

    SoftLimiter() : SoftLimiter(Settings{}) {}
    explicit SoftLimiter(const Settings& settings);

    // Interleaved frames in place, delayed by latencyFrames(). The channels of a frame share one gain, so the
    // stereo image stays put.
    void process(float* samples, size_t frames);
    size_t latencyFrames() const { return window_ - 1; }
    // The output level for a peak level: the identity up to the threshold, then a tanh bend to the ceiling.
    float curve(float level) const;
    // The gain on the frame that came out last.
    float gain() const { return gain_; }
    const Settings& settings() const { return settings_; }

  private:
    Settings settings_;
    size_t window_;  // lookahead + 1 frames
    float release_;  // per frame, the part of the gain reduction that is kept
    size_t slot_ = 0;
    float reduction_ = 0.0f;  // 1 - the held gain
    int needing_ = 0;         // entries of needed_ under 1
    int holding_ = 0;         // entries of held_ under 1
    float gain_ = 1.0f;
    std::vector<float> delayed_;  // the last `window_` frames in
    std::vector<float> needed_;   // per frame in, the gain its peak needs
    std::vector<float> held_;     // per frame in, the gain released towards 1 and held under what is coming
};

}  // namespace engine
