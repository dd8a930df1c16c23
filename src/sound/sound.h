// Music and effects by name, under the player's sound switch ("Sound" in the settings store).
#pragma once

#include <string>
#include <vector>

namespace data {

struct SoundData {
    static constexpr const char* BGM_GAME = "bgm_game";
    static constexpr const char* SOUND_BUTTON = "sound_button";
    static constexpr const char* SOUND_BUTTON_START = "sound_button_start";
    static constexpr const char* SOUND_BUTTON_BACK = "sound_button_back";
    static constexpr const char* SOUND_RESULT = "sound_result";
    static constexpr const char* SOUND_RESULT_NEWRECORD = "sound_result_newrecord";
    static constexpr const char* SOUND_COUNTDOWN = "sound_countdown";
    static constexpr const char* SOUND_SHUTTER = "sound_shutter";
    static constexpr const char* SOUND_YEAH = "sound_yeah";
    static constexpr const char* SOUND_MEDAL_SMALL = "sound_medal_small";
    static constexpr const char* SOUND_MEDAL_DECIDE = "sound_medal_decide";
    static constexpr const char* SOUND_THROW = "sound_throw";
    static constexpr const char* SOUND_SUCCESS = "sound_success";
    static constexpr const char* SOUND_FAIL = "sound_fail";

    static std::vector<std::string> loadBGMData();
    static std::vector<std::string> loadSoundData();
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
