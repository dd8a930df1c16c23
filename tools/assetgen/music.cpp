// "bgm_game": 16 bars at 120 beats a minute, 32 s, in C major (C G Am F). Under every bar a bass line (a sine
// for the weight under 150 Hz, a filtered saw for its edge), the chords (off-beat stabs and a pad) and a
// tune: a soft counter-melody in bars 1-4 and 9-12, the lead in 5-8 and 13-16. Every note is written into a
// buffer exactly one loop long, and what rings past the end wraps round to the start, so the loop point
// is seamless: the last sample flows into the first as if the piece went on.
#include <cmath>
#include <numbers>
#include <vector>

#include "tools/assetgen/loudness.h"
#include "tools/assetgen/sound_jobs.h"
#include "tools/assetgen/synth.h"

namespace assetgen {
namespace {

using namespace synth;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kBeat = 0.5;
constexpr int kBars = 16;
constexpr double kBar = 4 * kBeat;
constexpr double kLoop = kBars * kBar;

// Chord roots and triads of the four-bar cycle, as MIDI notes.
constexpr int kRoots[4] = {36, 43, 45, 41};  // C2 G2 A2 F2
constexpr int kTriads[4][3] = {{60, 64, 67}, {59, 62, 67}, {57, 60, 64}, {57, 60, 65}};

class Loop {
  public:
    Loop() : left_(samples(kLoop)), right_(samples(kLoop)) {}

    // pan -1 left ... 1 right, constant power.
    void add(const Track& note, double start, double gain, double pan = 0) {
        const double angle = (pan + 1) * std::numbers::pi / 4;
        const double gl = gain * std::cos(angle) * std::numbers::sqrt2,
                     gr = gain * std::sin(angle) * std::numbers::sqrt2;
        const size_t n = left_.size(), s = samples(start);
        for (size_t i = 0; i < note.size(); ++i) {
            const size_t k = (s + i) % n;
            left_[k] += static_cast<float>(note[i] * gl);
            right_[k] += static_cast<float>(note[i] * gr);
        }
    }

    // Levelled under the effects (see loudness.h).
    Sound finish() const {
        Sound out{2, std::vector<float>(left_.size() * 2)};
        for (size_t i = 0; i < left_.size(); ++i) {
            out.samples[2 * i] = left_[i];
            out.samples[2 * i + 1] = right_[i];
        }
        loudness::level(out.samples, 2, loudness::musicLoudness(), loudness::kPeakCeiling);
        return out;
    }

  private:
    Track left_, right_;
};

// A sine that drops in pitch; it starts at zero phase, so the loop's first beat begins without a jump.
Track kick() {
    return tone(Wave::Sine, 160, 45, 0.35, 0.002, 0.12);
}

Track snare(uint32_t seed) {
    Track t = tone(Wave::Triangle, 200, 160, 0.18, 0.001, 0.04);
    Noise n(seed);
    Filter bp(Filter::Type::BandPass, 2200, 0.8);
    for (size_t i = 0; i < t.size(); ++i) {
        t[i] = static_cast<float>(t[i] * 0.5 + bp.process(static_cast<float>(n.next())) *
                                                   pluck(i / kRate, 0.001, 0.05) * 1.4);
    }
    return t;
}

Track hat(uint32_t seed, double decay) {
    Track t(samples(decay * 6));
    Noise n(seed);
    Filter hp(Filter::Type::HighPass, 7500, 0.7);
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<float>(hp.process(static_cast<float>(n.next())) * pluck(i / kRate, 0.0005, decay));
    return t;
}

// Level of a note held for `seconds`, then released quickly.
double held(double t, double seconds, double attack, double decay, double release) {
    return t < seconds ? pluck(t, attack, decay)
                       : pluck(seconds, attack, decay) * std::exp(-(t - seconds) / release);
}

// A filtered saw (or other wave): bass, stabs and pads differ in cut-off and envelope. With detune, two
// voices a little apart in pitch.
Track synthNote(double note, double seconds, double cutoff, double attack, double decay, double detune,
                Wave w = Wave::Saw) {
    Track t(samples(seconds + 0.3));
    const std::vector<double> voices =
        detune > 0 ? std::vector<double>{-detune, detune} : std::vector<double>{0};
    for (double d : voices) {
        const double dt = midi(note + d) / kRate;
        Filter lp(Filter::Type::LowPass, cutoff, 0.8);
        double phase = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            const double env = held(i / kRate, seconds, attack, decay, 0.06);
            t[i] += lp.process(static_cast<float>(wave(w, phase, dt) * env / voices.size()));
            phase += dt;
        }
    }
    return t;
}

// The bass: a sine at the note for the weight, a saw through a low pass for the edge that small speakers
// still carry, plucked and held for the note's length.
Track bass(double note, double seconds) {
    Track t(samples(seconds + 0.15));
    const double dt = midi(note) / kRate;
    Filter lp(Filter::Type::LowPass, 520, 0.9);
    double phase = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const double tt = i / kRate, env = held(tt, seconds, 0.006, 0.9, 0.04);
        if (i % 32 == 0) lp.set(380 + 500 * pluck(tt, 0.004, 0.08), 0.9);
        const float edge = lp.process(static_cast<float>(wave(Wave::Saw, phase, dt)));
        t[i] = static_cast<float>((0.75 * wave(Wave::Sine, phase, dt) + 0.45 * edge) * env);
        phase += dt;
    }
    return t;
}

