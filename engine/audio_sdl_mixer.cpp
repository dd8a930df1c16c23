// The SDL_mixer side of the audio engine: it only mirrors what AudioEngine decided. It mixes in 32-bit
// float, so sounds stacked on each other can go past full scale inside the mix, and the soft limiter on the
// final mix brings them back under it before the device gets them.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/audio_engine.h"
#include "engine/audio_limiter.h"
#include "engine/decode_queue.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr int kFrequency = 44100;
// Frames per mixing buffer: 1024 at 44.1 kHz is 23 ms, short enough that a tap's sound is not late.
constexpr int kBufferFrames = 1024;
constexpr int kChannels = 16;
constexpr int kStereo = 2;

// On the mixing thread, after every channel and the music are summed.
void limitMix(void* limiter, Uint8* stream, int bytes) {
    static_cast<SoftLimiter*>(limiter)->process(reinterpret_cast<float*>(stream),
                                                static_cast<size_t>(bytes) / (sizeof(float) * kStereo));
}

int mixerVolume(float v) {
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

class SdlMixerAudioBackend final : public AudioBackend {
  public:
    explicit SdlMixerAudioBackend(bool quitAudioOnClose)
        : quitAudio_(quitAudioOnClose),
          // One worker: SDL_mixer's decoders are not known to take two loads at once.
          effectLoads_(std::make_unique<DecodeQueue<Mix_Chunk>>(
              1, [this](const std::string& path) { return loadEffect(path); }, Mix_FreeChunk)) {
        Mix_SetPostMix(limitMix, &limiter_);
    }

    ~SdlMixerAudioBackend() override {
        effectLoads_.reset();  // no load may run once the mixer is closed
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        for (auto& [path, music] : music_)
            Mix_FreeMusic(music);
        for (auto& [path, chunk] : chunks_)
            Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        if (quitAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool preloadMusic(const std::string& path) override { return music(path) != nullptr; }

    bool playMusic(const std::string& path, bool loop) override {
        Mix_Music* m = music(path);
        if (!m) return false;
        if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
            log("audio: cannot play \"%s\": %s", path.c_str(), Mix_GetError());
            return false;
        }
        Mix_ResumeMusic();  // a pause of the previous track must not carry over
        playing_ = m;
        return true;
    }

    void stopMusic() override {
        Mix_HaltMusic();
        playing_ = nullptr;
    }
    void pauseMusic() override { Mix_PauseMusic(); }
    void resumeMusic() override { Mix_ResumeMusic(); }
    // Mix_PlayingMusic stays 1 while paused, so it tells only whether the track has run out.
    bool musicEnded() override { return playing_ && !Mix_PlayingMusic(); }
    void setMusicVolume(float volume) override { Mix_VolumeMusic(mixerVolume(volume)); }

    // Decoding a second of sound takes about 2 ms: the boot frame's effects decode on a worker while the
    // logo shows, and the first play of one waits for it if it must. A file that cannot be decoded is
    // logged when it is first played.
    bool preloadEffect(const std::string& path) override {
        if (chunks_.count(path) == 0) effectLoads_->prefetch(path);
        return true;
    }

    void unloadEffect(const std::string& path) override {
        Mix_Chunk* loading = nullptr;
        if (effectLoads_->take(path, loading) && loading) Mix_FreeChunk(loading);
        auto it = chunks_.find(path);
        if (it == chunks_.end()) return;
        Mix_FreeChunk(it->second);  // halts the channels playing it
        chunks_.erase(it);
    }

    int playEffect(const std::string& path, bool loop) override {
        Mix_Chunk* c = chunk(path);
        if (!c) return -1;
        int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
        if (channel < 0) log("audio: cannot play \"%s\": %s", path.c_str(), Mix_GetError());
        return channel;
    }

    void stopChannel(int channel) override { Mix_HaltChannel(channel); }
    void pauseAllEffects() override { Mix_Pause(-1); }
    void resumeAllEffects() override { Mix_Resume(-1); }
    void stopAllEffects() override { Mix_HaltChannel(-1); }
    void setEffectsVolume(float volume) override { Mix_Volume(-1, mixerVolume(volume)); }

  private:
    Mix_Music* music(const std::string& path) {
        auto it = music_.find(path);
        if (it != music_.end()) return it->second;
        Mix_Music* m = Mix_LoadMUS(path.c_str());
        if (!m) {
            log("audio: cannot load music \"%s\": %s", path.c_str(), Mix_GetError());
            return nullptr;
        }
        return music_[path] = m;
    }

    Mix_Chunk* chunk(const std::string& path) {
        auto it = chunks_.find(path);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* c = nullptr;
        if (!effectLoads_->take(path, c)) c = loadEffect(path);
        if (!c) {
            std::lock_guard<std::mutex> lock(loadErrorsMutex_);
            log("audio: cannot load effect \"%s\": %s", path.c_str(), loadErrors_[path].c_str());
            loadErrors_.erase(path);
            return nullptr;
        }
        return chunks_[path] = c;
    }

    // On whichever thread decodes it; SDL keeps its error text per thread, so a failure's is kept here.
    Mix_Chunk* loadEffect(const std::string& path) {
        Mix_Chunk* c = Mix_LoadWAV(path.c_str());
        if (!c) {
            std::lock_guard<std::mutex> lock(loadErrorsMutex_);
            loadErrors_[path] = Mix_GetError();
        }
        return c;
    }

    bool quitAudio_;
    SoftLimiter limiter_;
    Mix_Music* playing_ = nullptr;
    std::unordered_map<std::string, Mix_Music*> music_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::mutex loadErrorsMutex_;
    std::unordered_map<std::string, std::string> loadErrors_;
    std::unique_ptr<DecodeQueue<Mix_Chunk>> effectLoads_;  // last: its worker uses the members above
};

}  // namespace

std::unique_ptr<AudioBackend> openSdlMixerAudioBackend(std::string& error) {
    bool initedAudio = false;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return nullptr;
        }
        initedAudio = true;
    }
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        log("audio: this SDL_mixer cannot decode OGG (%s); OGG sounds will not load", Mix_GetError());
    // No format changes allowed: the limiter works on float stereo, and SDL converts for the hardware.
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_F32SYS, kStereo, kBufferFrames, nullptr, 0) != 0) {
        error = Mix_GetError();
        Mix_Quit();
        if (initedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::make_unique<SdlMixerAudioBackend>(initedAudio);
}

}  // namespace engine
