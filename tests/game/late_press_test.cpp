// A button's press runs 0.3 s after its release, when the tremble ends. By then the run may have ended, a
// banner may have started or another button may have changed the scene: such a late press must do nothing.
#include <functional>

#include "engine/audio_engine.h"
#include "game/game_tags.h"
#include "result_fixture.h"
#include "widget/button.h"

namespace game_testing {
namespace {

using data::GameTag;
using data::GoalTag;
using data::State;

constexpr engine::Vec2 kPause{560, 1056};
constexpr engine::Vec2 kContinue{320, 318};

class LatePressTest : public RunFixture {
  protected:
    engine::Node* menu() { return node({GameTag::GAME_CLASS_CONTENT_MENU_BACK}); }
    // Steps `frames` frames (or until the state is `until`) and checks after each that the pause menu
    // shows exactly while paused.
    void stepWatchingTheMenu(int frames, int until = -1) {
        for (int i = 0; i < frames && state() != until; ++i) {
            step();
            ASSERT_EQ(menu() && menu()->isVisible(), state() == State::FLOW_GAME_PAUSE) << "frame " << i;
        }
    }
    // Frames from now until `s`, stepping.
    int framesUntil(int s, int max = 900) {
        int n = 0;
        for (; state() != s && n < max; ++n)
            step();
        return n;
    }
    int dropped() { return logCount("TrembleButton: press of tag"); }
    int fails() {
        int n = 0;
        for (const std::string& call : engine::AudioEngine::getInstance()->takeJournal())
            n += call == "playEffect(\"sound_fail.ogg\", loop=0)";
        return n;
    }
    // A sure miss tapped now; the frame of the tap is stepped.
    void tapMiss() {
        engine::Node* ball =
            node({GameTag::GAME_CLASS_UI_POWER_GAUGE, GameTag::GAME_CLASS_UI_GAUGE_BALL_CONTENT});
        engine::Node* band =
            node({GameTag::GAME_CLASS_UI_POWER_GAUGE, GameTag::GAME_CLASS_UI_GAUGE_ENABLE_AREA});
        ball->setPositionY(band->getPositionY() > 0 ? -313.0f : 313.0f);
        tap(320, 300);
        step();
    }
};

TEST_F(LatePressTest, TheReportedReplayReachesTheResultAndItsRetryStartsANewRun) {
    // Frame for frame the replay that froze the game: a miss, a pause released late in the miss, a continue
    // released late in the finish banner.
    step(300);
    tap(320, 448);
    step(221);
    ASSERT_EQ(state(), State::FLOW_GAME_PLAY);
    tapMiss();
    step(43);
    tap(kPause.x, kPause.y);
    ASSERT_NO_FATAL_FAILURE(stepWatchingTheMenu(91));
    tap(kContinue.x, kContinue.y);
    ASSERT_NO_FATAL_FAILURE(stepWatchingTheMenu(640));
    EXPECT_EQ(state(), State::FLOW_GAME_RESULT);
    EXPECT_EQ(fails(), 1);
    EXPECT_EQ(storedInt(data::DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM), 1);
    press(kRetry);
    EXPECT_TRUE(stepUntilState(State::FLOW_GAME_START, 120));
}

TEST_F(LatePressTest, APauseThatComesDueAfterTheMissOrAsTheFiveShotBannerStartsDoesNothing) {
    struct Case {
        const char* name;
        int hitsBefore;   // good shots before the timed one
        bool timedHit;    // the timed shot scores (the fifth: the banner) or misses (the run's end)
        int bannerState;  // the state the pause must not cut short
    };
    for (const Case& c : {Case{"miss", 0, false, State::FLOW_GAME_CLEAR},
                          Case{"five-shot banner", 4, true, State::FLOW_GAME_EYECATCH_NUM}}) {
        SCOPED_TRACE(c.name);
        // First learn how many frames the shot takes to reach its state, then release the pause 6 frames
        // before that: its press comes due 12 frames into the state.
        int lead = 0;
        for (int pass = 0; pass < 2; ++pass) {
            toTitle();
            tap(kTitleStart.x, kTitleStart.y);
            ASSERT_TRUE(stepUntilState(State::FLOW_GAME_PLAY, 900));
            for (int i = 0; i < c.hitsBefore; ++i)
                ASSERT_NO_FATAL_FAILURE(shoot(true));
            const int droppedBefore = dropped();
            if (c.timedHit) {
                engine::Node* ball =
                    node({GameTag::GAME_CLASS_UI_POWER_GAUGE, GameTag::GAME_CLASS_UI_GAUGE_BALL_CONTENT});
                ball->setPositionY(
                    node({GameTag::GAME_CLASS_UI_POWER_GAUGE, GameTag::GAME_CLASS_UI_GAUGE_ENABLE_AREA})
                        ->getPositionY());
                tap(320, 300);
                step();
            } else {
                tapMiss();
            }
            if (pass == 0) {
                lead = framesUntil(c.bannerState);
                ASSERT_GT(lead, 6);
            } else {
                step(lead - 6);
                ASSERT_EQ(state(), State::FLOW_GAME_PLAY);
                tap(kPause.x, kPause.y);
                ASSERT_NO_FATAL_FAILURE(stepWatchingTheMenu(30));
                EXPECT_EQ(state(), c.bannerState);
                EXPECT_EQ(dropped(), droppedBefore + 1);
            }
            // The banner or the finish plays out in full, with no menu over it.
            if (c.timedHit) {
                ASSERT_NO_FATAL_FAILURE(stepWatchingTheMenu(200, State::FLOW_GAME_PLAY));
                EXPECT_EQ(state(), State::FLOW_GAME_PLAY);
                ASSERT_NO_FATAL_FAILURE(shoot(false));
            } else {
                ASSERT_TRUE(stepUntilState(State::FLOW_GAME_RESULT, 400));
            }
            settleResult();
            press(kToTitle);
        }
    }
}

TEST_F(LatePressTest, AContinueThatComesDueAfterThePauseEndedDoesNothing) {
    toTitle();
    tap(kTitleStart.x, kTitleStart.y);
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_PLAY, 900));
    step(2);  // the pause button's lock lifts on the first update in play
    press(kPause);
    ASSERT_EQ(state(), State::FLOW_GAME_PAUSE);
    auto* cont = dynamic_cast<TrembleButton*>(
        node({GameTag::GAME_CLASS_CONTENT_MENU_BACK, GameTag::GAME_CLASS_BUTTON_MENU_CONTINUE}));
    ASSERT_NE(cont, nullptr);
    tap(kContinue.x, kContinue.y);
    step(3);
    ASSERT_TRUE(cont->isExecutePending());
    // The flow leaves the pause before the tremble ends (as the finish banner's end once did).
    lib::SingletonGameState::getInstance()->changeState(State::FLOW_GAME_RESULT);
    step(25);
    EXPECT_FALSE(cont->isExecutePending());
    EXPECT_EQ(state(), State::FLOW_GAME_RESULT);
    EXPECT_EQ(logCount("TrembleButton: press of tag 422 dropped: released in state 26, due in state 25"), 1);
}