// The lead: two saws a little apart and a square under a low pass that opens with each attack, with a little
// vibrato that comes in late in each note.
Track lead(double note, double seconds) {
    Track t(samples(seconds + 0.25));
    const double f = midi(note);
    Filter lp(Filter::Type::LowPass, 2400, 0.8);
    double p1 = 0, p2 = 0.3, p3 = 0.6;
    for (size_t i = 0; i < t.size(); ++i) {
        const double tt = i / kRate;
        const double vib = 1 + 0.005 * std::sin(kTwoPi * 5.5 * tt) * std::min(1.0, tt * 3);
        const double env = held(tt, seconds, 0.01, 0.9, 0.08);
        if (i % 32 == 0) lp.set(1800 + 1800 * pluck(tt, 0.01, 0.15), 0.8);
        const double dt = f * vib / kRate, d1 = dt * 1.004, d2 = dt * 0.996;
        const double x = 0.35 * wave(Wave::Saw, p1, d1) + 0.35 * wave(Wave::Saw, p2, d2) +
                         0.3 * wave(Wave::Square, p3, dt);
        t[i] = lp.process(static_cast<float>(x * env));
        p1 += d1;
        p2 += d2;
        p3 += dt;
    }
    return t;
}

// The counter-melody: a breathy, flute-like triangle with a slow attack, softer than the lead.
Track counter(double note, double seconds) {
    Track t(samples(seconds + 0.3));
    const double f = midi(note);
    Filter lp(Filter::Type::LowPass, 2200, 0.7);
    double phase = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const double tt = i / kRate;
        const double vib = 1 + 0.004 * std::sin(kTwoPi * 5 * tt) * std::min(1.0, tt * 2);
        const double env = held(tt, seconds, 0.035, 1.5, 0.12);
        const double dt = f * vib / kRate;
        t[i] = lp.process(static_cast<float>(
            (0.7 * wave(Wave::Triangle, phase, dt) + 0.3 * wave(Wave::Sine, 2 * phase, 2 * dt)) * env));
        phase += dt;
    }
    return t;
}

struct Note {
    double at;  // in eighths from the bar's start
    int pitch;
    double len;  // in eighths
};
// Four bars of melody over C G Am F; the second phrase ends on the tonic.
const std::vector<Note> kPhraseA[4] = {
    {{0, 76, 1}, {2, 79, 1}, {4, 81, 1}, {5, 79, 1}, {6, 76, 2}},
    {{0, 74, 2}, {2, 79, 2}, {4, 83, 2}, {6, 81, 1}, {7, 79, 1}},
    {{0, 84, 2}, {2, 83, 1}, {3, 81, 1}, {4, 76, 2}, {6, 81, 2}},
    {{0, 77, 2}, {2, 81, 2}, {4, 79, 4}},
};
const std::vector<Note> kPhraseB[4] = {
    {{0, 79, 1}, {1, 81, 1}, {2, 84, 2}, {4, 81, 1}, {5, 79, 1}, {6, 76, 2}},
    {{0, 74, 1}, {1, 76, 1}, {2, 79, 2}, {4, 83, 1}, {5, 86, 1}, {6, 83, 2}},
    {{0, 81, 2}, {2, 84, 2}, {4, 88, 2}, {6, 86, 1}, {7, 84, 1}},
    {{0, 81, 2}, {2, 79, 2}, {4, 72, 4}},
};

// The counter-melody's two phrases, calmer, in quarters: the first leads into phrase A's opening E, the
// second into phrase B's G.
const std::vector<Note> kPhraseC[4] = {
    {{0, 67, 3}, {3, 72, 1}, {4, 76, 3}, {7, 74, 1}},
    {{0, 74, 3}, {3, 71, 1}, {4, 67, 2}, {6, 71, 2}},
    {{0, 72, 3}, {3, 76, 1}, {4, 81, 2}, {6, 79, 2}},
    {{0, 77, 3}, {3, 76, 1}, {4, 72, 2}, {6, 74, 2}},
};
const std::vector<Note> kPhraseD[4] = {
    {{0, 79, 2}, {2, 76, 2}, {4, 72, 2}, {6, 76, 2}},
    {{0, 74, 2}, {2, 79, 2}, {4, 83, 3}, {7, 81, 1}},
    {{0, 79, 2}, {2, 76, 2}, {4, 72, 3}, {7, 71, 1}},
    {{0, 69, 2}, {2, 72, 2}, {4, 77, 2}, {6, 79, 2}},
};

