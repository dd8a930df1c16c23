// A small synthesizer for the game's sounds: oscillators, noise, envelopes, filters, and mixing helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen::synth {

inline constexpr double kRate = 44100;
using Track = std::vector<float>;

// Frequency of a MIDI note (69 is A4, 440 Hz).
double midi(double note);
size_t samples(double seconds);

enum class Wave { Sine, Triangle, Saw, Square };
// One sample of a band-limited wave at phase (in cycles) with phase step dt (cycles per sample).
double wave(Wave w, double phase, double dt);

// White noise in [-1, 1], the same sequence for the same seed.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    double next();

  private:
    uint32_t state_;
};

// RBJ biquad; the cut-off may change per sample.
class Filter {
  public:
    enum class Type { LowPass, HighPass, BandPass };
    Filter(Type type, double freq, double q = 0.707);
    void set(double freq, double q);
    float process(float x);

  private:
    Type type_;
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Attack to 1, then exponential decay with the given time constant; 0 after length.
double pluck(double t, double attack, double decay);
// Attack, hold at 1, release, all linear; 0 outside [0, attack + hold + release].
double ahr(double t, double attack, double hold, double release);

// A tone whose pitch glides exponentially from f0 to f1 over its length.
Track tone(Wave w, double f0, double f1, double seconds, double attack, double decay);
// A bell: a few inharmonic sine partials, each decaying faster than the one below.
Track bell(double freq, double seconds, double brightness = 1.0);

// Adds src into dst from a start time, scaled.
void mixInto(Track& dst, const Track& src, double startSeconds, double gain);
// Short linear fades at both ends, so nothing starts or stops with a click.
void fadeEnds(Track& t, double inSeconds, double outSeconds);

}  // namespace assetgen::synth
