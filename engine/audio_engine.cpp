/*
 * Keeps the state of music and effects and drives a replaceable backend with it. A play or preload
 * call is journaled, its name is resolved to a full path, and the state then follows what the
 * backend answered. When the backend is swapped, volumes, preloads and the current track are
 * replayed on the new one, either at once or through carryOverStep. Names whose files are absent
 * while packages may still come are set aside, and filesArrived tries them again. The flag from
 * setFilesMayCome has to be updated before filesArrived, which reads it to tell the last arrival.
 * Nothing here locks, so calls must come from one thread.
 */
#include "engine/audio_engine.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

namespace {

// Loads and plays report success, so the engine's state moves on as it would with a device. Since
// musicEnded stays false, a track started without loop counts as playing until it is stopped or
// replaced. Effects all land on channel 0, so only the id of the latest one can still be found by
// stopEffect.
class NullAudioBackend final : public AudioBackend {
  public:
    bool preloadMusic(const std::string&) override { return true; }
    bool playMusic(const std::string&, bool) override { return true; }
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    bool musicEnded() override { return false; }
    void setMusicVolume(float) override {}
    bool preloadEffect(const std::string&) override { return true; }
    void unloadEffect(const std::string&) override {}
    int playEffect(const std::string&, bool) override { return 0; }
    void stopChannel(int) override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void stopAllEffects() override {}
    void setEffectsVolume(float) override {}
};

// Escapes quotes and backslashes so that the end of a name stays recognisable in a journal line:
// a"b is written as "a\"b".
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

// As %g would write it, whatever the C locale.
std::string number(float v) {
    char buf[32];
#ifdef __EMSCRIPTEN__
    // No floating-point to_chars in its libc++; the browser has only the C locale anyway.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
#else
    // Six significant digits hide the float's rounding: 0.7f widens to about 0.69999999 and is
    // written as 0.7. to_chars adds no terminating zero, so the string is built from the range up
    // to ptr.
    auto [ptr, ec] =
        std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::general, 6);
    return ec == std::errc() ? std::string(buf, ptr) : "0";
#endif
}

float clampVolume(float v) {
    if (!(v > 0.0f)) return 0.0f;  // NaN too
    return v > 1.0f ? 1.0f : v;
}

}  // namespace

std::unique_ptr<AudioBackend> makeNullAudioBackend() {
    return std::make_unique<NullAudioBackend>();
}

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine instance;
    return &instance;
}

AudioEngine::AudioEngine() : backend_(makeNullAudioBackend()) {}
AudioEngine::~AudioEngine() = default;

bool AudioEngine::init(bool openDevice, bool inSteps) {
    if (!openDevice) {
        useBackend(makeNullAudioBackend(), false);
        return false;
    }
    // Close ours first: SDL_mixer has a single device.
    useBackend(makeNullAudioBackend(), false);
    std::string error;
    std::unique_ptr<AudioBackend> device = openSdlMixerAudioBackend(error);
    if (!device) {
        log("audio: no sound device (%s); continuing without sound", error.c_str());
        return false;
    }
    useBackend(std::move(device), true, inSteps);
    return true;
}

// Assigning backend_ destroys the old backend. Its channel numbers mean nothing to the new one, so
// the effect ids are forgotten and running effects are not restarted, unlike the music.
void AudioEngine::useBackend(std::unique_ptr<AudioBackend> backend, bool device, bool inSteps) {
    backend_ = std::move(backend);
    hasDevice_ = device;
    channelEffect_.clear();
    carrying_.reset();
    // The new backend takes over what the old one had.
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
    if (inSteps) {
        // Copies, because the steps use these lists up while the preloaded sets must stay whole
        // for the next change of backend. A paused track also has musicPlaying_ set, so it is
        // carried too.
        carrying_ = CarryOver{{preloadedMusic_.begin(), preloadedMusic_.end()},
                              {preloadedEffects_.begin(), preloadedEffects_.end()},
                              musicPlaying_};
        return;
    }
    for (const std::string& path : preloadedMusic_)
        backend_->preloadMusic(path);
    for (const std::string& path : preloadedEffects_)
        backend_->preloadEffect(path);
    resumeCurrentMusicOnBackend();
}

// A paused track is started and then paused again, so that a later resumeMusic finds something to
// resume on the new backend. If it cannot start, the state falls back to stopped.
void AudioEngine::resumeCurrentMusicOnBackend() {
    refreshMusic();
    if (!musicPlaying_) return;
    if (!backend_->playMusic(currentMusicPath_, musicLoop_))
        musicPlaying_ = musicPaused_ = false;
    else if (musicPaused_)
        backend_->pauseMusic();
}

