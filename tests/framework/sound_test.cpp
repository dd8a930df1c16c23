// The sound manager: the player's switch, the music to resume, restarts.
#include "sound/sound.h"
#include "data/data_key.h"
#include "engine/audio_engine.h"
#include "framework_fixture.h"

namespace framework_testing {
namespace {

using CK = data::CommonDataKey;
using SoundTest = FrameworkFixture;

TEST_F(SoundTest, SoundSwitchResumeAndRestartRules) {
    lib::Sound::loadBGM();
    lib::Sound::loadSound();
    auto* audio = engine::AudioEngine::getInstance();
    // Reading the journal empties it, so whatever the two loads wrote there stays out of the exact
    // comparison below.
    audio->takeJournal();
    lib::Sound::playBGM("bgm_game", true);
    EXPECT_EQ(audio->takeJournal(),
              (std::vector<std::string>{"setMusicVolume(0.7)", "playMusic(\"bgm_game.ogg\", loop=1)"}));
    EXPECT_EQ(store()->getStringForKey(CK::DATAKEY_STR_RESUME_BGM_NAME), "bgm_game");
    lib::Sound::stopBGM();
    lib::Sound::playBGM("bgm_game", true);  // the same track resumes
    // Only the last call is compared, so the entries from stopping do not matter. A resumeMusic()
    // instead of a second playMusic() shows that the stopped track was kept.
    auto calls = audio->takeJournal();
    EXPECT_EQ(calls.back(), "resumeMusic()");
    lib::Sound::playRestartBGM("bgm_game", true);  // always from the start
    EXPECT_EQ(audio->takeJournal().back(), "playMusic(\"bgm_game.ogg\", loop=1)");

    store()->setBoolForKey(CK::DATAKEY_BOOL_SOUND, false);
    lib::Sound::stopBGM();
    // The track of the first half is stopped and reset here, so that the name read back below
    // cannot be left over from it.
    lib::Sound::reset();
    audio->takeJournal();
    lib::Sound::playBGM("bgm_game", true);
    lib::Sound::playSound("sound_button");
    EXPECT_TRUE(audio->takeJournal().empty());      // the switch is off: nothing plays
    EXPECT_EQ(lib::Sound::getNowPlayingBGM(), "");  // and nothing is recorded
    store()->setBoolForKey(CK::DATAKEY_BOOL_SOUND, true);
    lib::Sound::playSound("sound_button");
    EXPECT_EQ(audio->takeJournal(), std::vector<std::string>{"playEffect(\"sound_button.ogg\", loop=0)"});

    store()->setStringForKey(CK::DATAKEY_STR_RESUME_BGM_NAME, "");
    // The switch went back on for the sound above, so the silence expected next comes from the
    // stored resume name.
    lib::Sound::resumeBGM();
    EXPECT_TRUE(audio->takeJournal().empty());
}

}  // namespace
}  // namespace framework_testing
