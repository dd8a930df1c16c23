/*
 * Drives the goal scene frame by frame through the run fixture and checks what a player would see,
 * hear and find stored. Tests reach the title, mark conditions as achieved and only then open the
 * scene, because what it presents depends on the stored state at opening. From there control runs
 * through load, stamp drops for the shown page, medals one at a time, and a resting state that
 * accepts page turns and closing. The helpers find the scene's nodes by tag or type, so they
 * return something useful only while that scene is on screen. Timings are counted in frames, about
 * 60 to the second.
 */
#include "goal/goal_conditions.h"
#include "goal/goal_medals.h"
#include "goal/goal_pages.h"
#include "goal/goal_scene.h"
#include "result_fixture.h"

namespace game_testing {
namespace {

using data::DataKey;
using data::GoalTag;
using data::State;

class GoalTest : public RunFixture {
  protected:
    // From the title, after the presets.
    void open() {
        // Reading the played sounds also empties the list, so dropping them here leaves later
        // checks with only those of the goal scene.
        effects();
        ASSERT_NO_FATAL_FAILURE(openGoal(kTitleGoal));
    }
    // Opens the scene from the title and stops on the first frame of its finish state (or later).
    void openUntilLoaded() {
        // Unlike open(), this does not wait for the resting state, so a test can catch the first
        // stamp or medal action before it has advanced.
        effects();
        press(kTitleGoal);
        for (int i = 0;
             i < 600 && (state() == State::FLOW_TITLE_START || state() == State::FLOW_GOAL_CREATE_CLASS ||
                         state() == State::FLOW_GOAL_LOAD);
             ++i)
            step();
    }
    // A missing manager gives an empty list, so a size or row check fails cleanly instead of
    // dereferencing null.
    std::vector<Actor*> contents(int managerTag) {
        auto* m = dynamic_cast<BaseManager*>(node({managerTag}));
        return m ? m->getContentChildren() : std::vector<Actor*>{};
    }
    // Relies on the stamps being held in condition order, so position 4 is the stamp of condition
    // 4. A stamp not made yet makes at() throw, which fails the test.
    goal::GoalConditionClearLabel* stamp(int i) {
        return dynamic_cast<goal::GoalConditionClearLabel*>(
            contents(GoalTag::GOAL_CLASS_MANAGER_CONDITION_CLEAR).at(i));
    }
    // The labels carry their medal index as tag (the manager's own position helper carries 0 too).
    goal::GoalMedalLabel* medal(int i) {
        // Looked up by tag rather than by position; null when nothing carries that tag, so callers
        // need the medals to have been made.
        for (Actor* a : contents(GoalTag::GOAL_CLASS_MANAGER_MEDAL))
            if (a->getTag() == i) return dynamic_cast<goal::GoalMedalLabel*>(a);
        return nullptr;
    }
    // Messages are direct children of the layer, not of a manager, so they are told apart by type
    // and by the medal index they hold.
    goal::GoalMedalMessage* message(int i) {
        for (const auto& child : layer()->getChildren())
            if (auto* m = dynamic_cast<goal::GoalMedalMessage*>(child.get()); m && m->getMedalIndex() == i)
                return m;
        return nullptr;
    }
    BaseActionFactory* stars() {
        return dynamic_cast<BaseActionFactory*>(node({GoalTag::GOAL_CLASS_EFFECT_MEDAL_STAR}));
    }
    BaseButton* button(int tag) { return dynamic_cast<BaseButton*>(node({tag})); }
    // Indices come in the manager's order, so comparing the result with a page's list checks the
    // order as well as the visibility.
    std::vector<int> visibleRows() {
        std::vector<int> rows;
        for (Actor* a : contents(GoalTag::GOAL_CLASS_MANAGER_CONDITION))
            if (a->isVisible()) rows.push_back(static_cast<goal::GoalConditionLabel*>(a)->getIndex());
        return rows;
    }
    std::string pageImage() {
        auto* label = dynamic_cast<goal::GoalPageLabel*>(node({GoalTag::GOAL_CLASS_LABEL_PAGE}));
        return label && label->getPageImage() ? label->getPageImage()->getTextureFile() : "";
    }
    // The medal being presented, 0 to 2, or -999 once the touch has ended its message.
    int medalMessageValue() { return storedInt(DataKey::DATAKEY_INT_BRIDGE_GOAL_MEDAL_MESSAGE); }
    // Steps until the state is `s`, counting the frames.
    int framesUntil(int s, int max = 600) {
        // Gives 0 if the state is already there, and max on a timeout. Callers must therefore
        // compare the result with the limit or with an expected duration.
        int n = 0;
        while (state() != s && n < max) {
            step();
            ++n;
        }
        return n;
    }
};

TEST_F(GoalTest, OpensOnPageOneTurnsToThreeAndReopensOnOneAfterClosingFromTwo) {
    toTitle();
    // Kept to compare identity after closing: the same pointer shows that the title stayed under
    // the goal scene.
    engine::Node* titleLayer = layer();
    // The factory makes one row and one stamp per frame of the load state.
    tap(kTitleGoal.x, kTitleGoal.y);
    ASSERT_TRUE(stepUntilState(State::FLOW_GOAL_LOAD, 60));
    std::vector<size_t> rowsPerFrame;
    // The cap of 40 stops the loop if loading never ends; the exact count is asserted afterwards.
    while (state() == State::FLOW_GOAL_LOAD && rowsPerFrame.size() < 40) {
        // Sampled before the step, so entry f holds the rows made by f earlier frames: entry 0 is
        // 0, entry 3 is 3, entry 15 is 15.
        rowsPerFrame.push_back(contents(GoalTag::GOAL_CLASS_MANAGER_CONDITION).size());
        step();
    }
    ASSERT_EQ(rowsPerFrame.size(), 17u);  // 15 rows, the frame that reports the end, the frame that sees it
    for (size_t f = 0; f < 16; ++f)
        EXPECT_EQ(rowsPerFrame[f], std::min<size_t>(f, 15)) << f;
    ASSERT_EQ(contents(GoalTag::GOAL_CLASS_MANAGER_CONDITION).size(), 15u);
    ASSERT_EQ(contents(GoalTag::GOAL_CLASS_MANAGER_CONDITION_CLEAR).size(), 15u);
    for (int i = 0; i < 15; ++i) {
        auto* row =
            static_cast<goal::GoalConditionLabel*>(contents(GoalTag::GOAL_CLASS_MANAGER_CONDITION)[i]);
        // Five rows to a page. Row 7 is on page 7 / 5 + 1 = 2 in slot 7 % 5 = 2, so its y is 215 -
        // 140 = 75 and its texture starts at 140. Row 14 is on page 3 in slot 4, at y -65.
        EXPECT_EQ(row->getIndex(), i);
        EXPECT_EQ(row->getPage(), i / 5 + 1);
        EXPECT_FLOAT_EQ(row->getPositionY(), 215.0f - 70.0f * static_cast<float>(i % 5));
        EXPECT_EQ(row->getOnImage()->getTextureRect().origin.y, 70.0f * static_cast<float>(i % 5));
        EXPECT_EQ(stamp(i)->getPage(), i / 5 + 1);
    }
    auto* factory = dynamic_cast<goal::GoalConditionFactory*>(node({GoalTag::GOAL_CLASS_FACTORY_CONDITION}));
    ASSERT_NE(factory, nullptr);
    EXPECT_TRUE(factory->prepareContentFactory(15));  // a sixteenth call makes nothing
    EXPECT_EQ(contents(GoalTag::GOAL_CLASS_MANAGER_CONDITION).size(), 15u);
    step(40);
    ASSERT_EQ(state(), State::FLOW_GOAL_START);

    struct Page {
        int page;
        std::vector<int> rows;
        bool prev, next;
    } pages[] = {{1, {0, 1, 2, 3, 4}, false, true},
                 {2, {5, 6, 7, 8, 9}, true, true},
                 {3, {10, 11, 12, 13, 14}, true, false}};
    // Visibility and the disabled flag are checked together, since a hidden button that still
    // answered would turn past the first or last page.
    auto expectPage = [&](const Page& p) {
        SCOPED_TRACE(p.page);
        EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_BRIDGE_GOAL_PAGE), p.page);
        EXPECT_EQ(visibleRows(), p.rows);
        EXPECT_EQ(pageImage(), "label_goal_page_" + std::to_string(p.page) + ".png");
        EXPECT_EQ(button(GoalTag::GOAL_CLASS_BUTTON_PAGE_PREV)->isVisible(), p.prev);
        EXPECT_EQ(button(GoalTag::GOAL_CLASS_BUTTON_PAGE_PREV)->isDisableButton(), !p.prev);
        EXPECT_EQ(button(GoalTag::GOAL_CLASS_BUTTON_PAGE_NEXT)->isVisible(), p.next);
        EXPECT_EQ(button(GoalTag::GOAL_CLASS_BUTTON_PAGE_NEXT)->isDisableButton(), !p.next);
    };
    expectPage(pages[0]);
    for (int p = 1; p < 3; ++p) {
        // A tap leaves the stepping to the test, so it can stop inside the short change state; a
        // press runs on past it.
        tap(kGoalNext.x, kGoalNext.y);
        ASSERT_TRUE(stepUntilState(State::FLOW_GOAL_CHANGE, 60));
        // Every button is locked while the change runs.
        for (int tag : {GoalTag::GOAL_CLASS_BUTTON_CLOSE, GoalTag::GOAL_CLASS_BUTTON_PAGE_NEXT,
                        GoalTag::GOAL_CLASS_BUTTON_PAGE_PREV})
            EXPECT_TRUE(button(tag)->isStateLock()) << tag;
        ASSERT_TRUE(stepUntilState(State::FLOW_GOAL_START, 10));
        step();
        expectPage(pages[p]);
    }
    // Next is hidden and disabled on the last page: a press there changes nothing.
    press(kGoalNext);
    EXPECT_EQ(state(), State::FLOW_GOAL_START);
    expectPage(pages[2]);

