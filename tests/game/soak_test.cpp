#include <malloc.h>

#include <random>

#include "app/bot.h"
#include "data/data_key.h"
#include "engine/audio_engine.h"
#include "game_run_fixture.h"
#include "gamedata/goal_keeper.h"
#include "goal/goal_tags.h"
#include "result/result_tags.h"

namespace game_testing {
namespace {

using data::State;
using K = data::DataKey;

int soakRuns() {
    const char* v = std::getenv("HOOPSTREAK_SOAK_RUNS");
    return v ? std::max(1, std::atoi(v)) : 300;
}

// The heap in use, with the bounded captures (logs, host calls, audio calls) emptied first: they fill up
// to their caps over a long session, which is not growth.
size_t heapInUse(app::Runtime& runtime) {
    engine::takeLog();
    engine::takeDeviceLog();
    runtime.host().takeCalls();
    engine::AudioEngine::getInstance()->takeJournal();
    struct mallinfo2 m = mallinfo2();
    return m.uordblks;
}

class SoakTest : public GameRunFixture {
  protected:
    // Steps frames, aiming on each, until the flow leaves play for good (clear) or `frames` have passed.
    void playTo(int hits, std::mt19937& rng, bool pauseOnce) {
        int made = 0;
        bool paused = !pauseOnce;
        for (int f = 0; f < 200000 && state() != State::FLOW_GAME_CLEAR; ++f) {
            if (state() == State::FLOW_GAME_PLAY && !paused && made == hits / 2 && !player()->isShooting()) {
                // A pause and a continue in the middle of the run.
                paused = true;
                step();  // the pause button takes touches from the frame after play began
                ASSERT_TRUE(app::Bot::tapNode(node({T::GAME_CLASS_BUTTON_PAUSE})));
                ASSERT_TRUE(stepUntilState(State::FLOW_GAME_PAUSE, 120));
                step(static_cast<int>(rng() % 30) + 1);
                ASSERT_TRUE(app::Bot::tapNode(
                    node({T::GAME_CLASS_CONTENT_MENU_BACK, T::GAME_CLASS_BUTTON_MENU_CONTINUE})));
                ASSERT_TRUE(stepUntilState(State::FLOW_GAME_PLAY, 120));
            }
            if (app::Bot::aim(layer(), made < hits)) ++made;
            step();
        }
        ASSERT_EQ(state(), State::FLOW_GAME_CLEAR);
    }
    void tapResultButton(int tag) {
        step(100);  // the panel has dropped in
        ASSERT_TRUE(app::Bot::tapNode(node({T::GAME_CLASS_SCENE_RESULT, tag})));
    }
    // Opens the goal scene from the result, lets it present what it has, and closes it again.
    void visitGoals() {
        tapResultButton(data::ResultTag::RESULT_CLASS_BUTTON_GOAL);
        ASSERT_TRUE(stepUntilState(State::FLOW_GOAL_START, 600) || state() >= State::FLOW_GOAL_CLEAR_ACTION);
        for (int f = 0; f < 3000 && state() != State::FLOW_GAME_RESULT; ++f) {
            if (state() == State::FLOW_GOAL_MEDAL_MESSAGE) app::Bot::tap(engine::Vec2(320, 568));
            if (state() == State::FLOW_GOAL_START && !director()->isInTransition()) {
                step();
                app::Bot::tapNode(node({data::GoalTag::GOAL_CLASS_BUTTON_CLOSE}));
                step(30);
                continue;
            }
            step();
        }
        ASSERT_EQ(state(), State::FLOW_GAME_RESULT);
    }
};

TEST_F(SoakTest, ManyRunsAndTheStoreAlwaysAgreesWithWhatWasPlayed) {
    std::mt19937 rng(2026);
    struct Expect {
        int runs = 0, total = 0, best = 0, bestEver = 0;
    } e;
    ASSERT_TRUE(stepUntilState(State::FLOW_TITLE_START));
    step(40);
    tap(320, 448);
    auto keeper = gamedata::GameDataGoalKeeper::create();
    const int n = soakRuns();
    [[maybe_unused]] size_t heapAtRun100 = 0;  // read only without ASan, whose heap is its own
    int retries = 0, pauses = 0, goalVisits = 0, longRuns = 0;
    for (int run = 1; run <= n; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_TRUE(stepUntilState(State::FLOW_GAME_PLAY, 600));
        const int r = static_cast<int>(rng() % 100);
        const int hits = r < 20   ? 0
                         : r < 26 ? 70 + static_cast<int>(rng() % 8)
                                  : 1 + static_cast<int>(rng() % 30);
        longRuns += hits > 70;
        if (run % 13 == 5) {
            // A retry from the pause menu: the run is dropped, nothing counts.
            ++retries;
            step();
            ASSERT_TRUE(app::Bot::tapNode(node({T::GAME_CLASS_BUTTON_PAUSE})));
            ASSERT_TRUE(stepUntilState(State::FLOW_GAME_PAUSE, 120));
            step();
            ASSERT_TRUE(
                app::Bot::tapNode(node({T::GAME_CLASS_CONTENT_MENU_BACK, T::GAME_CLASS_BUTTON_MENU_RETRY})));
            ASSERT_TRUE(stepUntilState(State::FLOW_GAME_CREATE_CLASS, 120));
            ASSERT_TRUE(stepUntilState(State::FLOW_GAME_PLAY, 600));
        }
        const bool pause = run % 5 == 2;
        pauses += pause;
        ASSERT_NO_FATAL_FAILURE(playTo(hits, rng, pause));
        ASSERT_TRUE(stepUntilState(State::FLOW_GAME_RESULT, 400));
        step(5);
        e.runs += 1;
        e.total += hits;
        e.best = std::max(e.best, hits);
        // The store agrees with what was played.
        EXPECT_EQ(store()->getIntegerForKey(K::DATAKEY_INT_PLAYERDATA_PLAY_NUM), e.runs);
        EXPECT_EQ(store()->getIntegerForKey(K::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM), e.total);
        EXPECT_EQ(store()->getIntegerForKey(K::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK), e.best);
        const int* streaks = data::GameConstData::ARRAY_GOAL_SHOT_SUCCESS_STREAK;
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(keeper->isConditionSuccess(i), e.best >= streaks[i]) << "streak goal " << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(keeper->isConditionSuccess(7 + i),
                      e.total >= data::GameConstData::ARRAY_GOAL_SHOT_SUCCESS_NUM[i])
                << "total goal " << i;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(keeper->isConditionSuccess(10 + i),
                      e.runs >= data::GameConstData::ARRAY_GOAL_PLAY_NUM[i])
                << "runs goal " << i;
        const float percent = keeper->getConditionPercent();
        for (int m = 0; m < 3; ++m) {
            const bool presented =
                store()->getBoolForKey("DKTypeBoolPlayerDataGoalMedal_" + std::to_string(m));
            if (presented) {
                EXPECT_GE(percent, static_cast<float>(data::GameConstData::ARRAY_GOAL_MEDAL_PER[m]));
            }
        }
        if (HasFailure()) return;

        if (run % 7 == 3) {
            ++goalVisits;
            ASSERT_NO_FATAL_FAILURE(visitGoals());
            // A medal earned by the share is presented once the goal scene has been seen.
            for (int m = 0; m < 3; ++m) {
                if (percent >= data::GameConstData::ARRAY_GOAL_MEDAL_PER[m]) {
                    EXPECT_TRUE(store()->getBoolForKey("DKTypeBoolPlayerDataGoalMedal_" + std::to_string(m)))
                        << m;
                }
            }
            // Totals were counted once, also with the goal scene opened and closed.
            EXPECT_EQ(store()->getIntegerForKey(K::DATAKEY_INT_PLAYERDATA_PLAY_NUM), e.runs);
        }
        if (run == 100) heapAtRun100 = heapInUse(runtime());
        tapResultButton(data::ResultTag::RESULT_CLASS_BUTTON_RETRY);
    }
    std::printf(
        "soak: %d runs, %d shots, best %d, %d long, %d retries, %d pauses, %d goal visits, medals %d%d%d\n",
        e.runs, e.total, e.best, longRuns, retries, pauses, goalVisits,
        store()->getBoolForKey("DKTypeBoolPlayerDataGoalMedal_0"),
        store()->getBoolForKey("DKTypeBoolPlayerDataGoalMedal_1"),
        store()->getBoolForKey("DKTypeBoolPlayerDataGoalMedal_2"));
    // The plan really played each kind of session it claims to.
    if (n >= 50) {
        EXPECT_GT(longRuns, 0);
        EXPECT_GT(retries, 0);
        EXPECT_GT(pauses, 0);
        EXPECT_GT(goalVisits, 0);
    }
#if !defined(__SANITIZE_ADDRESS__)
    if (n >= 200) {
        // Nothing grows with the number of runs played.
        const size_t now = heapInUse(runtime());
        EXPECT_LT(now, heapAtRun100 + 2 * 1024 * 1024)
            << "heap at run 100: " << heapAtRun100 << ", now: " << now;
    }
#endif
}

}  // namespace
}  // namespace game_testing
