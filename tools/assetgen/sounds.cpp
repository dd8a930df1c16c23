// The thirteen sound effects, each short and shaped for its moment in the game.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/assetgen/loudness.h"
#include "tools/assetgen/sound_jobs.h"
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

// The panel lands: a soft, padded thud. The panel's body rings low for a moment under a puff of air; nothing
// above a few kHz, so it never clicks. Every part starts and ends at rest and a high pass removes what is
// left of the low glide's one-sided first swing, so the file has no DC offset.
Sound shutter() {
    Track t(samples(0.24));
    mixInto(t, tone(Wave::Sine, 120, 70, 0.2, 0.004, 0.045), 0, 0.8);
    for (const auto& [f, a, decay] :
         {std::tuple{240.0, 0.55, 0.05}, {520.0, 0.35, 0.035}, {890.0, 0.2, 0.025}})
        mixInto(t, tone(Wave::Sine, f, f * 0.97, 0.2, 0.003, decay), 0, a);
    mixInto(t, noiseBurst(21, 0.1, Filter::Type::BandPass, 900, 500, 0.9, 0.006, 0.025), 0, 0.6);
    Filter dc(Filter::Type::HighPass, 40, 0.6), soft(Filter::Type::LowPass, 2500, 0.6);
    for (float& v : t)
        v = soft.process(dc.process(v));
    return finish(t);
}

// One voice of the crowd shouting "yeah": a buzzing source through three formant filters that glide from
// "ee" through "eh" to "ah", with the pitch rising into the shout and falling off at its end.
struct Shout {
    double pitch, onset, length, formantScale, vibratoRate, gain;
};

void addShout(Track& out, const Shout& s, uint32_t seed) {
    Noise breath(seed);
    Filter f1(Filter::Type::BandPass, 300, 4), f2(Filter::Type::BandPass, 2200, 10),
        f3(Filter::Type::BandPass, 2700, 14);
    Filter tilt(Filter::Type::LowPass, 2800, 0.6);
    double phase = 0;
    const size_t from = samples(s.onset), to = std::min(out.size(), samples(s.onset + s.length));
    for (size_t i = from; i < to; ++i) {
        const double tt = i / kRate - s.onset, u = tt / s.length;
        if ((i - from) % 64 == 0) {
            // "ee" (300, 2200) to "eh" (550, 1800) to "ah" (750, 1250), over the first third of the shout.
            const double a = std::min(1.0, tt / 0.12), b = std::clamp((tt - 0.12) / 0.2, 0.0, 1.0);
            const double form1 = (300 + 250 * a + 200 * b) * s.formantScale,
                         form2 = (2200 - 400 * a - 550 * b) * s.formantScale;
            f1.set(form1, form1 / 90);
            f2.set(form2, form2 / 120);
            f3.set(2700 * s.formantScale, 2700 * s.formantScale / 200);
        }
        // Up a few semitones into the shout, down at its end; a little vibrato and a slow wobble of its own.
        const double contour =
            std::pow(2.0, (3 * std::min(1.0, tt / 0.15) - 5 * std::max(0.0, u - 0.7)) / 12);
        const double f = s.pitch * contour * (1 + 0.012 * std::sin(kTwoPi * s.vibratoRate * tt));
        const double dt = f / kRate;
        const double src = wave(Wave::Saw, phase, dt) + 0.15 * breath.next();
        phase += dt;
        const float x = tilt.process(static_cast<float>(src));
        const double env = ahr(tt, 0.05, s.length * 0.55, s.length * 0.45 - 0.05);
        out[i] +=
            static_cast<float>((f1.process(x) + 0.55 * f2.process(x) + 0.3 * f3.process(x)) * env * s.gain);
    }
}