    // Going back to page 2 before closing matters: closing from page 1 could not show that the
    // stored page is reset.
    press(kGoalPrev);
    ASSERT_TRUE(stepUntilState(State::FLOW_GOAL_START, 10));
    step();
    expectPage(pages[1]);
    press(kGoalClose);
    EXPECT_EQ(state(), State::FLOW_TITLE_START);
    // The goal scene was pushed over the title, so closing it must leave just one scene on the
    // stack.
    EXPECT_EQ(director()->getSceneStackDepth(), 1u);
    EXPECT_EQ(layer(), titleLayer);  // the title as it was, not rebuilt
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_BRIDGE_GOAL_PAGE), 1);
    EXPECT_TRUE(has(effects(), "sound_button_back"));

    ASSERT_NO_FATAL_FAILURE(open());
    expectPage(pages[0]);
}

TEST_F(GoalTest, TheFifthConditionStampsThenBronzeZoomsThenItsMessageWaitsForATouch) {
    toTitle();
    // The flag says whether the stamp still waits to be presented: conditions 0 to 3 count as
    // already shown, condition 4 as new. Together they make 5 of 15, the share that earns bronze.
    achieve({0, 1, 2, 3}, false);
    achieve({4}, true);
    // A keeper separate from the scene's own, used to see whether the scene's changes to the
    // update flags reach the shared data.
    engine::RefPtr<gamedata::GameDataGoalKeeper> keeper = gamedata::GameDataGoalKeeper::create();
    openUntilLoaded();
    // The stamp of the shown page goes first.
    ASSERT_EQ(state(), State::FLOW_GOAL_CLEAR_ACTION);
    effects();
    EXPECT_EQ(logCount("達成アクションへ"), 1);
    step();
    // The same sprite is checked again after the drop: it starts at more than 3.5 times its size
    // and must land at exactly 1.
    engine::Sprite* image = stamp(4)->getContentImage();
    EXPECT_TRUE(image->isVisible());
    EXPECT_GT(image->getScaleX(), 3.5f);
    // Clearing the flag at the start rather than at the landing means that a drop cut short is not
    // played again on the next opening.
    EXPECT_FALSE(keeper->isConditionUpdate(4));  // cleared as the drop starts
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(stamp(i)->getContentImage()->isVisible()) << i;  // shown before, no drop
    // Every row of page 1 is lit, the waiting one too.
    EXPECT_EQ(visibleRows(), (std::vector<int>{0, 1, 2, 3, 4}));
    for (Actor* a : contents(GoalTag::GOAL_CLASS_MANAGER_CONDITION)) {
        auto* row = static_cast<goal::GoalConditionLabel*>(a);
        EXPECT_EQ(row->getOnImage()->isVisible(), row->getIndex() < 5) << row->getIndex();
    }
    EXPECT_FALSE(medal(0)->isVisible());  // pending

    EXPECT_EQ(effects(), std::vector<std::string>{});
    // 2 s drop, 1 s rest; then the medal handler, right behind the stamp handler in the same frame.
    EXPECT_NEAR(framesUntil(State::FLOW_GOAL_MEDAL_ACTION), 180, 2);
    EXPECT_FLOAT_EQ(image->getScaleX(), 1.0f);
    EXPECT_EQ(logCount("達成終了へ"), 1);
    EXPECT_EQ(effects(), std::vector<std::string>{"sound_medal_decide"});
    step();
    EXPECT_EQ(medalMessageValue(), 0);
    EXPECT_TRUE(medal(0)->isVisible());
    EXPECT_GT(medal(0)->getContentImage()->getScaleX(), 9.0f);
    // The medal is stored as presented when its zoom begins, before any touch, so a later opening
    // shows it without the action.
    EXPECT_TRUE(store()->getBoolForKey("DKTypeBoolPlayerDataGoalMedal_0"));
    EXPECT_EQ(effects(), std::vector<std::string>{"sound_medal_small"});
    EXPECT_FALSE(medal(1)->isVisible());

    // The zoom and its rest take about three seconds as well, with one more frame of tolerance
    // than the stamp.
    EXPECT_NEAR(framesUntil(State::FLOW_GOAL_MEDAL_MESSAGE), 180, 3);
    step();
    EXPECT_TRUE(message(0)->isVisible());
    EXPECT_FALSE(message(1)->isVisible());
    EXPECT_TRUE(stars()->isRunningAction());
    EXPECT_TRUE(stars()->isVisible());
    EXPECT_EQ(effects(), (std::vector<std::string>{"sound_medal_decide", "sound_result"}));
    step(30);
    EXPECT_GT(stars()->getChildrenCount(), 0u);  // falling
    // With the 30 frames before, this is 5.5 seconds without a touch, enough to show that no timer
    // ends the message.
    step(300);
    EXPECT_EQ(state(), State::FLOW_GOAL_MEDAL_MESSAGE);  // until a touch, anywhere
    EXPECT_TRUE(effects().empty());                      // the sound played once

    tap(40, 1100);
    step();
    EXPECT_EQ(state(), State::FLOW_GOAL_START);
    EXPECT_EQ(medalMessageValue(), -999);
    EXPECT_FALSE(stars()->isRunningAction());
    EXPECT_FALSE(stars()->isVisible());
    EXPECT_FALSE(message(0)->isVisible());
    // A second of rest gives a wrongly queued medal time to start; five conditions earn bronze but
    // not silver.
    step(60);
    EXPECT_EQ(state(), State::FLOW_GOAL_START);  // nothing else pending
    EXPECT_FALSE(medal(1)->isVisible());
}

