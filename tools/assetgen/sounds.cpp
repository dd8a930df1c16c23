// The thirteen sound effects, each short and shaped for its moment in the game.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/loudness.h"
#include "tools/assetgen/synth.h"

namespace assetgen {
namespace {

using namespace synth;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Every effect at the same loudness (see loudness.h), so none jumps out of the mix or drowns in it.
Sound finish(Track t) {
    fadeEnds(t, 0.002, 0.02);
    loudness::level(t, 1, loudness::kEffectLoudness, loudness::kPeakCeiling);
    return {1, std::move(t)};
}

// Filtered noise with an envelope; cut-off glides from f0 to f1.
Track noiseBurst(uint32_t seed, double seconds, Filter::Type type, double f0, double f1, double q,
                 double attack, double decay) {
    Track out(samples(seconds));
    Noise noise(seed);
    Filter filter(type, f0, q);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / kRate;
        if (i % 32 == 0) filter.set(f0 * std::pow(f1 / f0, t / seconds), q);
        out[i] =
            static_cast<float>(filter.process(static_cast<float>(noise.next())) * pluck(t, attack, decay));
    }
    fadeEnds(out, 0, std::min(0.02, seconds / 4));
    return out;
}

// A press: a short high blip that drops in pitch.
Sound button() {
    Track t = tone(Wave::Sine, 1400, 700, 0.09, 0.001, 0.025);
    mixInto(t, tone(Wave::Triangle, 2800, 1400, 0.03, 0.0005, 0.006), 0, 0.3);
    return finish(t);
}

// Forward: two bright notes going up.
Sound buttonStart() {
    Track t;
    mixInto(t, tone(Wave::Square, midi(88), midi(88), 0.2, 0.002, 0.05), 0, 0.35);
    mixInto(t, bell(midi(88), 0.25), 0, 0.5);
    mixInto(t, tone(Wave::Square, midi(93), midi(93), 0.35, 0.002, 0.09), 0.08, 0.35);
    mixInto(t, bell(midi(93), 0.4), 0.08, 0.6);
    Filter soft(Filter::Type::LowPass, 5000);
    for (float& v : t)
        v = soft.process(v);
    return finish(t);
}

// Back: the same two notes, softer and falling.
Sound buttonBack() {
    Track t;
    mixInto(t, tone(Wave::Triangle, midi(81), midi(81), 0.18, 0.002, 0.05), 0, 0.8);
    mixInto(t, tone(Wave::Triangle, midi(76), midi(76), 0.28, 0.002, 0.08), 0.08, 0.8);
    return finish(t);
}

// The result: a rising arpeggio that rings out.
Sound result() {
    Track t;
    const double notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        const double len = i == 3 ? 1.2 : 0.5;
        mixInto(t, bell(midi(notes[i]), len, 0.7), i * 0.11, 0.6);
        mixInto(t, tone(Wave::Triangle, midi(notes[i]), midi(notes[i]), len, 0.003, len * 0.3), i * 0.11,
                0.4);
    }
    return finish(t);
}

// A brass-like chord: detuned saws through a filter that opens with the attack.
Track brass(const std::vector<double>& notes, double seconds) {
    Track out(samples(seconds));
    for (double n : notes) {
        for (double detune : {-0.08, 0.08}) {
            const double f = midi(n + detune);
            Filter lp(Filter::Type::LowPass, 800, 0.9);
            double phase = 0;
            for (size_t i = 0; i < out.size(); ++i) {
                const double t = i / kRate;
                const double vib = 1 + 0.004 * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t * 2);
                if (i % 32 == 0) lp.set(700 + 2600 * pluck(t, 0.04, 0.25), 0.9);
                const double dt = f * vib / kRate;
                out[i] += lp.process(
                    static_cast<float>(wave(Wave::Saw, phase, dt) * ahr(t, 0.02, seconds - 0.2, 0.18)));
                phase += dt;
            }
        }
    }
    return out;
}

