// Every listed sound decodes through SDL_mixer (as the game loads it), at 44.1 kHz, with a length that fits
// its use, audible, with headroom for the mix and no DC offset, the effects a little over the music; the
// music loops without a click.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/assets/listed_names.h"
#include "tools/assetgen/loudness.h"
#include "tools/assetgen/sound_jobs.h"

namespace {

namespace loudness = assetgen::loudness;

const std::string kAssetDir = HOOPSTREAK_ASSET_DIR;
constexpr int kRate = 44100;

// Every sound assetgen makes, with the length its use allows (beside each sound's job).
const std::vector<assetgen::SoundJob>& soundJobs() {
    static const std::vector<assetgen::SoundJob> jobs = [] {
        std::vector<assetgen::SoundJob> all;
        assetgen::addMusic(all);
        assetgen::addSoundEffects(all);
        return all;
    }();
    return jobs;
}
const char* const kMusic = "bgm_game.ogg";

// Every sound the game ships, from the list of asset names.
std::vector<std::string> listedSounds() {
    return asset_test::listedNames().withExtension({".ogg"});
}

// Decoded stereo float frames, as the mixer hands them to the device.
struct Decoded {
    std::vector<float> left, right, interleaved;
    double seconds() const { return left.size() / static_cast<double>(kRate); }
    double loudness() const { return loudness::integrated(interleaved, 2); }
};

class AssetSounds : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_OGG);
        // No changes allowed: the chunks come back exactly in this format.
        ASSERT_EQ(Mix_OpenAudioDevice(kRate, AUDIO_F32SYS, 2, 1024, nullptr, 0), 0) << Mix_GetError();
        for (const std::string& name : listedSounds()) {
            const std::string path = kAssetDir + "/" + name;
            Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
            if (!chunk) continue;
            Decoded d;
            const auto* f = reinterpret_cast<const float*>(chunk->abuf);
            const size_t frames = chunk->alen / (2 * sizeof(float));
            d.interleaved.assign(f, f + 2 * frames);
            for (size_t i = 0; i < frames; ++i) {
                d.left.push_back(f[2 * i]);
                d.right.push_back(f[2 * i + 1]);
            }
            Mix_FreeChunk(chunk);
            decoded_[name] = std::move(d);
        }
    }
    static void TearDownTestSuite() {
        decoded_.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
    static std::map<std::string, Decoded> decoded_;
};
std::map<std::string, Decoded> AssetSounds::decoded_;

TEST_F(AssetSounds, EveryListedSoundDecodesAt44kHzWithALengthThatFitsItsUse) {
    const auto sounds = listedSounds();
    ASSERT_FALSE(sounds.empty());
    for (const std::string& name : sounds) {
        SCOPED_TRACE(name);
        const auto e = std::find_if(soundJobs().begin(), soundJobs().end(),
                                    [&](const assetgen::SoundJob& job) { return name == job.file; });
        EXPECT_TRUE(e != soundJobs().end()) << "assetgen has no job for it";
        const std::string path = kAssetDir + "/" + name;
        OggVorbis_File vf;
        ASSERT_EQ(ov_fopen(path.c_str(), &vf), 0) << "not an OGG Vorbis file";
        const vorbis_info* info = ov_info(&vf, -1);
        EXPECT_EQ(info->rate, kRate);
        EXPECT_TRUE(info->channels == 1 || info->channels == 2);
        ov_clear(&vf);
        ASSERT_TRUE(decoded_.contains(name)) << "SDL_mixer could not load it";
        if (e == soundJobs().end()) continue;
        const double seconds = decoded_[name].seconds();
        EXPECT_GE(seconds, e->minSeconds);
        EXPECT_LE(seconds, e->maxSeconds);
    }
}

// Each file leaves headroom for the mix: no peak over -3 dBFS.
TEST_F(AssetSounds, EverySoundIsAudibleAndPeaksUnderMinus3dBFS) {
    for (const std::string& name : listedSounds()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(decoded_.contains(name));
        const Decoded& d = decoded_[name];
        EXPECT_LE(loudness::peakDb(d.interleaved), -3.0);
        EXPECT_GT(d.loudness(), -30.0) << "too quiet to hear over the music";
    }
}

// A sound that sits off zero jumps when it starts and stops (a click at each end under the music) and wastes
// headroom. -66 dBFS is far under anything audible; a one-sided low thump with no high pass lands near -57.
TEST_F(AssetSounds, NoSoundCarriesADcOffset) {
    for (const std::string& name : listedSounds()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(decoded_.contains(name));
        for (const auto* ch : {&decoded_[name].left, &decoded_[name].right}) {
            double sum = 0;
            for (float v : *ch)
                sum += v;
            EXPECT_LE(std::abs(sum / ch->size()), 0.0005);
        }
    }
}

// As the game plays them (effects at full volume, the music at its volume), every effect sits 3 to 6 dB
// above the music by loudness: clear over it, not blaring.
TEST_F(AssetSounds, EveryEffectSits3To6dBAboveTheMusic) {
    ASSERT_TRUE(decoded_.contains(kMusic));
    const double music = decoded_[kMusic].loudness() + loudness::toDb(loudness::kMusicVolume);
    std::printf("%-28s %8s %8s %8s\n", "sound", "peak", "LUFS", "heard");
    for (const std::string& name : listedSounds()) {
        ASSERT_TRUE(decoded_.contains(name));
        const Decoded& d = decoded_[name];
        const bool isMusic = name == kMusic;
        const double heard = isMusic ? music : d.loudness();
        std::printf("%-28s %8.2f %8.2f %8.2f\n", name.c_str(), loudness::peakDb(d.interleaved), d.loudness(),
                    heard);
        if (isMusic) continue;
        SCOPED_TRACE(name);
        EXPECT_GE(heard - music, 3.0);
        EXPECT_LE(heard - music, 6.0);
    }
}

// Played in a loop the last frame is followed by the first: that step must be no bigger than the steps inside
// the music, and the music must not fade out at its end (the loop would dip).
TEST_F(AssetSounds, MusicLoopsWithoutAClickOrADip) {
    ASSERT_TRUE(decoded_.contains(kMusic));
    const Decoded& d = decoded_[kMusic];
    for (const auto* ch : {&d.left, &d.right}) {
        const std::vector<float>& x = *ch;
        std::vector<float> steps;
        steps.reserve(x.size());
        for (size_t i = 1; i < x.size(); ++i)
            steps.push_back(std::abs(x[i] - x[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        const float typicalLargeStep = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(x.front() - x.back()), typicalLargeStep);
        auto rms = [&](size_t from, size_t count) {
            double e = 0;
            for (size_t i = from; i < from + count; ++i)
                e += x[i] * x[i];
            return std::sqrt(e / count);
        };
        const size_t half = kRate / 2;
        const double whole = rms(0, x.size());
        EXPECT_GT(rms(0, half), 0.3 * whole) << "the loop starts in silence";
        EXPECT_GT(rms(x.size() - half, half), 0.3 * whole) << "the loop fades out";
    }
}

TEST_F(AssetSounds, MusicLoadsAsAStream) {
    // The game streams the music rather than decoding it whole.
    Mix_Music* music = Mix_LoadMUS((kAssetDir + "/" + kMusic).c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    EXPECT_EQ(Mix_GetMusicType(music), MUS_OGG);
    Mix_FreeMusic(music);
}

}  // namespace
