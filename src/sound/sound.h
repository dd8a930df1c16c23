// Music and effects by name, under the player's sound switch ("Sound" in the settings store).
#pragma once

#include <iterator>
#include <string>
#include <vector>

namespace data {

struct SoundData {
    // BGM_GAME, SOUND_THROW, ...: one constant for every sound of assets/names.txt, and the lists MUSIC and
    // EFFECTS (made at build time; see sound_names.cmake).
#include "sound/sound_names.inc"

    // What the boot preloads: the music, and every effect.
    static std::vector<std::string> loadBGMData() {
        return {std::begin(MUSIC), std::end(MUSIC)};
    }
    static std::vector<std::string> loadSoundData() {
        return {std::begin(EFFECTS), std::end(EFFECTS)};
    }
};

}  // namespace data

namespace lib {

class Sound {
  public:
    static void initFileExtension();
    static void loadBGM();
    static void loadSound();
    static void playBGM(const std::string& name, bool loop, float pitch);
    static void playBGM(const std::string& name, bool loop) { playBGM(name, loop, 1.0f); }
    // From the beginning, even when it is the current track.
    static void playRestartBGM(const std::string& name, bool loop);
    static void resumeBGM();
    // Pauses the music when it is playing.
    static void stopBGM();
    static void playSound(const std::string& name);
    static void setBGMVolume(float volume);
    static void setSoundVolume(float volume);
    static void setBGMPitch(float) {}

    static const std::string& getNowPlayingBGM() { return _nowPlayingBGM; }
    // Back to the start (tests).
    static void reset();

  private:
    static inline std::string _fileBGMExtension;
    static inline std::string _fileSoundExtension;
    static inline std::string _nowPlayingBGM;
};

}  // namespace lib
