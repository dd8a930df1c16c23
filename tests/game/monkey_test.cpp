/*
 * Drives the whole program with seeded input and fails when the monkey hands back a report that
 * isn't empty. The tests share one path: the fixture wipes the data directory, launches the
 * program, gives the monkey a way to launch it again and returns its report. One test replays
 * listed seeds, one runs a range of seeds and adds up what they covered, and one breaks the game
 * on purpose from a per-frame hook and looks for the matching report. Each seed starts on an
 * emptied directory, so data saved under one seed can't change what the next one does.
 */
#include "monkey.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "data/data_key.h"
#include "game/game_tags.h"
#include "game_fixture.h"
#include "title/title_scene.h"
#include "widget/button.h"

namespace game_testing {
namespace {

using data::State;

// An unset or empty variable gives the fallback. Text with no leading number parses as 0, not as
// the fallback.
uint64_t envNumber(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

class MonkeyTest : public GameFixture {
  protected:
    // A new install for each seed.
    void freshStart() {
        // The order matters: the program stops before its files are removed, and launches only
        // once the empty directory is there. Errors from the file calls go into ec, which is not
        // read, so they neither throw nor fail the test here.
        shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
        std::filesystem::create_directories(dataDir_, ec);
        launch();
    }
    // Returns an empty string for a run that passed. The callback given to the monkey calls
    // launch() without the wipe above, so a relaunch within a run is not a new install. Coverage
    // is read after run() has ended, and is filled in for a failed run too.
    std::string runMonkey(Monkey::Options options, Monkey::Coverage* seen = nullptr) {
        freshStart();
        Monkey monkey(options, [this] { launch(); });
        std::string failure = monkey.run();
        if (seen) *seen = monkey.coverage();
        return failure;
    }
};

// Seeds that once found a fault, with the frames they needed to find it.
struct FoundFault {
    uint32_t seed;
    uint64_t frames;
    bool cancels;
    const char* what;
};
// Each seed runs only as long as it needed, from 2081 to 68359 frames, about 209000 in all. Seed,
// frames and cancels belong together, as all three go into the options that shape the run.
const FoundFault kFoundFaults[] = {
    {1, 31377, false, "a result button still pressed in when the goals closed over it"},
    {2, 27045, false, "a continue that came due after to-title set play in the title"},
    {3, 16882, false, "the goals' close came due as a stamp began and popped the goals mid-stamp"},
    {4, 13078, false,
     "the result's goal button came due after retry and pushed the goals over the count-down"},
    {5, 4138, false, "retry pressed in by a finger held when the goals opened, still so when they closed"},
    {6, 17800, false, "a pause released in the miss opened the menu in the finish banner"},
    {7, 4763, false, "continue and retry released together: retry came due in play"},
    {8, 2081, false, "a pause came due during the five-shot banner"},
    {10, 68359, true, "a banner raised as a pause came due showed at the start of the next run"},
    {69, 23345, true,
     "continue came due as a paused miss ended: play and the finish in one frame, which the flow allows"},
};

TEST_F(MonkeyTest, SeedsThatFoundFaultsRunClean) {
    for (const FoundFault& f : kFoundFaults) {
        SCOPED_TRACE(f.what);
        Monkey::Options options;
        options.seed = f.seed;
        options.frames = f.frames;
        options.cancels = f.cancels;
        const std::string failure = runMonkey(options);
        // Not a fatal assertion, so the seeds after a failing one still run and report.
        if (!failure.empty()) ADD_FAILURE() << failure;
    }
}

// Random seeds; the long run sets the seeds and frames through the environment (scripts/monkey.sh).
TEST_F(MonkeyTest, RandomSeeds) {
#if defined(__SANITIZE_ADDRESS__)
    // The address-checked build runs slower, so it gets 3 x 20000 = 60000 frames in place of 6 x
    // 50000 = 300000.
    const uint64_t defaultFirst = 2, defaultSeeds = 3, defaultFrames = 20000;
#else
    const uint64_t defaultFirst = 1, defaultSeeds = 6, defaultFrames = 50000;
#endif
    const uint64_t first = envNumber("HOOPSTREAK_MONKEY_SEED_FIRST", defaultFirst);
    const uint64_t seeds = envNumber("HOOPSTREAK_MONKEY_SEEDS", defaultSeeds);
    const uint64_t frames = envNumber("HOOPSTREAK_MONKEY_FRAMES", defaultFrames);
    // True when the three values equal the defaults, wherever they came from. The coverage checks
    // at the end apply to this size alone, since a shorter run or other seeds need not reach every
    // screen.
    const bool ciSize = first == defaultFirst && seeds == defaultSeeds && frames == defaultFrames;
    Monkey::Coverage all;
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t s = first; s < first + seeds; ++s) {
        Monkey::Options options;
        // The option holds 32 bits, so a larger number wraps: 4294967296 would run as seed 0.
        options.seed = static_cast<uint32_t>(s);
        options.frames = frames;
        // New for each seed, so the line printed below counts that seed alone while the sum
        // gathers in all.
        Monkey::Coverage seen;
        const std::string failure = runMonkey(options, &seen);
        if (!failure.empty()) ADD_FAILURE() << failure;
        all.add(seen);
        std::printf(
            "monkey seed %llu: %llu frames, %d runs finished (%d of 20 or more), %d goal visits, %d medals, "
            "%d launches, %d recoveries\n",
            static_cast<unsigned long long>(s), static_cast<unsigned long long>(seen.frames),
            seen.runsFinished, seen.longRuns, seen.goalVisits, seen.medalsShown, seen.launches,
            seen.recoveries);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string entered;
    // State 23 entered 40 times is printed as 23x40.
    for (auto [state, n] : all.stateEntries)
        entered += " " + std::to_string(state) + "x" + std::to_string(n);
    std::printf("monkey: %llu frames over %llu seeds in %.1f s; flow states entered:%s\n",
                static_cast<unsigned long long>(all.frames), static_cast<unsigned long long>(seeds), seconds,
                entered.c_str());
    if (ciSize) {
        // The steering reaches every screen: title, count-down, play, pause, banner, finish, result, goal
        // pages, stamps, medals and their messages; and every kind of input was sent.
        for (int s :
             {State::FLOW_TITLE_START, State::FLOW_GAME_START, State::FLOW_GAME_PLAY, State::FLOW_GAME_PAUSE,
              State::FLOW_GAME_EYECATCH_NUM, State::FLOW_GAME_CLEAR, State::FLOW_GAME_RESULT,
              State::FLOW_GOAL_START, State::FLOW_GOAL_CHANGE, State::FLOW_GOAL_CLEAR_ACTION,
              State::FLOW_GOAL_MEDAL_ACTION, State::FLOW_GOAL_MEDAL_MESSAGE})
            EXPECT_GT(all.stateEntries[s], 0) << "flow state " << s << " never reached";
        EXPECT_GT(all.longRuns, 0);
        EXPECT_GT(all.launches,
                  static_cast<int>(seeds));  // the portal button ended the program at least once
        EXPECT_GT(all.recoveries, 0);
        EXPECT_GT(all.cancels, 0);
        EXPECT_GT(all.secondFingers, 0);
    }
}

// Each check bites: the game broken on purpose in one way is reported for that break, with the seed, the
// frame and the inputs that led there.
TEST_F(MonkeyTest, EachCheckReportsTheBreakItGuards) {
    using GT = data::GameTag;
    struct Break {
        const char* name;
        // Called after each frame until it first returns true, then no more in that run.
        std::function<bool()> apply;  // true once it has broken the game
        // Text that has to occur somewhere in the report.
        const char* reported;
        uint64_t recoveryEvery = 10000;
    };
    auto now = [this] { return state(); };
    // No touch is held and none waits in the queue. With a finger down, an enlarged button would
    // be an ordinary press and no break.
    auto fingersUp = [this] {
        auto* t = director()->getTouchDispatcher();
        return t->activeTouchCount() == 0 && t->queuedCount() == 0;
    };
    const std::vector<Break> breaks = {
        {"a goal state in the game",
         [&] {
             // The && lets the change happen only in play, and the comma then yields true, so the
             // state is forced once and not again. Several breaks below use the same form.
             return now() == State::FLOW_GAME_PLAY &&
                    (lib::SingletonGameState::getInstance()->changeState(State::FLOW_GOAL_START), true);
         },
         "flow state 52 is not one GameScene owns"},
        {"play again after the result",
         [&] {
             return now() == State::FLOW_GAME_RESULT &&
                    (lib::SingletonGameState::getInstance()->changeState(State::FLOW_GAME_PLAY), true);
         },
         "changed to 23, which the flow never does"},
        {"a finish banner that never ends",
         [&] {
             engine::Node* banner = node({GT::GAME_CLASS_UI_GOAL});
             // False means not yet: the hook asks again on the next frame.
             if (now() != State::FLOW_GAME_CLEAR || !banner) return false;
             bool stopped = false;
             for (const auto& c : banner->getChildren()) {
                 // Read before the actions are stopped, as the count is 0 afterwards. While no
                 // child has a running action this stays false, and the break waits for an
                 // animation it can cut off.
                 stopped = stopped || c->getNumberOfRunningActions() > 0;
                 c->stopAllActions();
             }
             return stopped;
         },
         "flow state 24 held for"},
        {"the pause menu over play",
         [&] {
             engine::Node* menu = node({GT::GAME_CLASS_CONTENT_MENU_BACK});
             return now() == State::FLOW_GAME_PLAY && menu && (menu->setVisible(true), true);
         },
         "the pause menu is shown in flow state 23"},
        {"the marker moving under the menu",
         [&] {
             engine::Node* ball = node({GT::GAME_CLASS_UI_POWER_GAUGE, GT::GAME_CLASS_UI_GAUGE_BALL_CONTENT});
             // Static, so the count lasts from call to call. A frame outside the pause sets it
             // back to 0, and the ball is moved on the third paused frame in a row.
             static int pausedFrames = 0;
             pausedFrames = now() == State::FLOW_GAME_PAUSE ? pausedFrames + 1 : 0;
             return pausedFrames == 3 && ball && (ball->setPositionY(ball->getPositionY() + 10.0f), true);
         },
         "play ran under the pause menu"},
        {"a run counted twice",
         [&] {
             // The stored play count goes up by one with no run played, and the flush follows at
             // once.
             if (now() != State::FLOW_GAME_RESULT) return false;
             store()->setIntegerForKey(
                 data::DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM,
                 store()->getIntegerForKey(data::DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM) + 1);
             store()->flush();
             return true;
         },
         "the store holds"},
        {"a button left pressed in",
         [&] {
             // A missing node casts to null, so start is tested before it is used. The scale is
             // set with no finger down, so no release will follow to undo it.
             auto* start = dynamic_cast<TrembleButton*>(node({data::TitleTag::TITLE_CLASS_BUTTON_START}));
             return now() == State::FLOW_TITLE_START && fingersUp() && start &&
                    (start->setButtonScale(1.1f), true);
         },
         "title::TitleStartButton (tag 110) stays pressed in"},
        {"no pause button to leave play by",
         [&] {
             // By returning false it stays active, so the button is hidden again after every
             // frame, even when a new scene brings a new one. This break also sets its own
             // recovery interval, 600 in place of 10000.
             if (engine::Node* pause = node({GT::GAME_CLASS_BUTTON_PAUSE})) pause->setVisible(false);
             return false;  // every frame
         },
         "the way back to the title through its buttons took over 10 s", 600},
    };
    for (const Break& b : breaks) {
        SCOPED_TRACE(b.name);
        bool broken = false;
        Monkey::Options options;
        options.seed = 3;
        options.frames = 60000;
        options.recoveryEvery = b.recoveryEvery;
        // Once broken is true, apply is not called again. The captured references stay valid
        // because the whole run happens inside this pass of the loop.
        options.afterFrame = [&] { broken = broken || b.apply(); };
        const std::string report = runMonkey(options);
        // An empty report fails here too, so a break that goes unnoticed is caught. Only the first
        // line of the report is shown on a mismatch.
        EXPECT_NE(report.find(b.reported), std::string::npos) << report.substr(0, report.find('\n'));
        EXPECT_NE(report.find("monkey seed 3, frame "), std::string::npos);
        EXPECT_NE(report.find("last inputs"), std::string::npos);
    }
}

}  // namespace
}  // namespace game_testing
