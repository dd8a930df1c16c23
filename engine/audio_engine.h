// The audio engine: one background music track and any number of short effects.
//
// The engine keeps the logical state itself (which track, playing, paused, volumes), so it answers the
// same with a sound device, without one, and headless; a backend only mirrors that state onto a device.
// Every call that changes something is also written to a journal, as the automation driver shows it.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {

// What makes the sound. Paths are full paths of files that exist; a backend logs its own failures.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    virtual bool preloadMusic(const std::string& path) = 0;  // false when the file cannot be decoded
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool musicEnded() = 0;  // a track started without loop has played to its end
    virtual void setMusicVolume(float volume) = 0;

    virtual bool preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual int playEffect(const std::string& path, bool loop) = 0;  // a channel, or -1 when it cannot play
    virtual void stopChannel(int channel) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

// Plays nothing and never fails: headless runs and machines without a sound device.
std::unique_ptr<AudioBackend> makeNullAudioBackend();
// Opens the sound device through SDL_mixer; null with the reason in `error` when there is none.
std::unique_ptr<AudioBackend> openSdlMixerAudioBackend(std::string& error);

class AudioEngine {
  public:
    static AudioEngine* getInstance();  // silent (null backend) until init(true)

    // Opens the sound device (openDevice) or stays silent for good (headless). Without a device the engine
    // goes on silently and logs that once. What was preloaded or playing carries over. True with a device.
    // With `inSteps`, what carries over does so a piece at a time, one for each carryOverStep.
    bool init(bool openDevice, bool inSteps = false);
    // One piece of the carry-over of an init in steps: the next preloaded track, then the track that plays,
    // then a few preloaded effects. A frame can take one without holding the screen (opening a track takes
    // a slow phone tens of milliseconds). False once nothing is left to carry.
    bool carryOverStep();
    // Closes the device and forgets sounds, state and journal: the engine as it was first made.
    void end();
    bool hasDevice() const { return hasDevice_; }

    // Background music: one track at a time. Names are resolved through FileUtils::fullPathForFilename.
    void preloadMusic(const std::string& file);
    void playMusic(const std::string& file, bool loop);  // from the start, replacing any track
    void stopMusic();
    void pauseMusic();      // only a playing track pauses
    void resumeMusic();     // only a paused track resumes
    bool isMusicPlaying();  // paused music is not playing; a track that ran out is not playing
    bool isMusicPaused() const { return musicPlaying_ && musicPaused_; }
    const std::string& getCurrentMusic() const { return currentMusic_; }  // the last track started
    void setMusicVolume(float volume);                                    // clamped to 0..1
    float getMusicVolume() const { return musicVolume_; }
    // While the web page still fetches packages, a sound asked for before its file is there waits for it
    // instead of being reported missing. AssetPackages says whether any is still to come, and calls
    // filesArrived as each one arrives: a track asked to play starts (unless it was stopped or replaced
    // since), preloads are made, and once nothing more can come what never came is logged as missing.
    // Not reset by end(): it mirrors the packages, not the sound.
    void setFilesMayCome(bool mayCome) { filesMayCome_ = mayCome; }
    void filesArrived();

    // Effects.
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);
    unsigned int playEffect(const std::string& file, bool loop = false);  // an id; 0 when nothing plays
    void stopEffect(unsigned int id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void setEffectsVolume(float volume);  // clamped to 0..1
    float getEffectsVolume() const { return effectsVolume_; }

    // The calls since the last take, oldest first, each as `name(arguments)` with text in double quotes:
    // playMusic("bgm_game.ogg", loop=1), setMusicVolume(0.7). Queries are not recorded.
    static constexpr size_t kJournalLimit = 10000;
    std::vector<std::string> takeJournal();
    const std::vector<std::string>& peekJournal() const { return journal_; }

  private:
    AudioEngine();
    ~AudioEngine();

    void useBackend(std::unique_ptr<AudioBackend> backend, bool device, bool inSteps = false);
    // The full path of a sound file, or "" (and one log line per file) when there is no such file. With
    // mayWait, a file that may still come with a package is not logged.
    std::string resolve(const std::string& file, bool mayWait = false);
    void retryMissingMusic();
    void record(std::string call);
    void refreshMusic();
    // The track playing (or paused) at its place on a new backend, from its start.
    void resumeCurrentMusicOnBackend();

    std::unique_ptr<AudioBackend> backend_;
    bool hasDevice_ = false;

    std::string currentMusic_;
    std::string currentMusicPath_;
    bool musicLoop_ = false;
    std::string missingMusic_;  // the track last asked for, when its file was missing
    bool missingLoop_ = false;
    bool musicPlaying_ = false;  // started and not stopped (a paused track counts)
    bool musicPaused_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;

    unsigned int lastEffectId_ = 0;
    std::map<int, unsigned int> channelEffect_;  // the effect last started on each channel
    std::set<std::string> preloadedMusic_;
    std::set<std::string> preloadedEffects_;
    std::set<std::string> reportedMissing_;
    std::set<std::string> awaitedMusic_;  // files preloaded before they came, by name
    std::set<std::string> awaitedEffects_;
    bool filesMayCome_ = false;
    std::vector<std::string> journal_;
    // What an init in steps has still to hand the new backend.
    struct CarryOver {
        std::vector<std::string> music, effects;
        bool play = false;  // the track playing at init (cleared when the game changes the track since)
    };
    std::optional<CarryOver> carrying_;
};

}  // namespace engine