TEST_F(GoalTest, EveryMedalAtOncePresentsBronzeSilverGoldInTurnGoldWithTheRecordSound) {
    toTitle();
    std::initializer_list<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    // No stamp is left waiting, so the scene skips the stamp action and its first state after
    // loading is the medal action.
    achieve(all, false);
    openUntilLoaded();
    const char* sounds[] = {"sound_result", "sound_result", "sound_result_newrecord"};
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        // The first pass gets this state from loading, each later one from the touch that ended
        // the previous message.
        ASSERT_EQ(state(), State::FLOW_GOAL_MEDAL_ACTION);
        step();
        EXPECT_EQ(medalMessageValue(), m);
        EXPECT_TRUE(medal(m)->isVisible());
        // The last medal has no successor, and medal(3) would be null.
        if (m < 2) {
            EXPECT_FALSE(medal(m + 1)->isVisible());
        }
        // framesUntil returns 600 on a timeout, so only a smaller result proves that the message
        // was reached.
        ASSERT_LT(framesUntil(State::FLOW_GOAL_MEDAL_MESSAGE), 600);
        step();
        EXPECT_TRUE(message(m)->isVisible());
        std::vector<std::string> played = effects();
        ASSERT_FALSE(played.empty());
        // The list also holds the sounds of the medal action since the last read; the message's
        // own sound comes last.
        EXPECT_EQ(played.back(), sounds[m]);
        EXPECT_TRUE(stars()->isRunningAction());
        tap(320, 568);
        step();
        // The touch ends the message; the handler takes the next medal in the same frame.
        EXPECT_EQ(state(), m < 2 ? State::FLOW_GOAL_MEDAL_ACTION : State::FLOW_GOAL_START);
        EXPECT_FALSE(message(m)->isVisible());
    }
    step(30);
    EXPECT_EQ(state(), State::FLOW_GOAL_START);
    for (int m = 0; m < 3; ++m) {
        EXPECT_TRUE(medal(m)->isVisible());
        EXPECT_TRUE(store()->getBoolForKey("DKTypeBoolPlayerDataGoalMedal_" + std::to_string(m)));
    }
}

