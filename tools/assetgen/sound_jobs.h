// The sounds assetgen makes: each with its synthesis and the length its use allows. Apart from the pictures,
// so the asset tests can read the lengths without cairo.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

// Samples at 44.1 kHz, interleaved when there are two channels.
struct Sound {
    int channels = 1;
    std::vector<float> samples;
};

struct SoundJob {
    std::string file;
    std::function<Sound()> make;
    // The length that suits the sound's use, in seconds; the asset tests hold every file to it.
    double minSeconds = 0, maxSeconds = 0;
};

inline constexpr int kSampleRate = 44100;

void addSoundEffects(std::vector<SoundJob>& jobs);
void addMusic(std::vector<SoundJob>& jobs);

// Writes the sound as OGG Vorbis; on failure returns false and says why in *error.
bool writeOgg(const Sound& sound, const std::string& path, std::string* error);

}  // namespace assetgen
