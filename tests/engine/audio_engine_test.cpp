/*
 * Checks music, effects, volumes and the call journal with no device, with SDL's dummy driver and
 * with its disk driver, and then how screens wait for asset packages. The fixture writes small
 * sound files into a temporary folder and points the asset path there; a test then picks its mode
 * with start or startRecording before it plays anything. Results are read from the engine's own
 * queries, from log counts, from the journal or from the samples the disk driver wrote. The audio
 * engine, file utils and asset packages are shared instances, so the fixture ends the audio around
 * each test and tests that use packages reset them.
 */
#include "engine/audio_engine.h"
#include "engine/asset_packages.h"
#include "engine/audio_limiter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "engine/file_utils.h"
#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using engine::AudioEngine;

namespace {

// A mono 16-bit WAV of a square wave: SDL_mixer decodes it without any codec library.
void writeTone(const fs::path& path, double seconds) {
    const uint32_t rate = 44100;
    // One frame is one 2-byte sample: 0.5 s gives 22050 frames and 0.05 s gives 2205.
    const uint32_t frames = static_cast<uint32_t>(rate * seconds);
    std::ofstream out(path, std::ios::binary);
    // Both helpers write the bytes in the machine's own order. WAV fields are little-endian, so
    // this relies on a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of header plus the samples, so 36 +
    // 4410 = 4446 for the 0.05 s tone.
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second, then bytes per frame, then bits per sample; they have to agree with mono
    // 16-bit.
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    // The sign changes every 50 frames, so a period is 100 frames and the tone 441 Hz. No sample
    // is 0, which lets the recording test tell sound from silence by counting non-zero bytes.
    for (uint32_t i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>((i / 50) % 2 ? 12000 : -12000));
}

// Headless means init is told not to open a device; DummyDevice opens SDL's driver that accepts
// sound and plays it nowhere.
enum class Mode { Headless, DummyDevice };

class AudioEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writeTone(dir_ / "tone.wav", 0.5);
        writeTone(dir_ / "short.wav", 0.05);
        // This file exists but holds no sound, so it tests a decoding failure and not a missing
        // file.
        std::ofstream(dir_ / "garbage.ogg") << "this is not a sound";
        files_ = engine::FileUtils::getInstance();
        oldAssets_ = files_->getAssetPath();
        files_->setAssetPath(dir_.string());
        audio_ = AudioEngine::getInstance();
        // Ends whatever an earlier test left in the shared engine. The logs are cleared after
        // that, so the counts in a test start from 0.
        audio_->end();
        engine::clearLogs();
    }
    // The audio ends while the temporary folder is still there, since members are destroyed after
    // TearDown. The driver variables belong to the whole process and would otherwise decide which
    // device a later test opens.
    void TearDown() override {
        audio_->end();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        files_->setAssetPath(oldAssets_);
    }

    void start(Mode mode) {
        if (mode == Mode::Headless) {
            // Without a device init returns false, and that is the expected result here, not a
            // failure.
            EXPECT_FALSE(audio_->init(false));
            return;
        }
        // SDL reads the driver name when audio is opened, so it has to be set before init.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(audio_->init(true));
        EXPECT_TRUE(audio_->hasDevice());
        EXPECT_EQ(engine::countLog("cannot decode OGG"), 0);
    }

    // The device is SDL's disk driver, writing what it gets to a file.
    fs::path startRecording() {
        // The recording goes into the temporary folder and disappears with it. Both variables must
        // be set before init, which opens the file; the caller has to end the audio before it
        // reads the whole recording.
        fs::path raw = dir_ / "out.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
        EXPECT_TRUE(audio_->init(true));
        return raw;
    }

    testing_support::TempDir temp_{"audio-test"};
    // Initialised from temp_, so it has to stay declared after it.
    fs::path dir_ = temp_.path();
    engine::FileUtils* files_ = nullptr;
    std::string oldAssets_;
    AudioEngine* audio_ = nullptr;
};

// Tests of this class run once per mode, so they may expect only what holds both with and without
// a device.
class AudioEngineModeTest : public AudioEngineTest, public ::testing::WithParamInterface<Mode> {};

// A call and the state expected right after it.
struct MusicStep {
    const char* call;
    bool playing;
    bool paused;
};

