// A finger still down when the screen changes is cancelled with the change: the button under it does not
// stay pressed in when its screen comes back.
#include "result_fixture.h"
#include "widget/button.h"

namespace game_testing {
namespace {

using data::GameTag;
using data::ResultTag;
using data::State;

class HeldFingerTest : public RunFixture {};

TEST_F(HeldFingerTest, AResultButtonHeldWhileTheGoalsOpenIsAtRestWhenTheyClose) {
    toTitle();
    ASSERT_NO_FATAL_FAILURE(playRun(0));
    settleResult();
    auto* retry = dynamic_cast<TrembleButton*>(
        node({GameTag::GAME_CLASS_SCENE_RESULT, ResultTag::RESULT_CLASS_BUTTON_RETRY}));
    ASSERT_NE(retry, nullptr);
    tap(kResultGoal.x, kResultGoal.y);
    step(5);
    touch(engine::TouchPhase::Began, kRetry.x, kRetry.y, 1);  // on retry while the goal button trembles
    step();
    EXPECT_FLOAT_EQ(retry->getButtonImage()->getScaleX(), 1.1f);
    ASSERT_TRUE(stepUntilState(State::FLOW_GOAL_START, 600));
    step(40);                                                 // past the fade
    touch(engine::TouchPhase::Ended, kRetry.x, kRetry.y, 1);  // lifted over the goal scene
    press(kGoalClose);
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_RESULT, 120));
    step();
    EXPECT_FLOAT_EQ(retry->getButtonImage()->getScaleX(), 1.0f);
    EXPECT_FALSE(retry->isExecutePending());
    step(30);
    EXPECT_EQ(state(), State::FLOW_GAME_RESULT);  // the lift over the goals pressed nothing
}

}  // namespace
}  // namespace game_testing