// A new record: ta-ta-ta-taaa with a cymbal swell.
Sound newRecord() {
    Track t;
    for (int i = 0; i < 3; ++i)
        mixInto(t, brass({67, 72, 76}, 0.14), i * 0.15, 0.5);
    mixInto(t, brass({72, 76, 79, 84}, 1.5), 0.45, 0.5);
    mixInto(t, noiseBurst(11, 1.8, Filter::Type::HighPass, 6000, 4000, 0.7, 0.35, 0.5), 0.3, 0.12);
    for (int i = 0; i < 6; ++i)
        mixInto(t, bell(midi(96 + (i % 3) * 4), 0.5, 0.5), 0.5 + i * 0.12, 0.12);
    return finish(t);
}

// The count-down: a beep on each of 3, 2, 1 a second apart, then a long high beep as play starts.
Sound countdown() {
    Track t;
    for (int i = 0; i < 3; ++i) {
        Track beep = tone(Wave::Square, midi(81), midi(81), 0.2, 0.003, 0.08);
        mixInto(t, beep, i * 1.0, 0.3);
        mixInto(t, tone(Wave::Sine, midi(81), midi(81), 0.22, 0.003, 0.09), i * 1.0, 0.6);
    }
    Track go = tone(Wave::Square, midi(93), midi(93), 0.6, 0.003, 0.3);
    mixInto(t, go, 3.0, 0.3);
    mixInto(t, tone(Wave::Sine, midi(93), midi(93), 0.6, 0.003, 0.3), 3.0, 0.6);
    Filter soft(Filter::Type::LowPass, 4500);
    for (float& v : t)
        v = soft.process(v);
    return finish(t);
}

// The panel lands: the clack of a shutter and a low thump.
Sound shutter() {
    Track t;
    mixInto(t, noiseBurst(21, 0.05, Filter::Type::HighPass, 3000, 2000, 0.8, 0.0005, 0.008), 0, 0.9);
    mixInto(t, noiseBurst(22, 0.08, Filter::Type::BandPass, 1800, 900, 1.2, 0.0005, 0.015), 0.07, 1.0);
    mixInto(t, tone(Wave::Sine, 140, 55, 0.25, 0.001, 0.07), 0.07, 0.9);
    return finish(t);
}

// A crowd's cheer: many voices on an open vowel, with hiss and claps.
Sound yeah() {
    const double seconds = 1.9;
    Track t(samples(seconds));
    Noise rnd(31);
    for (int v = 0; v < 36; ++v) {
        const double f = 170 + (rnd.next() + 1) * 120, onset = (rnd.next() + 1) * 0.08;
        const double rate = 4 + (rnd.next() + 1) * 2, gain = 0.5 + (rnd.next() + 1) * 0.25;
        // Formants of an "eh"-to-"ah" vowel.
        Filter f1(Filter::Type::BandPass, 600, 4), f2(Filter::Type::BandPass, 1300, 5);
        double phase = 0;
        for (size_t i = samples(onset); i < t.size(); ++i) {
            const double tt = i / kRate - onset;
            const double pitch =
                f * (1 + 0.18 * std::min(1.0, tt * 4)) * (1 + 0.02 * std::sin(kTwoPi * rate * tt));
            if (i % 64 == 0) {
                f1.set(550 + 250 * std::min(1.0, tt * 3), 4);
                f2.set(1700 - 500 * std::min(1.0, tt * 3), 5);
            }
            const double dt = pitch / kRate;
            const float s = static_cast<float>(wave(Wave::Saw, phase, dt));
            phase += dt;
            t[i] +=
                static_cast<float>((f1.process(s) + 0.6 * f2.process(s)) * gain * ahr(tt, 0.12, 0.7, 0.9));
        }
    }
    mixInto(t, noiseBurst(32, seconds, Filter::Type::BandPass, 2500, 1800, 0.6, 0.15, 0.7), 0, 0.8);
    for (int c = 0; c < 14; ++c) {
        mixInto(t, noiseBurst(40 + c, 0.04, Filter::Type::BandPass, 1500, 1200, 1.5, 0.0005, 0.008),
                0.15 + (rnd.next() + 1) * 0.6, 1.8);
    }
    return finish(t);
}