// A crowd's cheer: forty voices of men and women, each its own pitch, vowel and timing, over the crowd's
// roar (noise through the same vowel's formants) that swells up and dies away, with a few claps.
Sound yeah() {
    const double seconds = 1.9;
    Track t(samples(seconds));
    Noise rnd(31);
    auto r01 = [&] { return (rnd.next() + 1) / 2; };
    for (int v = 0; v < 40; ++v) {
        const bool woman = v % 3 == 0;
        Shout s;
        s.pitch = woman ? 210 + 90 * r01() : 105 + 70 * r01();
        s.formantScale = (woman ? 1.12 : 0.95) + 0.1 * r01();
        s.onset = 0.02 + 0.22 * r01() * r01();
        s.length = 0.8 + 0.75 * r01();
        s.vibratoRate = 4.5 + 2.5 * r01();
        s.gain = 0.6 + 0.4 * r01();
        addShout(t, s, 300 + v);
    }
    // The roar: noise through the formants of "ah", swelling over a quarter second.
    Noise roar(32);
    Filter r1(Filter::Type::BandPass, 700, 3), r2(Filter::Type::BandPass, 1200, 4),
        r3(Filter::Type::BandPass, 2600, 5);
    for (size_t i = 0; i < t.size(); ++i) {
        const double tt = i / kRate;
        const double swell =
            std::pow(std::min(1.0, tt / 0.3), 2) * (tt < 0.8 ? 1 : std::exp(-(tt - 0.8) / 0.45));
        const float n = static_cast<float>(roar.next());
        t[i] += static_cast<float>((r1.process(n) + 0.7 * r2.process(n) + 0.3 * r3.process(n)) * swell * 0.7);
    }
    for (int c = 0; c < 10; ++c) {
        mixInto(t, noiseBurst(40 + c, 0.04, Filter::Type::BandPass, 1400, 1100, 1.5, 0.0005, 0.008),
                0.3 + r01() * 1.0, 0.9);
    }
    return finish(t);
}

// A mellow bar under a bell: the fundamental rings on as a soft sine (the warmth), the bell's partials above
// it give the shine and die away first.
Track warmBell(double note, double seconds, double brightness) {
    Track t = bell(midi(note), seconds, brightness);
    Track body = tone(Wave::Sine, midi(note), midi(note), seconds, 0.004, seconds * 0.4);
    mixInto(t, body, 0, 0.8);
    return t;
}

// The medal grows: a shimmer of notes rising through two octaves, C4 to E6, that thickens as it rises.
Sound medalSmall() {
    Track t;
    Noise rnd(51);
    const double pentatonic[] = {0, 2, 4, 7, 9};
    for (int i = 0; i < 28; ++i) {
        const double at = 1.3 * std::sqrt(i / 28.0);
        const double note = 60 + pentatonic[i % 5] + 12 * (i / 10) + (i % 10 >= 5 ? 12 : 0);
        mixInto(t, warmBell(std::min(note, 88.0), 0.4, 0.7), at, 0.2 + 0.02 * rnd.next());
    }
    return finish(t);
}

// Decided: a soft thump under a warm C major chord, C4 to E5. The chord is strummed, a few milliseconds a
// note, so its attacks do not pile into one peak that would leave the whole sound quiet.
Sound medalDecide() {
    Track t = tone(Wave::Sine, 150, 48, 0.35, 0.003, 0.08);
    for (float& v : t)
        v *= 0.45f;
    const double chord[] = {60, 64, 67, 72, 76};
    for (int i = 0; i < 5; ++i)
        mixInto(t, warmBell(chord[i], 1.0, i == 0 ? 0.6 : 1.0), 0.01 + 0.025 * i, i == 0 ? 0.2 : 0.26);
    Filter dc(Filter::Type::HighPass, 30, 0.6);
    for (float& v : t)
        v = dc.process(v);
    return finish(t);
}

