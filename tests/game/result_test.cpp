/*
 * Checks what the result screen stores, shows, plays and sends to the host after runs played
 * through the real scenes. A test goes to the title, presets the store where it needs to, plays a
 * run, then steps on and reads nodes by tag, stored values, sounds and host calls. effects() and
 * hostCalls() hand over what has gathered since they were last called, so a call whose result is
 * dropped marks the point where counting begins. Single frames matter: the totals are stored on
 * the first frame of the result, while the goal handler acts one frame later.
 */
#include "data/build_config.h"
#include "result/result_goal.h"
#include "result/result_panel.h"
#include "result/result_review.h"
#include "result/result_scene.h"
#include "result_fixture.h"

namespace game_testing {
namespace {

using data::DataKey;
using data::GameTag;
using data::ResultTag;
using data::State;

class ResultTest : public RunFixture {
  protected:
    engine::Node* panel() { return node({GameTag::GAME_CLASS_SCENE_RESULT}); }
    // Searches the tree anew on each call and gives null when the panel has no child with that
    // tag.
    engine::Node* inPanel(int tag) { return node({GameTag::GAME_CLASS_SCENE_RESULT, tag}); }
    int shown(int textTag) {
        auto* text = dynamic_cast<BaseTextInfo*>(inPanel(textTag));
        // -1 stands for a missing text. It can't pass for a real count, as the expected ones start
        // at 0.
        return text ? text->getNumData() : -1;
    }
    bool starsRunning() {
        auto* stars = dynamic_cast<result::ResultStarEffect*>(inPanel(ResultTag::RESULT_CLASS_EFFECT_STAR));
        // False for a missing effect as well as for one at rest.
        return stars && stars->isRunningAction();
    }
};

// The three runs share one store, so each row builds on the one before: the hits 0, 3 and 3 add up
// to totals of 0, 3 and 6.
TEST_F(ResultTest, ZeroFirstIsNoRecordThreeIsAndTheSameThreeAgainIsNot) {
    toTitle();
    struct Run {
        int hits;
        bool record;
        int best, total, plays;
    } runs[] = {
        {0, false, 0, 0, 1},  // the first run after installation: 0 < 0 is no record
        {3, true, 3, 3, 2},
        {3, false, 3, 6, 3},  // equal to the best
    };
    engine::Vec2 start = kTitleStart;
    for (const Run& r : runs) {
        SCOPED_TRACE(r.hits);
        // Stops at the end of the run, before the result, so that the two journals can be emptied
        // ahead of the frame under test.
        ASSERT_NO_FATAL_FAILURE(playRun(r.hits, start, true));
        // The first run starts from the title, the later ones from the result screen they follow.
        start = kRetry;
        effects();
        hostCalls();
        ASSERT_TRUE(stepUntilState(State::FLOW_GAME_RESULT, 300));
        // Everything happens on the first frame of the result, while the panel is still above the screen.
        EXPECT_EQ(panel()->getPositionY(), kH);
        // Kept in a variable because a second call to effects() would come back empty.
        const std::vector<std::string> sounds = effects();
        if (r.record) {
            EXPECT_TRUE(has(sounds, "sound_result_newrecord"));
            EXPECT_FALSE(has(sounds, "sound_result"));
        } else {
            // The whole list is compared, so the order counts and an extra sound fails.
            EXPECT_EQ(sounds, (std::vector<std::string>{"sound_result", "sound_yeah"}));
        }
        EXPECT_EQ(starsRunning(), r.record);
        EXPECT_EQ(inPanel(ResultTag::RESULT_CLASS_LABEL_BEST_TIME)->isVisible(), r.record);
        // Sent once for each run, with or without a record: 0, 3 and 3.
        EXPECT_EQ(
            hostCallsOf("submitCount"),
            std::vector<std::string>{"submitCount(\"cvaltrim_highscore\", " + std::to_string(r.best) + ")"});
        EXPECT_EQ(shown(ResultTag::RESULT_CLASS_TEXT_CLEAR_TIME), r.hits);
        EXPECT_EQ(shown(ResultTag::RESULT_CLASS_TEXT_BEST_TIME), r.best);
        EXPECT_EQ(shown(ResultTag::RESULT_CLASS_TEXT_PLAY_NUM), r.plays);
        EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK), r.best);
        EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM), r.total);
        EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM), r.plays);

        // The drop: 1.0 s down, the shutter, a 0.3 s hop; the sounds above came at once, before it.
        auto* label =
            dynamic_cast<result::ResultBestTimeLabel*>(inPanel(ResultTag::RESULT_CLASS_LABEL_BEST_TIME));
        ASSERT_NE(label, nullptr);
        // Starting values outside the expected scales, so the first sample replaces both.
        float smallest = 10, largest = 0;
        // The same 90 frames that settleResult() takes, stepped one at a time so the label's scale
        // is sampled on each.
        for (int i = 0; i < 90; ++i) {
            step();
            smallest = std::min(smallest, label->getLabelSprite()->getScaleX());
            largest = std::max(largest, label->getLabelSprite()->getScaleX());
        }
        EXPECT_EQ(effects(), std::vector<std::string>{"sound_shutter"});
        EXPECT_FLOAT_EQ(panel()->getPositionY(), 0.0f);
        EXPECT_GT(largest, 1.2f);  // the record label bounces (whether shown or not)
        EXPECT_LT(smallest, 0.95f);
        EXPECT_EQ(hostCallsOf("submitCount").size(), 0u);  // once per result
    }
}