TEST_F(GoalTest, MedalsShowByShareAndPresentedOnesAtOnceWithTheirGlowTurning) {
    struct Case {
        int achieved;
        // With 4 of 15 achieved bronze stays hidden even though it is stored as presented; with 5
        // of 15 it shows.
        bool bronzePresented;
        bool bronzeShown;
    } cases[] = {{4, true, false}, {5, true, true}};  // the share decides first
    for (const Case& c : cases) {
        SCOPED_TRACE(c.achieved);
        ASSERT_NO_FATAL_FAILURE(relaunch(true));
        toTitle();
        for (int i = 0; i < c.achieved; ++i)
            achieve({i}, false);
        // In the second case this mark is what keeps the scene from running the medal action for
        // an earned bronze.
        setBool("DKTypeBoolPlayerDataGoalMedal_0", c.bronzePresented);
        ASSERT_NO_FATAL_FAILURE(open());
        step(60);
        EXPECT_EQ(state(), State::FLOW_GOAL_START);  // nothing to present
        EXPECT_EQ(medal(0)->isVisible(), c.bronzeShown);
        // Full size at rest: the medal was placed directly, not zoomed in.
        EXPECT_FLOAT_EQ(medal(0)->getContentImage()->getScaleX(), 1.0f);
        EXPECT_FALSE(medal(1)->isVisible());
        EXPECT_FALSE(medal(2)->isVisible());
        for (int m = 0; m < 3; ++m) {
            auto* glow = dynamic_cast<goal::GoalMedalEffect*>(
                medal(m)->getChildByTag(GoalTag::GOAL_CLASS_EFFECT_MEDAL));
            ASSERT_NE(glow, nullptr);
            // The angle is compared across ten frames, so a glow that is merely tilted but still
            // does not pass as turning.
            const float before = glow->getGlow()->getRotation();
            step(10);
            const bool turning = glow->getGlow()->getRotation() != before;
            EXPECT_EQ(turning, m == 0 && c.bronzeShown) << m;
        }
    }
}

