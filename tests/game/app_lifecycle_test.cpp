// The application object itself (not a stand-in): the background and foreground calls and Space.
#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "engine/application.h"
#include "engine/audio_engine.h"
#include "engine/file_utils.h"
#include "engine/texture.h"
#include "game_run_fixture.h"

namespace game_testing {
namespace {

using data::State;

class AppLifecycleTest : public GameRunFixture {
  protected:
    std::vector<std::string> audioCalls() { return engine::AudioEngine::getInstance()->takeJournal(); }
    static bool has(const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

TEST_F(AppLifecycleTest, TheBackgroundStopsTheRunAndTheMusicAndTheForegroundResumesBoth) {
    ASSERT_NO_FATAL_FAILURE(startPlay());
    step(5);
    audioCalls();
    GameApp& app = runtime().game();
    const float before = ball()->getPositionY();

    app.applicationDidEnterBackground();
    EXPECT_TRUE(has(audioCalls(), "pauseMusic()"));
    EXPECT_FALSE(engine::AudioEngine::getInstance()->isMusicPlaying());
    EXPECT_FALSE(director()->isAnimating());
    const uint64_t frames = director()->getTotalFrames();
    step(120);  // frames the platform might still deliver change nothing
    EXPECT_EQ(director()->getTotalFrames(), frames);
    EXPECT_FLOAT_EQ(ball()->getPositionY(), before);
    EXPECT_EQ(state(), State::FLOW_GAME_PLAY);

    app.applicationWillEnterForeground();
    const std::vector<std::string> calls = audioCalls();
    EXPECT_TRUE(has(calls, "resumeMusic()"));
    EXPECT_TRUE(has(calls, "resumeAllEffects()"));
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isMusicPlaying());
    step(2);
    EXPECT_NE(ball()->getPositionY(), before);
}

// A window asks before the portal button leaves. Staying leaves the title as it was: the same screen and
// state, its buttons answering (the portal asks again, the start button starts a run).
TEST_F(AppLifecycleTest, StayingAtThePortalsQuestionKeepsTheTitleAsItWas) {
    ASSERT_TRUE(stepUntilState(State::FLOW_TITLE_START));
    step(40);
    int asked = 0;
    runtime().host().setLeaveChooser([&] {
        ++asked;
        return false;
    });
    hostCalls();
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        tap(320, 568 - 460);  // the portal button
        step(25);
        EXPECT_EQ(asked, press);
        EXPECT_EQ(hostCalls(), std::vector<std::string>{"returnKorvell()"});
        EXPECT_FALSE(director()->isEnded());
        EXPECT_EQ(state(), State::FLOW_TITLE_START);
        EXPECT_EQ(sceneName(), "TitleScene");
    }
    tap(320, 448);
    EXPECT_TRUE(stepUntilState(State::FLOW_GAME_START));
}

TEST_F(AppLifecycleTest, SpaceShootsLikeATapAndOtherKeysDoNothing) {
    ASSERT_NO_FATAL_FAILURE(startPlay());
    step(5);
    GameApp& app = runtime().game();
    app.onKeyDown(engine::Key::Return);
    app.onKeyDown(engine::Key::Escape);
    step();
    EXPECT_FALSE(player()->isShooting());
    app.onKeyDown(engine::Key::Space);
    step();
    EXPECT_TRUE(player()->isShooting());
    EXPECT_EQ(director()->getTouchDispatcher()->activeTouchCount(), 0u);  // its touch ended too
}

// The images decoded ahead at launch are exactly those the logo and the title show first: one missing from
// the list would make the title wait for its decode, one too many would decode for nothing.
TEST_F(AppLifecycleTest, TheImagesDecodedAheadAreWhatTheLogoAndTheTitleShow) {
    std::set<std::string> shown;
    auto drawAndNote = [&] {
        host().draw();
        engine::TextureCache* cache = engine::TextureCache::getInstance();
        for (const std::string& key : cache->getKeys()) {
            const engine::Texture* t = cache->getTextureForKey(key);
            if (t && !t->isPending() && cache->getLoader() && !t->isPlaceholder()) shown.insert(key);
        }
    };
    for (int screen : {State::FLOW_LOGO_START, State::FLOW_TITLE_START}) {
        ASSERT_TRUE(stepUntilState(screen));
        for (int i = 0; i < 60 && director()->isInTransition(); ++i)
            step();
        drawAndNote();
    }
    // Images made in code (text) are not files.
    std::set<std::string> files;
    for (const std::string& key : shown)
        if (engine::FileUtils::getInstance()->isFileExist(
                engine::FileUtils::getInstance()->fullPathForFilename(key)))
            files.insert(key);
    const std::vector<std::string>& boot = GameApp::bootImages();
    EXPECT_EQ(files, std::set<std::string>(boot.begin(), boot.end()));
    EXPECT_EQ(boot.front(), "logo_1136.jpg") << "the first one needed";
}

// The images made ready on the title for a run are those its count-down and its shots show: one missing
// would be decoded and uploaded in a frame of the run, one too many would take memory for nothing.
TEST_F(AppLifecycleTest, TheImagesPreparedForARunAreWhatItsCountDownAndPlayShow) {
    std::set<std::string> shown;
    std::map<std::string, uint64_t> drawnIn;  // the frame each texture was last drawn in
    // The files whose textures a drawn frame drew (their last-drawn frame moved).
    auto note = [&](std::set<std::string>& into) {
        host().draw();
        engine::TextureCache* cache = engine::TextureCache::getInstance();
        for (const std::string& key : cache->getKeys()) {
            const engine::Texture* t = cache->getTextureForKey(key);
            if (!t || t->isPlaceholder()) continue;
            auto [at, fresh] = drawnIn.try_emplace(key, t->getLastDrawn());
            if ((fresh || at->second != t->getLastDrawn()) && t->getLastDrawn() != 0 &&
                engine::FileUtils::getInstance()->isFileExist(
                    engine::FileUtils::getInstance()->fullPathForFilename(key)))
                into.insert(key);
            at->second = t->getLastDrawn();
        }
    };
    ASSERT_TRUE(stepUntilState(State::FLOW_TITLE_START));
    step(40);
    std::set<std::string> title;
    note(title);
    tap(320, 448);
    // The title shows until the fade's middle: from the run's own frames on.
    for (int i = 0; i < 400 && state() != State::FLOW_GAME_PLAY; ++i) {
        step();
        note(state() < State::FLOW_GAME_START || director()->isInTransition() ? title : shown);
    }
    ASSERT_EQ(state(), State::FLOW_GAME_PLAY);
    for (int shot = 0; shot < 12; ++shot) {
        shootHit();
        for (int i = 0; i < 150; ++i) {
            step();
            note(shown);
        }
    }
    shootMiss();
    for (int i = 0; i < 400 && state() == State::FLOW_GAME_PLAY; ++i) {
        step();
        note(shown);
    }
    ASSERT_NE(state(), State::FLOW_GAME_PLAY) << "the miss ends the run";
    const std::vector<std::string>& run = GameApp::runImages();
    const std::set<std::string> listed(run.begin(), run.end());
    std::vector<std::string> missing, extra;
    std::set_difference(shown.begin(), shown.end(), listed.begin(), listed.end(),
                        std::back_inserter(missing));
    std::set_difference(listed.begin(), listed.end(), shown.begin(), shown.end(), std::back_inserter(extra));
    EXPECT_EQ(missing, std::vector<std::string>{}) << "shown by a run: add them to GameApp::runImages";
    EXPECT_EQ(extra, std::vector<std::string>{}) << "not shown by a run: take them out of GameApp::runImages";
    EXPECT_EQ(listed.size(), run.size()) << "a file listed twice";
}

}  // namespace
}  // namespace game_testing