// The medal grows: a shimmer of bells that thickens as it rises.
Sound medalSmall() {
    Track t;
    Noise rnd(51);
    const double pentatonic[] = {0, 2, 4, 7, 9};
    for (int i = 0; i < 28; ++i) {
        const double at = 1.3 * std::sqrt(i / 28.0);
        const double note = 84 + pentatonic[i % 5] + 12 * ((i / 5) % 2) + (i > 18 ? 12 : 0);
        mixInto(t, bell(midi(note), 0.35, 0.6), at, 0.22 + 0.02 * rnd.next());
    }
    return finish(t);
}

// Decided: a soft thump under a bright chord. The chord is strummed, a few milliseconds a note, so its
// attacks do not pile into one peak that would leave the whole sound quiet.
Sound medalDecide() {
    Track t = tone(Wave::Sine, 150, 48, 0.35, 0.001, 0.09);
    const double chord[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i)
        mixInto(t, bell(midi(chord[i]), 1.0, 0.8), 0.01 + 0.012 * i, 0.35);
    mixInto(t, noiseBurst(61, 0.03, Filter::Type::HighPass, 4000, 3000, 0.7, 0.0005, 0.006), 0, 0.5);
    return finish(t);
}

// The throw: a rising whoosh.
Sound throwBall() {
    Track t = noiseBurst(71, 0.38, Filter::Type::BandPass, 350, 2200, 2.0, 0.12, 0.09);
    return finish(t);
}

// A good shot: the net's swish and two bright dings.
Sound success() {
    Track t;
    mixInto(t, noiseBurst(81, 0.22, Filter::Type::HighPass, 2500, 5000, 0.7, 0.01, 0.06), 0, 0.45);
    mixInto(t, bell(midi(91), 0.5, 0.7), 0.05, 0.5);
    mixInto(t, bell(midi(96), 0.7, 0.7), 0.15, 0.6);
    return finish(t);
}

// A miss: the clang of the rim, then a sad falling womp.
Sound fail() {
    Track t;
    for (const auto& [f, a] : {std::pair{420.0, 1.0}, {1130.0, 0.6}, {1790.0, 0.4}, {2510.0, 0.25}}) {
        mixInto(t, tone(Wave::Sine, f, f * 0.99, 0.4, 0.0005, 0.06 + 20 / f), 0, a * 0.5);
    }
    Track womp = tone(Wave::Saw, 320, 110, 0.6, 0.02, 0.3);
    Filter lp(Filter::Type::LowPass, 900, 1.2);
    for (float& v : womp)
        v = lp.process(v);
    mixInto(t, womp, 0.18, 0.8);
    return finish(t);
}

}  // namespace

void addSoundEffects(std::vector<SoundJob>& jobs) {
    jobs.push_back({"sound_button.ogg", button});
    jobs.push_back({"sound_button_start.ogg", buttonStart});
    jobs.push_back({"sound_button_back.ogg", buttonBack});
    jobs.push_back({"sound_result.ogg", result});
    jobs.push_back({"sound_result_newrecord.ogg", newRecord});
    jobs.push_back({"sound_countdown.ogg", countdown});
    jobs.push_back({"sound_shutter.ogg", shutter});
    jobs.push_back({"sound_yeah.ogg", yeah});
    jobs.push_back({"sound_medal_small.ogg", medalSmall});
    jobs.push_back({"sound_medal_decide.ogg", medalDecide});
    jobs.push_back({"sound_throw.ogg", throwBall});
    jobs.push_back({"sound_success.ogg", success});
    jobs.push_back({"sound_fail.ogg", fail});
}

}  // namespace assetgen