TEST_P(AudioEngineModeTest, MusicPlaysPausesAndResumesTheSameWithOrWithoutADevice) {
    start(GetParam());
    // The rows build on each other: a row starts from the state left by the rows above it, so
    // their order matters and a new one changes what follows.
    const MusicStep steps[] =
        {
            {"pause", false, false},  // nothing to pause
            {"resume", false, false}, {"play", true, false},
            {"pause", false, true},  // paused music is not playing
            {"pause", false, true},   {"resume", true, false},
            {"resume", true, false},  {"pause", false, true},
            {"play", true, false},                               // a new start is not paused
            {"stop", false, false},   {"resume", false, false},  // a stopped track does not resume
            {"play", true, false},
        };
    EXPECT_FALSE(audio_->isMusicPlaying());
    for (const MusicStep& s : steps) {
        // Made a std::string so that == compares the text and not the pointers.
        std::string call = s.call;
        if (call == "play") audio_->playMusic("tone.wav", true);
        if (call == "pause") audio_->pauseMusic();
        if (call == "resume") audio_->resumeMusic();
        if (call == "stop") audio_->stopMusic();
        EXPECT_EQ(audio_->isMusicPlaying(), s.playing) << "after " << call;
        EXPECT_EQ(audio_->isMusicPaused(), s.paused) << "after " << call;
    }
    EXPECT_EQ(audio_->getCurrentMusic(), "tone.wav");
}

TEST_P(AudioEngineModeTest, AMissingFileIsLoggedOnceAndNothingPlays) {
    start(GetParam());
    // A track is playing first, so the check after the missing one shows that the old track was
    // stopped and not left running.
    audio_->playMusic("tone.wav", true);
    audio_->preloadMusic("missing_bgm.ogg");
    audio_->playMusic("missing_bgm.ogg", true);
    EXPECT_FALSE(audio_->isMusicPlaying());  // silence, not the previous track
    audio_->resumeMusic();
    EXPECT_FALSE(audio_->isMusicPlaying());
    EXPECT_EQ(audio_->playEffect("missing_se.ogg"), 0u);
    EXPECT_EQ(audio_->playEffect("missing_se.ogg"), 0u);
    // The track was asked for twice, by preload and by play, and the effect twice by play, yet one
    // message is expected for each name.
    EXPECT_EQ(engine::countLog("missing_bgm.ogg"), 1);
    EXPECT_EQ(engine::countLog("missing_se.ogg"), 1);
    // Still recorded: the driver sees what the game asked for.
    EXPECT_EQ(audio_->takeJournal().size(), 6u);

    unsigned int a = audio_->playEffect("tone.wav");
    unsigned int b = audio_->playEffect("short.wav", true);
    // 0 is the id of an effect that did not start, so a real id must differ from it, and two
    // sounding effects need different ids for stopEffect to tell them apart.
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
}

// The web page's title asks for its music before the music's package is in: the track starts when the
// package arrives, unless the game stopped it or asked for another one meanwhile.
TEST_P(AudioEngineModeTest, MusicAskedForBeforeItsFileCameStartsWhenItsPackageArrives) {
    start(GetParam());
    engine::AssetPackages* packages = engine::AssetPackages::getInstance();
    // The packages are shared by the whole process, so the test starts and ends with none
    // expected.
    packages->reset();
    struct Case {
        const char* name;
        const char* between;    // what the game does before the file comes
        const char* playsThen;  // the track playing once it has come, or ""
    };
    // The cases use different names because a copied file stays in the folder: a second case with
    // the same name would find its track at once.
    const Case cases[] = {
        {"late_a.wav", "", "late_a.wav"}, {"late_b.wav", "stop", ""}, {"late_c.wav", "other", "tone.wav"}};
    for (const Case& c : cases) {
        const std::string between = c.between;
        // Expected before the music is asked for, so that the absent file counts as still on its
        // way.
        packages->expect("music");
        audio_->playMusic(c.name, true);
        EXPECT_FALSE(audio_->isMusicPlaying()) << c.name;
        // A look that finds nothing must keep the request, or late_a would not start when its
        // package does come.
        audio_->filesArrived();  // not there yet: nothing
        EXPECT_FALSE(audio_->isMusicPlaying()) << c.name;
        if (between == "stop") audio_->stopMusic();
        if (between == "other") audio_->playMusic("tone.wav", true);
        // The file is in place before arrived is called, because that call is what makes the
        // engine look for it again.
        fs::copy_file(dir_ / "tone.wav", dir_ / c.name);
        packages->arrived("music");
        const std::string plays = c.playsThen;
        EXPECT_EQ(audio_->isMusicPlaying(), !plays.empty()) << c.name;
        if (!plays.empty()) {
            EXPECT_EQ(audio_->getCurrentMusic(), plays) << c.name;
        }
        // The next case expects silence right after its playMusic, so the track of this one is
        // stopped.
        audio_->stopMusic();
    }
    packages->reset();
}

