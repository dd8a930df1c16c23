/*
 * Plays music and effects by bare name, adding the file extension and handing the file to the
 * audio engine. The music name last started is remembered twice: in memory, to choose between
 * resuming and starting afresh, and in the settings store, so that it can be resumed later. The
 * saved sound switch is read at each play call, and when it is off nothing starts.
 */
#include "sound/sound.h"

#include "data/data_key.h"
#include "engine/audio_engine.h"
#include "engine/log.h"
#include "engine/settings_store.h"

namespace lib {
namespace {

engine::AudioEngine* audio() {
    return engine::AudioEngine::getInstance();
}
bool soundOn() {
    return engine::SettingsStore::getInstance()->getBoolForKey(data::CommonDataKey::DATAKEY_BOOL_SOUND);
}
constexpr float kMusicVolume = 0.7f;

}  // namespace

void Sound::initFileExtension() {
    _fileBGMExtension = ".ogg";
    _fileSoundExtension = ".ogg";
}

void Sound::reset() {
    _fileBGMExtension.clear();
    _fileSoundExtension.clear();
    _nowPlayingBGM.clear();
}

void Sound::loadBGM() {
    if (_fileBGMExtension.empty()) initFileExtension();
    for (const std::string& name : data::SoundData::loadBGMData()) {
        std::string file = name + _fileBGMExtension;
        audio()->preloadMusic(file);
        engine::log("LOAD BGM : %s", file.c_str());
    }
    // With no current name, the next play request starts its track instead of resuming one.
    _nowPlayingBGM.clear();
}

void Sound::loadSound() {
    if (_fileSoundExtension.empty()) initFileExtension();
    for (const std::string& name : data::SoundData::loadSoundData()) {
        std::string file = name + _fileSoundExtension;
        audio()->preloadEffect(file);
        engine::log("Load Sound : %s", file.c_str());
    }
}

// A new name pauses the old track, starts the new one and stores its name; the same name only
// resumes. Both paths set the volume back to 0.7, overriding an earlier setBGMVolume.
void Sound::playBGM(const std::string& name, bool loop, float pitch) {
    if (_fileBGMExtension.empty()) initFileExtension();
    if (!soundOn()) return;
    if (name != _nowPlayingBGM) {
        std::string file = name + _fileBGMExtension;
        stopBGM();
        audio()->setMusicVolume(kMusicVolume);
        audio()->playMusic(file, loop);
        engine::SettingsStore* store = engine::SettingsStore::getInstance();
        store->setStringForKey(data::CommonDataKey::DATAKEY_STR_RESUME_BGM_NAME, name);
        store->flushLater();
    } else {
        audio()->setMusicVolume(kMusicVolume);
        audio()->resumeMusic();
        // Nothing was there to resume, so the track starts again from the file.
        if (!audio()->isMusicPlaying()) playRestartBGM(name, loop);
    }
    _nowPlayingBGM = name;
    engine::log("PLAY NAME: %s Pitch: %f", _nowPlayingBGM.c_str(), pitch);
}

void Sound::playRestartBGM(const std::string& name, bool loop) {
    // Must come first: while the name still matches, playBGM would take the resume path again.
    _nowPlayingBGM.clear();
    playBGM(name, loop);
}

void Sound::resumeBGM() {
    std::string name = engine::SettingsStore::getInstance()->getStringForKey(
        data::CommonDataKey::DATAKEY_STR_RESUME_BGM_NAME);
    if (name.empty()) return;
    stopBGM();
    _nowPlayingBGM.clear();
    playBGM(name, true);
}

void Sound::stopBGM() {
    // Pauses rather than ends the track and keeps its name, which lets playBGM resume it.
    if (audio()->isMusicPlaying()) audio()->pauseMusic();
}

void Sound::playSound(const std::string& name) {
    if (_fileSoundExtension.empty()) initFileExtension();
    if (!soundOn()) return;
    std::string file = name + _fileSoundExtension;
    audio()->playEffect(file, false);
    engine::log("Sound Play : %s", file.c_str());
}

void Sound::setBGMVolume(float volume) {
    audio()->setMusicVolume(volume);
}

void Sound::setSoundVolume(float volume) {
    audio()->setEffectsVolume(volume);
}

}  // namespace lib