TEST_F(GoalTest, ANewConditionOnPageThreeStampsOnlyWhenPageThreeIsShown) {
    toTitle();
    // Condition 12 is on page 12 / 5 + 1 = 3, two turns away from the page the scene opens on.
    achieve({12}, true);
    engine::RefPtr<gamedata::GameDataGoalKeeper> keeper = gamedata::GameDataGoalKeeper::create();
    ASSERT_NO_FATAL_FAILURE(open());
    step(60);
    EXPECT_EQ(state(), State::FLOW_GOAL_START);
    // The flag must survive the opening on page 1; clearing it there would lose the drop before
    // the player could see it.
    EXPECT_TRUE(keeper->isConditionUpdate(12));
    EXPECT_FALSE(stamp(12)->getContentImage()->isVisible());
    press(kGoalNext);
    ASSERT_TRUE(stepUntilState(State::FLOW_GOAL_START, 10));
    step(2);
    EXPECT_EQ(state(), State::FLOW_GOAL_START);  // page 2: nothing
    tap(kGoalNext.x, kGoalNext.y);
    // The stamp action follows the page turn by itself. A result of 60 would mean that it never
    // came.
    ASSERT_LT(framesUntil(State::FLOW_GOAL_CLEAR_ACTION, 60), 60);
    // The page is already stored as 3 when the action begins, so the drop runs on the page that
    // holds its row.
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_BRIDGE_GOAL_PAGE), 3);
    step();
    EXPECT_FALSE(keeper->isConditionUpdate(12));
    EXPECT_TRUE(stamp(12)->getContentImage()->isVisible());
    EXPECT_NEAR(framesUntil(State::FLOW_GOAL_START), 180, 2);
    step(30);
    EXPECT_EQ(state(), State::FLOW_GOAL_START);  // one condition is no medal
}