// The page's boot preloads every sound while most packages are still on their way: those are not
// missing, and only a file that never came is logged, once the last package is in.
TEST_P(AudioEngineModeTest, SoundsPreloadedBeforeTheirPackagesAreLoggedOnlyIfTheyNeverCome) {
    start(GetParam());
    engine::AssetPackages* packages = engine::AssetPackages::getInstance();
    packages->reset();
    packages->expect("music");
    packages->expect("play");
    for (const char* name : {"early_bgm.wav", "never_bgm.ogg"})
        audio_->preloadMusic(name);
    for (const char* name : {"early_se.wav", "later_se.wav", "never_se.ogg"})
        audio_->preloadEffect(name);
    // Asked for by preload and by play, and still expected in the log just once.
    audio_->playMusic("never_bgm.ogg", true);
    fs::copy_file(dir_ / "tone.wav", dir_ / "early_bgm.wav");
    fs::copy_file(dir_ / "short.wav", dir_ / "early_se.wav");
    packages->arrived("music");
    // Copied after the first package arrived, so that arrival could not find it; the second one
    // has to look again.
    fs::copy_file(dir_ / "short.wav", dir_ / "later_se.wav");
    // One package is still out, so even the two names that will not come must not be reported yet.
    EXPECT_EQ(engine::countLog("no sound file"), 0);
    packages->arrived("play");
    for (const char* name : {"early_bgm.wav", "early_se.wav", "later_se.wav"})
        EXPECT_EQ(engine::countLog(name), 0) << name;
    EXPECT_EQ(engine::countLog("no sound file \"never_bgm.ogg\""), 1);
    EXPECT_EQ(engine::countLog("no sound file \"never_se.ogg\""), 1);
    // The early preload found no file, and that must not stop the effect from playing now.
    EXPECT_NE(audio_->playEffect("later_se.wav"), 0u);
    // Nothing expected any more: a missing file is reported at once, as on the desktop.
    audio_->preloadEffect("gone_se.ogg");
    EXPECT_EQ(engine::countLog("gone_se.ogg"), 1);
    packages->reset();
}

INSTANTIATE_TEST_SUITE_P(AudioModes, AudioEngineModeTest,
                         ::testing::Values(Mode::Headless, Mode::DummyDevice),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             // GoogleTest puts this into the test's name, where it allows only
                             // letters, digits and underscores; the names also make clear which
                             // mode failed.
                             return std::string(info.param == Mode::Headless ? "Headless" : "DummyDevice");
                         });

TEST_F(AudioEngineTest, AFileThatDoesNotDecodeDoesNotPlayOnADevice) {
    start(Mode::DummyDevice);
    audio_->playMusic("garbage.ogg", false);
    EXPECT_FALSE(audio_->isMusicPlaying());
    EXPECT_EQ(audio_->playEffect("garbage.ogg"), 0u);
    // One message for the music and one for the effect: both attempts are reported, though the
    // file is the same.
    EXPECT_EQ(engine::countLog("garbage.ogg"), 2);
}

TEST_F(AudioEngineTest, ATrackWithoutLoopStopsPlayingAtItsEnd) {
    start(Mode::DummyDevice);
    audio_->playMusic("short.wav", false);
    EXPECT_TRUE(audio_->isMusicPlaying());
    // The track lasts 0.05 s, so the loop normally ends long before this; the deadline only keeps
    // a track that does not stop from hanging the test.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (audio_->isMusicPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(audio_->isMusicPlaying());
    // A track that ran out is neither playing nor paused, so there is nothing left to resume.
    EXPECT_FALSE(audio_->isMusicPaused());

    // A looping one goes on.
    audio_->playMusic("short.wav", true);
    // Four times the length of the track: without the loop it would have ended by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(audio_->isMusicPlaying());
}

