// The SDL_mixer side of the audio engine: it only mirrors what AudioEngine decided. It mixes in 32-bit
// float, so sounds stacked on each other can go past full scale inside the mix, and the soft limiter on the
// final mix brings them back under it before the device gets them.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/audio_engine.h"
#include "engine/audio_limiter.h"
#include "engine/decode_queue.h"
#include "engine/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

namespace {

#ifdef __EMSCRIPTEN__
// Asks the page to decode a sound of the in-memory file system in the browser; false when it does not offer.
EM_JS(int, hoopstreak_js_decode_sound, (const char* path), {
    if (!Module.hoopstreakDecodeSound) return 0;
    if (!Module.hoopstreakPutRows) Module.hoopstreakPutRows = function(at, bytes) {
            HEAPU8.set(bytes, at);
        };
    return Module.hoopstreakDecodeSound(UTF8ToString(path)) ? 1 : 0;
});
#endif

class SdlMixerAudioBackend;
SdlMixerAudioBackend* g_mixer =
    nullptr;  // the one the page's decoded sounds go to (the mixer has one device)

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
        g_mixer = this;
    }

    ~SdlMixerAudioBackend() override {
        if (g_mixer == this) g_mixer = nullptr;
        for (auto& [path, sound] : pageSounds_) {
            SDL_free(sound.samples);
            if (sound.chunk) Mix_FreeChunk(sound.chunk);
        }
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
        if (chunks_.count(path) != 0 || pageSounds_.count(path) != 0) return true;
#ifdef __EMSCRIPTEN__
        // No threads in the page: the browser decodes it off the main thread, when the page offers to.
        if (hoopstreak_js_decode_sound(path.c_str())) {
            pageSounds_.emplace(path, PageSound{});
            return true;
        }
#endif
        effectLoads_->prefetch(path);
        return true;
    }

    // The page's side of a sound it decodes: where `frames` frames of float stereo at the mixer's rate go
    // (null when it is not wanted any more), then whether they all came.
    void* pageSoundBegin(const std::string& path, int frames) {
        auto it = pageSounds_.find(path);
        if (it == pageSounds_.end() || it->second.samples || it->second.chunk || frames <= 0 ||
            frames > kMaxPageSoundFrames) {
            if (it != pageSounds_.end() && !it->second.chunk) pageSounds_.erase(it);
            return nullptr;
        }
        it->second.bytes = static_cast<Uint32>(frames) * kStereo * sizeof(float);
        it->second.samples = static_cast<Uint8*>(SDL_malloc(it->second.bytes));
        if (!it->second.samples) pageSounds_.erase(it);
        return it == pageSounds_.end() ? nullptr : pageSounds_.at(path).samples;
    }
    void pageSoundEnd(const std::string& path, bool ok) {
        auto it = pageSounds_.find(path);
        if (it == pageSounds_.end() || it->second.chunk) return;
        Mix_Chunk* c =
            ok && it->second.samples ? Mix_QuickLoad_RAW(it->second.samples, it->second.bytes) : nullptr;
        if (!c) {
            SDL_free(it->second.samples);
            pageSounds_.erase(it);  // decoded here when it is first played
            return;
        }
        c->allocated = 1;  // the chunk owns the samples now: freeing it frees them
        it->second.samples = nullptr;
        it->second.chunk = c;
    }

    void unloadEffect(const std::string& path) override {
        if (auto page = pageSounds_.find(path); page != pageSounds_.end() && page->second.chunk) {
            Mix_FreeChunk(page->second.chunk);
            pageSounds_.erase(page);
        }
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

    void stopChannel(int channel) override {
        Mix_HaltChannel(channel);
    }
    void pauseAllEffects() override {
        Mix_Pause(-1);
    }
    void resumeAllEffects() override {
        Mix_Resume(-1);
    }
    void stopAllEffects() override {
        Mix_HaltChannel(-1);
    }
    void setEffectsVolume(float volume) override {
        Mix_Volume(-1, mixerVolume(volume));
    }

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
        if (auto page = pageSounds_.find(path); page != pageSounds_.end()) {
            // Decoded by the page: taken. Still on its way: decoded here now, what the page sends dropped.
            c = page->second.chunk;
            if (c || !page->second.samples) pageSounds_.erase(page);
        }
        if (!c && !effectLoads_->take(path, c)) c = loadEffect(path);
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
    // Sounds the page decodes: their samples as they come, then the chunk made of them.
    struct PageSound {
        Uint8* samples = nullptr;
        Uint32 bytes = 0;
        Mix_Chunk* chunk = nullptr;
    };
    static constexpr int kMaxPageSoundFrames = kFrequency * 60;  // an effect is a few seconds at most
    std::unordered_map<std::string, PageSound> pageSounds_;
    std::unique_ptr<DecodeQueue<Mix_Chunk>> effectLoads_;  // last: its worker uses the members above
};

#ifdef __EMSCRIPTEN__
void* pageSoundBeginFor(const char* path, int frames) {
    return g_mixer && path ? g_mixer->pageSoundBegin(path, frames) : nullptr;
}
void pageSoundEndFor(const char* path, int ok) {
    if (g_mixer && path) g_mixer->pageSoundEnd(path, ok != 0);
}
#endif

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

#ifdef __EMSCRIPTEN__
// The page's calls for a sound it decoded (web/page.js): float stereo frames at the mixer's rate.
extern "C" EMSCRIPTEN_KEEPALIVE void* hoopstreak_sound_begin(const char* path, int frames) {
    return engine::pageSoundBeginFor(path, frames);
}
extern "C" EMSCRIPTEN_KEEPALIVE void hoopstreak_sound_end(const char* path, int ok) {
    engine::pageSoundEndFor(path, ok);
}
#endif