// Takes one branch per call. With two tracks, one of them playing, and six effects, the calls do
// track, track, play, four effects, two effects; the fifth returns false.
bool AudioEngine::carryOverStep() {
    if (!carrying_) return false;
    CarryOver& c = *carrying_;
    if (!c.music.empty()) {
        backend_->preloadMusic(c.music.back());
        c.music.pop_back();
    } else if (c.play) {
        c.play = false;
        resumeCurrentMusicOnBackend();
    } else {
        constexpr size_t kEffectsAStep = 4;
        for (size_t i = 0; i < kEffectsAStep && !c.effects.empty(); ++i) {
            backend_->preloadEffect(c.effects.back());
            c.effects.pop_back();
        }
    }
    // This ends the life of what c refers to, so only carrying_ may be used after it.
    if (c.music.empty() && !c.play && c.effects.empty()) carrying_.reset();
    return carrying_.has_value();
}

void AudioEngine::end() {
    carrying_.reset();
    backend_ = makeNullAudioBackend();
    hasDevice_ = false;
    currentMusic_.clear();
    currentMusicPath_.clear();
    missingMusic_.clear();
    musicLoop_ = musicPlaying_ = musicPaused_ = false;
    musicVolume_ = effectsVolume_ = 1.0f;
    lastEffectId_ = 0;
    channelEffect_.clear();
    preloadedMusic_.clear();
    preloadedEffects_.clear();
    reportedMissing_.clear();
    awaitedMusic_.clear();
    awaitedEffects_.clear();
    journal_.clear();
}

std::string AudioEngine::resolve(const std::string& file, bool mayWait) {
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename(file);
    if (!file.empty() && files->isFileExist(path)) return path;
    if (mayWait && filesMayCome_) return "";
    // The set holds paths already logged, so a missing sound played over and over gives one line.
    if (reportedMissing_.insert(path).second)
        log("audio: no sound file \"%s\" (%s)", file.c_str(), path.c_str());
    return "";
}

// At 10000 entries the oldest 5000 go, and the new call makes 5001.
void AudioEngine::record(std::string call) {
    // Drop the older half at once so trimming stays cheap per call.
    if (journal_.size() >= kJournalLimit)
        journal_.erase(journal_.begin(), journal_.begin() + static_cast<long>(kJournalLimit / 2));
    journal_.push_back(std::move(call));
}

std::vector<std::string> AudioEngine::takeJournal() {
    return std::exchange(journal_, {});
}

// The end of a track is noticed only when this runs, so code that relies on musicPlaying_ being
// current calls it first. A paused track is left alone.
void AudioEngine::refreshMusic() {
    if (musicPlaying_ && !musicPaused_ && backend_->musicEnded()) musicPlaying_ = false;
}

void AudioEngine::preloadMusic(const std::string& file) {
    record("preloadMusic(" + quoted(file) + ")");
    std::string path = resolve(file, true);
    // The name is kept rather than the path, because filesArrived resolves it afresh.
    if (path.empty() && filesMayCome_) awaitedMusic_.insert(file);
    if (!path.empty() && backend_->preloadMusic(path)) preloadedMusic_.insert(path);
}

void AudioEngine::playMusic(const std::string& file, bool loop) {
    record("playMusic(" + quoted(file) + ", loop=" + (loop ? "1" : "0") + ")");
    // Otherwise a later carry-over step would start the current track again from its beginning.
    if (carrying_) carrying_->play = false;
    std::string path = resolve(file, true);
    // Only an absent file is remembered for a retry; one that exists but fails to play is not.
    missingMusic_ = path.empty() ? file : "";
    missingLoop_ = loop;
    bool started = !path.empty() && backend_->playMusic(path, loop);
    if (!started) {
        // Asked for another track that cannot play: silence rather than the old one going on.
        backend_->stopMusic();
        musicPlaying_ = musicPaused_ = false;
        return;
    }
    // Reached only on success, so after a failed request getCurrentMusic still names the last
    // track that started.
    currentMusic_ = file;
    currentMusicPath_ = path;
    musicLoop_ = loop;
    musicPlaying_ = true;
    musicPaused_ = false;
}

void AudioEngine::retryMissingMusic() {
    if (missingMusic_.empty()) return;
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(files->fullPathForFilename(missingMusic_))) return;
    // A copy is needed: playMusic takes its argument by reference and clears missingMusic_ before
    // it stores the name in currentMusic_.
    const std::string file = missingMusic_;
    playMusic(file, missingLoop_);
}