TEST_F(AudioEngineTest, WithoutASoundDeviceItGoesOnSilentlyAndSaysSoOnce) {
    // SDL knows no driver of this name, so opening the device fails on any machine, with or
    // without a sound card.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    EXPECT_FALSE(audio_->init(true));
    EXPECT_FALSE(audio_->hasDevice());
    EXPECT_EQ(engine::countLog("no sound device"), 1);
    audio_->preloadEffect("tone.wav");
    audio_->playMusic("tone.wav", true);
    // The engine keeps the state of the music itself when there is no device, so the game sees the
    // same answers as with one.
    EXPECT_TRUE(audio_->isMusicPlaying());
    EXPECT_NE(audio_->playEffect("tone.wav"), 0u);
    audio_->pauseMusic();
    EXPECT_FALSE(audio_->isMusicPlaying());
    // Counted again after several calls, since none of them may repeat the message from init.
    EXPECT_EQ(engine::countLog("no sound device"), 1);
    EXPECT_EQ(audio_->takeJournal(),
              (std::vector<std::string>{"preloadEffect(\"tone.wav\")", "playMusic(\"tone.wav\", loop=1)",
                                        "playEffect(\"tone.wav\", loop=0)", "pauseMusic()"}));
}

TEST_F(AudioEngineTest, OpeningTheDeviceLaterKeepsWhatWasPlaying) {
    start(Mode::Headless);
    audio_->setMusicVolume(0.25f);
    audio_->playMusic("tone.wav", true);
    audio_->pauseMusic();
    // A second init without an end in between: the track, its pause and the volume have to carry
    // over to the new device.
    start(Mode::DummyDevice);
    EXPECT_TRUE(audio_->isMusicPaused());
    EXPECT_EQ(audio_->getMusicVolume(), 0.25f);
    // Resuming shows that the paused track was really taken over by the device and not just its
    // flag.
    audio_->resumeMusic();
    EXPECT_TRUE(audio_->isMusicPlaying());
}

TEST_F(AudioEngineTest, JournalWritesEachCallAsTheDriverShowsIt) {
    start(Mode::Headless);
    audio_->preloadMusic("tone.wav");
    audio_->preloadEffect("short.wav");
    audio_->playMusic("tone.wav", true);
    // Expected in the journal as 0.7, the short form, and not with the further digits of the
    // nearest float.
    audio_->setMusicVolume(0.7f);
    audio_->pauseMusic();
    audio_->resumeMusic();
    // The id is known only at run time, so the expected stopEffect entry is built from it.
    unsigned int id = audio_->playEffect("short.wav");
    audio_->stopEffect(id);
    audio_->setEffectsVolume(0.5f);
    audio_->pauseAllEffects();
    audio_->resumeAllEffects();
    audio_->stopAllEffects();
    audio_->isMusicPlaying();  // a query: not recorded
    // The name has quotes and a backslash, which the journal must escape to stay readable as a
    // call. No such file exists, but the call is recorded all the same.
    audio_->playEffect("say \"hi\"\\.ogg", false);
    audio_->unloadEffect("short.wav");
    audio_->stopMusic();
    const std::vector<std::string> expected = {
        "preloadMusic(\"tone.wav\")",
        "preloadEffect(\"short.wav\")",
        "playMusic(\"tone.wav\", loop=1)",
        "setMusicVolume(0.7)",
        "pauseMusic()",
        "resumeMusic()",
        "playEffect(\"short.wav\", loop=0)",
        "stopEffect(" + std::to_string(id) + ")",
        "setEffectsVolume(0.5)",
        "pauseAllEffects()",
        "resumeAllEffects()",
        "stopAllEffects()",
        R"(playEffect("say \"hi\"\\.ogg", loop=0))",
        "unloadEffect(\"short.wav\")",
        "stopMusic()",
    };
    EXPECT_EQ(audio_->takeJournal(), expected);
    // Taking the journal empties it, so a second take without calls in between gives nothing.
    EXPECT_TRUE(audio_->takeJournal().empty());
}

TEST_F(AudioEngineTest, JournalIsBounded) {
    start(Mode::Headless);
    // Goes past the limit more than once, so that dropping old entries is tested beyond the first
    // time.
    for (size_t i = 0; i < AudioEngine::kJournalLimit * 2 + 3; ++i)
        audio_->pauseAllEffects();
    audio_->resumeAllEffects();
    std::vector<std::string> journal = audio_->takeJournal();
    EXPECT_LE(journal.size(), AudioEngine::kJournalLimit);
    // Old entries may go in blocks, but at least half the limit has to be left, and the newest
    // call must be among them.
    EXPECT_GE(journal.size(), AudioEngine::kJournalLimit / 2);
    EXPECT_EQ(journal.back(), "resumeAllEffects()");
}