TEST_F(GoalTest, LeavingDuringADropShowsTheStampPlainlyNextTime) {
    toTitle();
    achieve({1}, true);
    openUntilLoaded();
    ASSERT_EQ(state(), State::FLOW_GOAL_CLEAR_ACTION);
    // The first of these frames clears the update flag, the rest leave the drop unfinished.
    step(60);  // a second into the drop, the app is killed
    ASSERT_NO_FATAL_FAILURE(relaunch(false));
    toTitle();
    ASSERT_NO_FATAL_FAILURE(open());
    step(30);
    EXPECT_EQ(state(), State::FLOW_GOAL_START);
    // The condition is still achieved but no longer new, so this opening starts no drop and the
    // stamp stands at its final size.
    EXPECT_EQ(logCount("達成アクションへ"), 0);
    EXPECT_TRUE(stamp(1)->getContentImage()->isVisible());
    EXPECT_FLOAT_EQ(stamp(1)->getContentImage()->getScaleX(), 1.0f);
    EXPECT_FALSE(stamp(2)->getContentImage()->isVisible());  // not achieved
}

TEST_F(GoalTest, OpenedFromTheResultThePopRestoresTheResult) {
    toTitle();
    ASSERT_NO_FATAL_FAILURE(playRun(0));
    settleResult();
    ASSERT_NO_FATAL_FAILURE(openGoal(kResultGoal));
    EXPECT_FALSE(lib::SingletonChangeScene::getInstance()->isLocked());  // the goal scene let the lock go
    press(kGoalClose);
    // The goal scene ran through its own flow states, so closing has to bring back the result
    // state as well as the scene beneath.
    EXPECT_EQ(state(), State::FLOW_GAME_RESULT);
    EXPECT_EQ(sceneName(), "GameScene");
    // The result's buttons answer again: retry makes a new game.
    press(kRetry);
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_START, 300));
}

}  // namespace
}  // namespace game_testing