void AudioEngine::filesArrived() {
    retryMissingMusic();
    const bool settled = !filesMayCome_;
    auto preload = [&](std::set<std::string>& awaited, std::set<std::string>& preloaded,
                       bool (AudioBackend::*load)(const std::string&)) {
        for (auto it = awaited.begin(); it != awaited.end();) {
            std::string path = resolve(*it, true);  // logged here once nothing more can come
            if (path.empty() && !settled) {
                ++it;
                continue;
            }
            if (!path.empty() && (backend_.get()->*load)(path)) preloaded.insert(path);
            // Dropped even when the load failed, so a file that cannot be loaded is not tried at
            // each arrival.
            it = awaited.erase(it);
        }
    };
    preload(awaitedMusic_, preloadedMusic_, &AudioBackend::preloadMusic);
    preload(awaitedEffects_, preloadedEffects_, &AudioBackend::preloadEffect);
    if (settled && !missingMusic_.empty()) resolve(missingMusic_);  // the track asked for never came
}

void AudioEngine::stopMusic() {
    if (carrying_) carrying_->play = false;
    // Without this, a track whose file comes later would start although the game has stopped the
    // music.
    missingMusic_.clear();
    record("stopMusic()");
    backend_->stopMusic();
    musicPlaying_ = musicPaused_ = false;
}

void AudioEngine::pauseMusic() {
    record("pauseMusic()");
    // A track that has run out must not become paused, or isMusicPaused would report it.
    refreshMusic();
    if (!musicPlaying_ || musicPaused_) return;
    backend_->pauseMusic();
    musicPaused_ = true;
}

void AudioEngine::resumeMusic() {
    record("resumeMusic()");
    if (!musicPlaying_ || !musicPaused_) return;
    backend_->resumeMusic();
    musicPaused_ = false;
}

bool AudioEngine::isMusicPlaying() {
    refreshMusic();
    return musicPlaying_ && !musicPaused_;
}

void AudioEngine::setMusicVolume(float volume) {
    // The journal shows the volume asked for, the state the clamped one: 1.5 is recorded as 1.5
    // and kept as 1.
    record("setMusicVolume(" + number(volume) + ")");
    musicVolume_ = clampVolume(volume);
    backend_->setMusicVolume(musicVolume_);
}

void AudioEngine::preloadEffect(const std::string& file) {
    record("preloadEffect(" + quoted(file) + ")");
    std::string path = resolve(file, true);
    if (path.empty() && filesMayCome_) awaitedEffects_.insert(file);
    if (!path.empty() && backend_->preloadEffect(path)) preloadedEffects_.insert(path);
}

// An effect may be waiting for its file, queued for carry-over or already preloaded. It leaves all
// three places, as otherwise a later arrival or step would load it again.
void AudioEngine::unloadEffect(const std::string& file) {
    record("unloadEffect(" + quoted(file) + ")");
    awaitedEffects_.erase(file);
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (carrying_) std::erase(carrying_->effects, path);
    if (preloadedEffects_.erase(path) > 0) backend_->unloadEffect(path);
}

unsigned int AudioEngine::playEffect(const std::string& file, bool loop) {
    record("playEffect(" + quoted(file) + ", loop=" + (loop ? "1" : "0") + ")");
    // No waiting here: an effect without its file is logged and skipped even while packages may
    // come, and it is not played later.
    std::string path = resolve(file);
    if (path.empty()) return 0;
    int channel = backend_->playEffect(path, loop);
    if (channel < 0) return 0;
    // The unsigned counter wraps to 0 after its largest value, and the second increment makes that
    // 1.
    if (++lastEffectId_ == 0) ++lastEffectId_;  // 0 means "nothing plays"
    channelEffect_[channel] = lastEffectId_;
    return lastEffectId_;
}

// An id that is unknown, or whose channel was reused, matches nothing and leaves the other effects
// playing.
void AudioEngine::stopEffect(unsigned int id) {
    record("stopEffect(" + std::to_string(id) + ")");
    for (auto it = channelEffect_.begin(); it != channelEffect_.end(); ++it) {
        // A channel that has started another effect since no longer plays this one.
        if (it->second == id) {
            backend_->stopChannel(it->first);
            channelEffect_.erase(it);
            return;
        }
    }
}

void AudioEngine::pauseAllEffects() {
    record("pauseAllEffects()");
    backend_->pauseAllEffects();
}

void AudioEngine::resumeAllEffects() {
    record("resumeAllEffects()");
    backend_->resumeAllEffects();
}

void AudioEngine::stopAllEffects() {
    record("stopAllEffects()");
    backend_->stopAllEffects();
    channelEffect_.clear();
}

void AudioEngine::setEffectsVolume(float volume) {
    record("setEffectsVolume(" + number(volume) + ")");
    effectsVolume_ = clampVolume(volume);
    backend_->setEffectsVolume(effectsVolume_);
}

}  // namespace engine