TEST_F(ResultTest, TotalsGrowOnceAndTheResultComesBackAsItWasFromTheGoalScene) {
    toTitle();  // presets after the boot frame, which starts a fresh store from zero
    setInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM, 10);
    setInt(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM, 4);
    setInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK, 7);
    ASSERT_NO_FATAL_FAILURE(playRun(2));
    settleResult();
    // 10 + 2 hits = 12 and 4 + 1 run = 5, while the best stays 7 because 2 doesn't beat it.
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM), 12);
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM), 5);
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK), 7);
    // This pointer is used again after both goal visits. That holds because the game scene stays
    // on the stack beneath the goal scene and is not rebuilt.
    auto* review =
        dynamic_cast<result::ResultReviewHandler*>(inPanel(ResultTag::RESULT_CLASS_HANDLER_REVIEW));
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->getPlayNum(), 5);  // the count stored for this run
    EXPECT_TRUE(review->isReviewTiming());
    EXPECT_EQ(state(), State::FLOW_GAME_RESULT);  // the handler leaves the flow alone

    engine::Node* gameLayer = layer();
    // Emptied here, so the later check sees only what the goal visits send.
    hostCalls();
    // Two visits make a repeated count stand out: if each return stored the run again, the totals
    // would end at 16 hits and 7 plays.
    for (int visit = 0; visit < 2; ++visit) {
        ASSERT_NO_FATAL_FAILURE(openGoal(kResultGoal));
        EXPECT_EQ(sceneName(), "GoalScene");
        // The goal scene is pushed over the game scene, and closing it brings the depth back to 1.
        EXPECT_EQ(director()->getSceneStackDepth(), 2u);
        press(kGoalClose);
        EXPECT_EQ(state(), State::FLOW_GAME_RESULT);
        EXPECT_EQ(director()->getSceneStackDepth(), 1u);
        EXPECT_EQ(layer(), gameLayer);  // the same game scene, not a rebuilt one
        // Gives anything that starts again on return the time to do so before the totals are read.
        step(120);
    }
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM), 12);
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM), 5);
    EXPECT_EQ(hostCallsOf("submitCount").size(), 0u);
    EXPECT_FLOAT_EQ(panel()->getPositionY(), 0.0f);
    EXPECT_EQ(shown(ResultTag::RESULT_CLASS_TEXT_CLEAR_TIME), 2);
    EXPECT_EQ(shown(ResultTag::RESULT_CLASS_TEXT_PLAY_NUM), 5);
    EXPECT_EQ(review->getPlayNum(), 5);
    // Both handlers acted once and stopped.
    EXPECT_FALSE(review->isScheduled(&result::ResultReviewHandler::updateGame));
    auto* goals =
        dynamic_cast<result::ResultGoalUpdateHandler*>(inPanel(ResultTag::RESULT_CLASS_HANDLER_GOAL_UPDATE));
    ASSERT_NE(goals, nullptr);
    EXPECT_FALSE(goals->isScheduled(&result::ResultGoalUpdateHandler::updateGame));

    // The result's buttons still work: to the title.
    press(kToTitle);
    ASSERT_TRUE(stepUntilState(State::FLOW_TITLE_START, 300));
    EXPECT_EQ(sceneName(), "TitleScene");
}

