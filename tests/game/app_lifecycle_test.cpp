// The application object itself (not a stand-in): the background and foreground calls and Space.
#include <algorithm>

#include "engine/application.h"
#include "engine/audio_engine.h"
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

}  // namespace
}  // namespace game_testing