TEST_F(AudioEngineTest, VolumesAreClampedToTheUnitRange) {
    start(Mode::DummyDevice);
    // NaN compares false with everything, so a plain clamp would let it through; it has to come
    // out as 0. The other results are exact in a float, so EXPECT_EQ is enough.
    const std::pair<float, float> cases[] = {
        {0.5f, 0.5f},  {0.0f, 0.0f}, {1.0f, 1.0f},
        {-1.0f, 0.0f}, {2.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (auto [in, out] : cases) {
        audio_->setMusicVolume(in);
        audio_->setEffectsVolume(in);
        EXPECT_EQ(audio_->getMusicVolume(), out) << in;
        EXPECT_EQ(audio_->getEffectsVolume(), out) << in;
    }
}

// The disk driver writes the mixed samples to a file: proof that the music reaches the device, and that a
// paused track is silent.
TEST_F(AudioEngineTest, TheDeviceGetsTheMusicAndSilenceWhilePaused) {
    const fs::path raw = startRecording();
    audio_->playMusic("tone.wav", true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    audio_->pauseMusic();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // what was mixed before the pause drains
    // The size of the file now marks the border: bytes before it may hold music, and those after
    // it were written during the pause.
    uintmax_t pausedFrom = fs::file_size(raw);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    audio_->end();  // closes the file

    std::ifstream in(raw, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Something must have been written during the pause, or the silence check below would pass on
    // an empty range.
    ASSERT_GT(bytes.size(), pausedFrom);
    // Counts the non-zero bytes in a range. A silent float sample is four zero bytes, so silence
    // counts exactly 0.
    auto loud = [&](size_t from, size_t to) {
        size_t n = 0;
        for (size_t i = from; i < to; ++i)
            n += bytes[i] != 0;
        return n;
    };
    // A quarter is a loose bound on purpose: sound has zero bytes too, and the range also holds
    // the drained part after the pause.
    EXPECT_GT(loud(0, pausedFrom), pausedFrom / 4);
    EXPECT_EQ(loud(pausedFrom, bytes.size()), 0u);
}

// Six loud tones at once sum to twice full scale: the device gets them in float, turned down under the
// limiter's ceiling, neither clipped nor left quiet.
TEST_F(AudioEngineTest, StackedSoundsReachTheDeviceLimitedNotClipped) {
    const fs::path raw = startRecording();
    // The looped music and five effects make the six tones. At 12000 of 32768 each is about 0.37
    // of full scale, so together they reach about 2.2.
    audio_->playMusic("tone.wav", true);
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(audio_->playEffect("tone.wav"), 0u);
    // The effects last 0.5 s, so all six are still sounding when the audio ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    audio_->end();

    std::ifstream in(raw, std::ios::binary);
    // The file has no header: it is read as 4-byte floats from its first byte, which holds only
    // while the device is opened in float.
    std::vector<float> samples(fs::file_size(raw) / sizeof(float));
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
    float peak = 0;
    for (float v : samples)
        peak = std::max(peak, std::abs(v));
    // The limiter's own default settings, so the bounds below follow when they change.
    const engine::SoftLimiter::Settings limits;
    // Above the ceiling the limiter would have let the sum through; at or below the threshold the
    // tones would have been turned down too far.
    EXPECT_LE(peak, limits.ceiling);
    EXPECT_GT(peak, limits.threshold);
}

}  // namespace

// Screens gated on a package wait (and say so) until it arrives; with nothing expected, as on the desktop,
// every screen is ready.
TEST(AssetPackagesTest, AGatedScreenWaitsForEveryGroupItNeeds) {
    engine::AssetPackages* p = engine::AssetPackages::getInstance();
    p->reset();
    // Two gates on one screen add up: it needs both packages and not just the last one named.
    p->gate(50, "play");
    p->gate(50, "zoom");
    // A gate alone holds nothing back; a screen waits only for a package that is expected and has
    // not arrived.
    EXPECT_TRUE(p->readyFor(50));
    EXPECT_TRUE(p->readyFor(10));  // no gate at all
    p->expect("play");
    p->expect("zoom");
    EXPECT_TRUE(p->readyFor(10));
    EXPECT_FALSE(p->readyFor(50));
    EXPECT_TRUE(p->isWaiting());
    p->arrived("play");
    EXPECT_FALSE(p->readyFor(50));  // the zoom copies still on the way
    p->arrived("zoom");
    EXPECT_TRUE(p->readyFor(50));
    EXPECT_FALSE(p->isWaiting());
    p->arrived("zoom");  // twice, or never expected: nothing changes
    EXPECT_TRUE(p->readyFor(50));
    // Leaves no gates or expected packages behind for other tests in the same process.
    p->reset();
}