// The bass line of a bar, in eighths: the root held, the root again on the off-beat, the fifth, the
// octave, and a step that leads into the next bar's root.
struct BassStep {
    double at, len;
    int interval;  // from the root; kLeading: a semitone or a tone towards the next root
};
constexpr int kLeading = 100;
constexpr BassStep kBassBar[] = {{0, 2.6, 0}, {3, 0.8, 0}, {4, 1.6, 7}, {6, 0.8, 12}, {7, 0.8, kLeading}};

Sound music() {
    Loop loop;
    const double eighth = kBeat / 2;
    const Track kickNote = kick();
    const Track closedHat = hat(7, 0.018), openHat = hat(8, 0.09);
    for (int bar = 0; bar < kBars; ++bar) {
        const double t0 = bar * kBar;
        const int chord = bar % 4;
        const bool full = bar >= 4;
        // Drums.
        for (int beat = 0; beat < 4; ++beat) {
            if (beat % 2 == 0) loop.add(kickNote, t0 + beat * kBeat, 0.75);
            if (full && beat % 2 == 1) loop.add(snare(100 + bar * 4 + beat), t0 + beat * kBeat, 0.45, 0.05);
        }
        if (bar % 2 == 1) loop.add(kickNote, t0 + 2.5 * kBeat, 0.6);
        for (int e = 0; e < 8; ++e) {
            const bool open = e == 7 && bar % 2 == 1;
            loop.add(open ? openHat : closedHat, t0 + e * eighth, e % 2 ? 0.22 : 0.13, 0.35);
        }
        if (bar == kBars - 1) {
            for (int s = 12; s < 16; ++s)
                loop.add(snare(300 + s), t0 + s * eighth / 2, 0.18 + 0.06 * (s - 12), -0.1);
        }
        // Bass.
        for (const BassStep& b : kBassBar) {
            const int next = kRoots[(chord + 1) % 4];
            const int n =
                b.interval == kLeading ? next + (next > kRoots[chord] ? -1 : 2) : kRoots[chord] + b.interval;
            loop.add(bass(n, b.len * eighth), t0 + b.at * eighth, 0.85);
        }
        // Off-beat chord stabs.
        for (int beat = 0; beat < 4; ++beat) {
            for (int k = 0; k < 3; ++k) {
                loop.add(synthNote(kTriads[chord][k], 0.1, 2200, 0.003, 0.08, 0.06),
                         t0 + beat * kBeat + eighth, 0.13, beat % 2 ? 0.3 : -0.3);
            }
        }
        // The pad under the whole loop, fuller in the second half; the arpeggio in bars 9-12.
        for (int k = 0; k < 3; ++k) {
            loop.add(synthNote(kTriads[chord][k] - 12, kBar, 900, 0.3, 4.0, 0.1), t0, bar >= 8 ? 0.07 : 0.05,
                     -0.2 + 0.2 * k);
        }
        if (bar >= 8 && bar < 12) {
            for (int s = 0; s < 16; ++s) {
                const int n = kTriads[chord][s % 3] + 12 * ((s / 3) % 2);
                loop.add(synthNote(n, eighth / 2, 3000, 0.002, 0.06, 0, Wave::Triangle), t0 + s * eighth / 2,
                         0.1, -0.45);
            }
        }
        // The tune: the counter-melody, then the lead, so a line sings in every bar.
        const bool leadBars = (bar >= 4 && bar < 8) || bar >= 12;
        if (leadBars) {
            for (const Note& n : (bar < 8 ? kPhraseA : kPhraseB)[bar % 4])
                loop.add(lead(n.pitch, n.len * eighth * 0.9), t0 + n.at * eighth, 0.2, 0.1);
        } else {
            for (const Note& n : (bar < 4 ? kPhraseC : kPhraseD)[bar % 4])
                loop.add(counter(n.pitch, n.len * eighth * 0.95), t0 + n.at * eighth, 0.24, 0.25);
        }
    }
    return loop.finish();
}

}  // namespace

void addMusic(std::vector<SoundJob>& jobs) {
    jobs.push_back({"bgm_game.ogg", music, 20, 40});  // the music loop
}

}  // namespace assetgen
