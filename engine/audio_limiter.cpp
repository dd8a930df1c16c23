#include "engine/audio_limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

SoftLimiter::SoftLimiter(const Settings& settings)
    : settings_(settings),
      window_(
          static_cast<size_t>(std::max(0.0f, settings.lookaheadSeconds) * static_cast<float>(settings.rate)) +
          1),
      release_(
          static_cast<float>(std::exp(-1.0 / (std::max(settings.releaseSeconds, 1e-4f) * settings.rate)))),
      delayed_(window_ * static_cast<size_t>(std::max(settings.channels, 1)), 0.0f),
      needed_(window_, 1.0f),
      held_(window_, 1.0f) {
    settings_.channels = std::max(settings.channels, 1);
}

float SoftLimiter::curve(float level) const {
    const float t = settings_.threshold, room = settings_.ceiling - settings_.threshold;
    if (level <= t) return level;
    return t + room * std::tanh((level - t) / room);
}

void SoftLimiter::process(float* samples, size_t frames) {
    const size_t channels = static_cast<size_t>(settings_.channels);
    for (size_t i = 0; i < frames; ++i) {
        float* frame = samples + i * channels;
        float peak = 0.0f;
        for (size_t c = 0; c < channels; ++c)
            peak = std::max(peak, std::abs(frame[c]));
        const float needed = peak > settings_.threshold ? curve(peak) / peak : 1.0f;
        // Most of the time nothing in the window needs a gain under 1: the counts skip the scans then.
        needing_ += (needed < 1.0f) - (needed_[slot_] < 1.0f);
        needed_[slot_] = needed;
        // Held: at most what any frame within the lookahead needs, climbing back towards 1 only slowly, and
        // exactly 1 once within a hair of it, so quiet material comes out bit for bit. The reduction decays
        // rather than the gain growing: near 1 a float gain would stall a few ulps short.
        float reduction = reduction_ * release_;
        if (reduction < 1e-5f) reduction = 0.0f;
        if (needing_ > 0)
            reduction = std::max(reduction, 1.0f - *std::min_element(needed_.begin(), needed_.end()));
        reduction_ = reduction;
        const float held = 1.0f - reduction;
        holding_ += (held < 1.0f) - (held_[slot_] < 1.0f);
        held_[slot_] = held;
        // The frame leaving the delay is the oldest one; every held value averaged here saw it coming, so
        // the average is no more than it needs, and it falls smoothly over the lookahead.
        float sum = static_cast<float>(window_);
        if (holding_ > 0) {
            sum = 0.0f;
            for (float h : held_)
                sum += h;
        }
        gain_ = sum / static_cast<float>(window_);
        const size_t out = (slot_ + 1) % window_;
        float* in = &delayed_[slot_ * channels];
        std::copy(frame, frame + channels, in);
        const float* old = &delayed_[out * channels];
        // The clamp only ever takes the float rounding of the average off a sample.
        for (size_t c = 0; c < channels; ++c)
            frame[c] = std::clamp(old[c] * gain_, -settings_.ceiling, settings_.ceiling);
        slot_ = out;
    }
}

}  // namespace engine
