// The application object itself (not a stand-in): the background and foreground calls and Space.
#include <algorithm>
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

}  // namespace
}  // namespace game_testing