// A basketball meeting a hand or the floor: the low thud of its shell, the ring of the air inside (near
// 950 Hz for a ball of its size) and the slap of leather, all over within a tenth of a second.
Track bounce(uint32_t seed) {
    Track t = tone(Wave::Sine, 190, 120, 0.12, 0.001, 0.03);
    mixInto(t, tone(Wave::Sine, 950, 930, 0.1, 0.001, 0.035), 0, 0.3);
    mixInto(t, tone(Wave::Sine, 1720, 1700, 0.06, 0.001, 0.015), 0, 0.1);
    mixInto(t, noiseBurst(seed, 0.03, Filter::Type::LowPass, 3000, 1500, 0.7, 0.0005, 0.004), 0, 0.5);
    Filter dc(Filter::Type::HighPass, 40, 0.6);
    for (float& v : t)
        v = dc.process(v);
    return t;
}

// The throw: the ball leaves the hands with a soft pat and spins off in a rising whoosh.
Sound throwBall() {
    Track t;
    mixInto(t, bounce(70), 0, 0.12);
    mixInto(t, noiseBurst(71, 0.34, Filter::Type::BandPass, 350, 2200, 2.0, 0.1, 0.09), 0.04, 0.8);
    return finish(t);
}

// A good shot: the net's swish, the strands brushing the ball one after another, with the chime struck on
// the swish's loudest moment; then the ball lands on the floor.
Sound success() {
    constexpr double kSwishPeak = 0.05;  // the swish's loudest moment, where the chime lands
    Track swish(samples(0.3));
    Noise rnd(82);
    for (int g = 0; g < 70; ++g) {
        // Strand by strand: grains crowd round the peak and thin out after it.
        const double spread = 0.025 * (rnd.next() + rnd.next());
        const double at = kSwishPeak + (spread < 0 ? spread : 2.5 * spread);
        const double f = 2500 + 2500 * (rnd.next() + 1) / 2;
        mixInto(swish, noiseBurst(900 + g, 0.02, Filter::Type::BandPass, f, f * 0.8, 1.5, 0.002, 0.005),
                std::max(0.0, at), 0.5 * std::exp(-std::max(0.0, at - kSwishPeak) / 0.08));
    }
    Track t;
    mixInto(t, noiseBurst(81, 0.22, Filter::Type::HighPass, 3000, 5000, 0.7, kSwishPeak, 0.05), 0, 0.25);
    mixInto(t, swish, 0, 0.9);
    mixInto(t, bell(midi(91), 0.5, 0.7), kSwishPeak, 0.5);
    mixInto(t, bell(midi(96), 0.7, 0.7), kSwishPeak + 0.1, 0.6);
    mixInto(t, bounce(83), 0.55, 0.35);
    // The strands brush, they do not hiss: nothing of the swish far above the chime's partials.
    Filter soft(Filter::Type::LowPass, 9000, 0.6);
    for (float& v : t)
        v = soft.process(v);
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
    jobs.push_back({"sound_button.ogg", button, 0.03, 0.3});            // every press
    jobs.push_back({"sound_button_start.ogg", buttonStart, 0.1, 0.8});  // forward
    jobs.push_back({"sound_button_back.ogg", buttonBack, 0.1, 0.8});    // back
    jobs.push_back({"sound_result.ogg", result, 0.5, 3});               // the result panel
    jobs.push_back({"sound_result_newrecord.ogg", newRecord, 1, 4});    // a new best
    jobs.push_back({"sound_countdown.ogg", countdown, 3.0, 4.5});       // one sound over the whole 3, 2, 1
    jobs.push_back({"sound_shutter.ogg", shutter, 0.1, 1});             // the panel lands
    jobs.push_back({"sound_yeah.ogg", yeah, 0.8, 3});                   // a cheer
    jobs.push_back({"sound_medal_small.ogg", medalSmall, 0.5, 2.5});    // the medal zooms in
    jobs.push_back({"sound_medal_decide.ogg", medalDecide, 0.3, 2});    // stamp and medal land
    jobs.push_back({"sound_throw.ogg", throwBall, 0.1, 0.8});           // a tap
    jobs.push_back({"sound_success.ogg", success, 0.2, 1.2});           // a good shot
    jobs.push_back({"sound_fail.ogg", fail, 0.3, 1.5});                 // a miss
}

}  // namespace assetgen