TEST_F(LatePressTest, ARetryReleasedAsTheGoalSceneIsPushedIsDroppedAndTheResultStillAnswers) {
    toTitle();
    ASSERT_NO_FATAL_FAILURE(playRun(0));
    settleResult();
    const int played = storedInt(data::DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM);
    tap(kResultGoal.x, kResultGoal.y);
    step(2);
    tap(kRetry.x, kRetry.y);  // released while the goal press trembles
    ASSERT_TRUE(stepUntilState(State::FLOW_GOAL_START, 600));
    step(40);
    EXPECT_EQ(logCount("TrembleButton: press of tag 610 dropped"), 1);
    press(kGoalClose);
    EXPECT_EQ(state(), State::FLOW_GAME_RESULT);
    step(60);
    EXPECT_EQ(state(), State::FLOW_GAME_RESULT);
    EXPECT_EQ(sceneName(), "GameScene");
    EXPECT_EQ(storedInt(data::DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM), played);
    press(kRetry);
    EXPECT_TRUE(stepUntilState(State::FLOW_GAME_START, 300));
}

TEST_F(LatePressTest, APageButtonReleasedAsAStampStartsLeavesThePageAndTheStampAlone) {
    toTitle();
    achieve({12}, true);  // a pending stamp on page 3
    effects();
    ASSERT_NO_FATAL_FAILURE(openGoal(kTitleGoal));
    press(kGoalNext);
    ASSERT_TRUE(stepUntilState(State::FLOW_GOAL_START, 60));
    step(2);
    tap(kGoalNext.x, kGoalNext.y);  // to page 3, where the stamp waits
    step(2);
    tap(kGoalPrev.x, kGoalPrev.y);  // released on page 2 too; due as page 3 turns and its stamp starts
    ASSERT_TRUE(stepUntilState(State::FLOW_GOAL_CLEAR_ACTION, 60));
    step(30);
    EXPECT_EQ(state(), State::FLOW_GOAL_CLEAR_ACTION);
    EXPECT_EQ(storedInt(data::DataKey::DATAKEY_INT_BRIDGE_GOAL_PAGE), 3);
    EXPECT_EQ(logCount("TrembleButton: press of tag 712 dropped"), 1);
    EXPECT_TRUE(stepUntilState(State::FLOW_GOAL_START, 300));
    step(2);
    press(kGoalClose);
    EXPECT_EQ(state(), State::FLOW_TITLE_START);
}

TEST_F(LatePressTest, TheLogoReachesTheTitleWhateverItsFirstFramesTake) {
    // The first logo frame lasting a second asks for the title while the change lock is still set.
    step(1);
    step(1, 1.0f);
    step(1, 1.0f);
    EXPECT_TRUE(stepUntilState(State::FLOW_TITLE_START, 120));
    EXPECT_EQ(sceneName(), "TitleScene");
}

}  // namespace
}  // namespace game_testing