TEST_F(ResultTest, TheTenthRunRaisesTheNewGoalFlagForBothNoticesAndTheGoalButtonClearsIt) {
    engine::RefPtr<gamedata::GameDataGoalKeeper> keeper = gamedata::GameDataGoalKeeper::create();
    toTitle();
    // The first run brings the count to 9 and the second to 10, one on each side of the goal.
    setInt(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM, 8);
    // A lookup and not a stored pointer, so that after the retry it finds the label in the tree as
    // it then stands.
    auto resultNotice = [this] { return inPanel(ResultTag::RESULT_CLASS_LABEL_GOAL); };

    // The ninth run meets nothing and nothing is pending: the flag stays down.
    ASSERT_NO_FATAL_FAILURE(playRun(0));
    EXPECT_FALSE(resultNotice()->isVisible());
    // The flag and the notice are read after the panel has settled, so one raised late would show
    // as well.
    settleResult();
    EXPECT_FALSE(store()->getBoolForKey(DataKey::DATAKEY_BOOL_BRIDGE_GOAL_SUCCESS));
    EXPECT_FALSE(resultNotice()->isVisible());

    // The tenth meets the ten-runs goal (condition 10).
    ASSERT_NO_FATAL_FAILURE(playRun(0, kRetry));
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM), 10);
    EXPECT_FALSE(keeper->isConditionSuccess(10));  // the handler looks once both texts have stored
    EXPECT_FALSE(resultNotice()->isVisible());
    // One frame is enough for the handler to see the stored count, mark the condition, raise the
    // flag and show the notice.
    step();
    EXPECT_TRUE(keeper->isConditionSuccess(10));
    EXPECT_TRUE(keeper->isConditionUpdate(10));
    EXPECT_FALSE(keeper->isConditionSuccess(11));
    EXPECT_TRUE(store()->getBoolForKey(DataKey::DATAKEY_BOOL_BRIDGE_GOAL_SUCCESS));
    auto* handler = dynamic_cast<Actor*>(inPanel(ResultTag::RESULT_CLASS_HANDLER_GOAL_UPDATE));
    EXPECT_TRUE(handler->isConfirmEnd(data::GameConstData::CONFIRM_RESULT));
    EXPECT_TRUE(resultNotice()->isVisible());
    EXPECT_GT(resultNotice()->getChildren().front()->getNumberOfRunningActions(), 0);  // bouncing
    settleResult();

    press(kToTitle);
    toTitle();
    // The title has a notice node of its own. It shows because the flag raised in the result is
    // still stored.
    engine::Node* titleNotice = node({121});
    ASSERT_NE(titleNotice, nullptr);
    EXPECT_TRUE(titleNotice->isVisible());

    ASSERT_NO_FATAL_FAILURE(openGoal(kTitleGoal));
    // Already down while the goal scene is open, before the close button is pressed.
    EXPECT_FALSE(store()->getBoolForKey(DataKey::DATAKEY_BOOL_BRIDGE_GOAL_SUCCESS));
    press(kGoalClose);
    EXPECT_EQ(state(), State::FLOW_TITLE_START);
    // The title needs a frame of its own after the return to take the cleared flag into account.
    step();
    EXPECT_FALSE(titleNotice->isVisible());
}

TEST_F(ResultTest, ThePendingStampRaisesTheFlagAgainAfterTheNextRun) {
    toTitle();
    // Condition 0 is written to the store as achieved with its stamp still owed. The run that
    // follows scores nothing, so the flag comes from that stamp and not from a new goal.
    achieve({0}, true);
    ASSERT_NO_FATAL_FAILURE(playRun(0));
    // Covers the frame after the first one of the result, in which the goal handler looks.
    step(3);
    EXPECT_TRUE(store()->getBoolForKey(DataKey::DATAKEY_BOOL_BRIDGE_GOAL_SUCCESS));
    EXPECT_TRUE(inPanel(ResultTag::RESULT_CLASS_LABEL_GOAL)->isVisible());
    // The result's goal button clears it; the stamp is shown on page 1, so nothing is pending after.
    settleResult();
    ASSERT_NO_FATAL_FAILURE(openGoal(kResultGoal));
    EXPECT_FALSE(store()->getBoolForKey(DataKey::DATAKEY_BOOL_BRIDGE_GOAL_SUCCESS));
    // openGoal() returns 40 frames into the page, when a stamp may be playing. This waits until
    // the flow is back in FLOW_GOAL_START, so the close button isn't pressed in the middle of it.
    ASSERT_TRUE(stepUntilState(State::FLOW_GOAL_START, 400));
    step(2);
    press(kGoalClose);
    EXPECT_EQ(state(), State::FLOW_GAME_RESULT);
    ASSERT_NO_FATAL_FAILURE(playRun(0, kRetry));
    step(3);
    // The same kind of run as before raises nothing now, which shows that the stamp is no longer
    // owed.
    EXPECT_FALSE(store()->getBoolForKey(DataKey::DATAKEY_BOOL_BRIDGE_GOAL_SUCCESS));
}

