/*
 * Renders sounds as float tracks at kRate, computing one sample at a time. tone and bell multiply
 * a waveform by the pluck envelope and finish with fadeEnds, because the exponential tail never
 * reaches zero by itself; mixInto then layers tracks into a longer one. Durations turn into sample
 * counts through samples, so lengths and offsets round alike. Noise and Filter carry state from
 * call to call, so each instance should follow one signal in order.
 */
#include "tools/assetgen/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen::synth {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Band-limits the jump of a saw or square wave.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

}  // namespace

double midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

size_t samples(double seconds) {
    // Seconds must not be negative, since the result is unsigned.
    return static_cast<size_t>(std::lround(seconds * kRate));
}

double wave(Wave w, double phase, double dt) {
    // Callers may let phase grow without wrapping; floor also handles negatives, so -0.25 becomes
    // 0.75.
    const double t = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return std::sin(kTwoPi * t);
        case Wave::Triangle:
            return 1 - 4 * std::abs(t - 0.5);
        case Wave::Saw:
            return 2 * t - 1 - polyBlep(t, dt);
        case Wave::Square: {
            double v = t < 0.5 ? 1 : -1;
            v += polyBlep(t, dt);
            // The falling edge sits at t = 0.5, so a half-cycle shift brings it to the wrap, and
            // the correction is subtracted because the jump goes down.
            v -= polyBlep(std::fmod(t + 0.5, 1.0), dt);
            return v;
        }
    }
    return 0;
}

double Noise::next() {
    // Xorshift never leaves a zero state, which is why the constructor replaces seed 0.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ / 2147483648.0 - 1.0;
}

Filter::Filter(Type type, double freq, double q) : type_(type) {
    set(freq, q);
}

void Filter::set(double freq, double q) {
    // Staying below half of kRate keeps sin(w) positive, and so alpha too for a positive q.
    freq = std::clamp(freq, 10.0, kRate * 0.45);
    const double w = kTwoPi * freq / kRate, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    switch (type_) {
        case Type::LowPass:
            b0_ = (1 - cw) / 2;
            b1_ = 1 - cw;
            b2_ = (1 - cw) / 2;
            break;
        case Type::HighPass:
            b0_ = (1 + cw) / 2;
            b1_ = -(1 + cw);
            b2_ = (1 + cw) / 2;
            break;
        case Type::BandPass:
            b0_ = alpha;
            b1_ = 0;
            b2_ = -alpha;
            break;
    }
    // Dividing by a0 here spares process the division. The sample history is left alone, so a
    // sweep continues smoothly.
    b0_ /= a0;
    b1_ /= a0;
    b2_ /= a0;
    a1_ = -2 * cw / a0;
    a2_ = (1 - alpha) / a0;
}

float Filter::process(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
}

double pluck(double t, double attack, double decay) {
    if (t < 0) return 0;
    // A zero attack skips this branch, so it never divides by zero.
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

double ahr(double t, double attack, double hold, double release) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    if (t < attack + hold) return 1;
    // With attack 0.1, hold 0.2 and release 0.4, t = 0.5 gives 0.5.
    if (t < attack + hold + release) return 1 - (t - attack - hold) / release;
    return 0;
}

Track tone(Wave w, double f0, double f1, double seconds, double attack, double decay) {
    Track out(samples(seconds));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / kRate;
        // A glide from 200 to 800 passes 400 halfway; both ends must be nonzero with the same
        // sign.
        const double f = f0 * std::pow(f1 / f0, t / seconds);
        const double dt = f / kRate;
        out[i] = static_cast<float>(wave(w, phase, dt) * pluck(t, attack, decay));
        // Summing steps keeps the phase continuous while the pitch moves.
        phase += dt;
    }
    fadeEnds(out, 0, 0.01);
    return out;
}

Track bell(double freq, double seconds, double brightness) {
    // Partials of a small bell, relative to the fundamental, with their loudness.
    constexpr double kPartials[][2] = {{1.0, 1.0}, {2.0, 0.45}, {2.76, 0.3}, {5.4, 0.16}, {8.93, 0.08}};
    Track out(samples(seconds));
    for (const auto& p : kPartials) {
        const double f = freq * p[0], amp = p[1] * (p[0] > 1 ? brightness : 1);
        // Partials near or above half of kRate would alias: at freq 3000 the limit of 19845 drops
        // only the 8.93 one.
        if (f > kRate * 0.45) continue;
        const double decay = seconds * 0.35 / p[0];
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = i / kRate;
            out[i] += static_cast<float>(amp * std::sin(kTwoPi * f * t) * pluck(t, 0.002, decay));
        }
    }
    fadeEnds(out, 0, 0.02);
    return out;
}

void mixInto(Track& dst, const Track& src, double startSeconds, double gain) {
    const size_t start = samples(startSeconds);
    // Only ever grows dst, padding any gap with silence.
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i)
        dst[start + i] += static_cast<float>(src[i] * gain);
}

void fadeEnds(Track& t, double inSeconds, double outSeconds) {
    // Fades are capped at the track length, and a zero-length fade skips its loop and the
    // division.
    const size_t in = std::min(t.size(), samples(inSeconds)), out = std::min(t.size(), samples(outSeconds));
    for (size_t i = 0; i < in; ++i)
        t[i] *= static_cast<float>(i) / in;
    for (size_t i = 0; i < out; ++i)
        t[t.size() - 1 - i] *= static_cast<float>(i) / out;
}

}  // namespace assetgen::synth
