// How loud a sound is as a listener hears it: a small take on ITU-R BS.1770 integrated loudness (K-weighting,
// 400-ms blocks with 75 % overlap, the absolute and the relative gate), in LUFS. The generator levels the
// sounds with it and the asset tests check the decoded files with it.
#pragma once

#include <cstddef>
#include <vector>

namespace assetgen::loudness {

// The game plays every effect at full volume and the music at 0.7 (the sound manager's level).
inline constexpr double kMusicVolume = 0.7;

// The mix: every effect at one loudness, the music under them by kEffectsOverMusic as the game plays it,
// and no peak over kPeakCeiling before encoding, so the decoded files stay under -3 dBFS and two sounds
// together rarely need the mix's limiter.
inline constexpr double kEffectLoudness = -17.0;  // LUFS
inline constexpr double kEffectsOverMusic = 5.0;  // dB
inline constexpr double kPeakCeiling = -4.0;      // dBFS
double musicLoudness();                           // LUFS of the file, before the game's music volume

// Integrated loudness of interleaved samples at 44.1 kHz. A mono sound is weighed as the game plays it, on
// both channels of the stereo device. A sound shorter than a block is one block of its own length. -inf
// (as a very low number) for silence.
double integrated(const std::vector<float>& samples, int channels);
// The largest magnitude, in dBFS.
double peakDb(const std::vector<float>& samples);
// Scales the samples to `lufs`, or less where the peak would pass `maxPeakDb`. The loudness it reached.
double level(std::vector<float>& samples, int channels, double lufs, double maxPeakDb);

double toDb(double amplitude);
double fromDb(double db);

}  // namespace assetgen::loudness