TEST_F(ResultTest, ReviewOverlayShowsOnlyInItsStateAndBothButtonsLeadBackToTheResult) {
    toTitle();
    ASSERT_NO_FATAL_FAILURE(playRun(0));
    settleResult();
    // The overlay is in the panel from the start and only its visibility changes, so one pointer
    // serves both cases.
    engine::Node* overlay = inPanel(ResultTag::RESULT_CLASS_MANAGER_REVIEW);
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible());
    // The yes button is at height 568 - 115 = 453 and retry at 568 - 120 = 448, so a tap on one
    // lands on the other too.
    const engine::Vec2 yes{kW * 0.5f, kH * 0.5f - 115}, close{kW * 0.5f, kH * 0.5f - 375};

    struct Case {
        engine::Vec2 button;
        std::vector<std::string> sounds;
        std::vector<std::string> calls;
    } cases[] = {
        {close, {"sound_button", "sound_button_back"}, {}},
        {yes, {"sound_button"}, {std::string("viewWebpage(\"") + data::BuildConfig::STORE_PAGE_URL + "\")"}},
    };
    for (const Case& c : cases) {
        // The test enters the review state by hand, and the overlay follows on the next frame.
        lib::SingletonGameState::getInstance()->changeState(State::FLOW_GAME_REVIEW);
        step();
        EXPECT_TRUE(overlay->isVisible());
        effects();
        hostCalls();
        press(c.button);  // the yes button lies over the retry button, which is inert here
        EXPECT_EQ(state(), State::FLOW_GAME_RESULT);
        EXPECT_EQ(effects(), c.sounds);
        EXPECT_EQ(hostCalls(), c.calls);
        EXPECT_FALSE(overlay->isVisible());
        // Still the game scene and no transition under way, so neither button led out of the
        // result.
        EXPECT_EQ(sceneName(), "GameScene");
        EXPECT_FALSE(director()->isInTransition());
    }
}

TEST_F(ResultTest, ShareButtonsFromTheCreatorTweetTheShareTextOrDoNothing) {
    toTitle();
    ASSERT_NO_FATAL_FAILURE(playRun(0));
    settleResult();
    auto* creator = dynamic_cast<BaseCreator*>(inPanel(ResultTag::RESULT_CLASS_CREATOR_BUTTON));
    ASSERT_NE(creator, nullptr);
    // A tag the creator doesn't make gives null, not some default actor.
    EXPECT_EQ(creator->createActor(615), nullptr);
    // The panel places neither.
    EXPECT_EQ(inPanel(ResultTag::RESULT_CLASS_BUTTON_TWITTER), nullptr);
    EXPECT_EQ(inPanel(ResultTag::RESULT_CLASS_BUTTON_LINE), nullptr);
    for (int tag : {ResultTag::RESULT_CLASS_BUTTON_TWITTER, ResultTag::RESULT_CLASS_BUTTON_LINE}) {
        // Holds the button until the panel has it as a child. The panel keeps it after this
        // reference ends with the loop pass.
        engine::RefPtr<Actor> b = creator->createActor(tag);
        ASSERT_NE(b, nullptr);
        panel()->addChild(b.get(), State::VIEW_MOST_BACK, tag);
    }
    step();
    hostCalls();
    // That is the point (520, 683). The second press goes to x = 410 at the same height and must
    // make no host call.
    press({kW - 120, kH * 0.5f + 115});
    EXPECT_EQ(hostCalls(),
              std::vector<std::string>{std::string("openTweetDialog(\"") + data::BuildConfig::SHARE_TEXT +
                                       "\", \"cvaltrim_header.jpg\")"});
    press({kW - 230, kH * 0.5f + 115});
    EXPECT_TRUE(hostCalls().empty());
    EXPECT_EQ(state(), State::FLOW_GAME_RESULT);
}

TEST_F(ResultTest, DamagedCountsNeitherShrinkNorWrapTheStoredTotals) {
    toTitle();
    ASSERT_NO_FATAL_FAILURE(playRun(0, kTitleStart, true));
    step(2);  // the counter has stored the run
    // As if the store had been damaged between the end of the run and the result.
    setInt(DataKey::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK, -40);
    // Adding the run's -40 would shrink this to 460. It has to stay 500.
    setInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM, 500);
    // One more run would pass the largest 32-bit value and wrap to a negative count, so the stored
    // number has to stay as it is.
    setInt(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM, INT32_MAX);
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_RESULT, 300));
    step(3);
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM), 500);
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM), INT32_MAX);
    // Logged once, although the result has run for several frames by now.
    EXPECT_EQ(logCount("result: run count -40 is not a count"), 1);
    EXPECT_EQ(logCount("result: DKTypeIntegerPlayerDataPlayNum would pass"), 1);
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK), 0);  // -40 is no record
}

}  // namespace
}  // namespace game_testing
