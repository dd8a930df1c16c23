// A seeded bot that plays the whole game through the real touch path: random touches biased to every
// button of every screen and to the shot area, holds of 1 to 40 frames, slides, second fingers and cancels,
// at random gaps. Some runs it aims (app::Bot) so that banners, long streaks, goals and medals come up.
// After every frame it checks what must hold whatever the player does; every 10,000 frames it walks back
// to the title through visible buttons. A failure names the seed, the frame, what broke and the last inputs.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/touch.h"

namespace engine {
class Node;
}

namespace game_testing {

class Monkey {
  public:
    struct Options {
        uint32_t seed = 1;
        uint64_t frames = 10000;
        uint64_t recoveryEvery = 10000;
        bool cancels = true;
        // Runs after every frame, before the checks (tests use it to break the game on purpose).
        std::function<void()> afterFrame;
    };
    // What it saw, so a test can tell that the steering reaches every screen.
    struct Coverage {
        std::map<int, int> stateEntries;  // flow state -> times entered
        int runsFinished = 0;
        int longRuns = 0;  // finished with 20 or more
        int goalVisits = 0;
        int medalsShown = 0;
        int launches = 0;
        int recoveries = 0;
        int cancels = 0;
        int secondFingers = 0;
        uint64_t frames = 0;
        void add(const Coverage& o) {
            for (auto [state, n] : o.stateEntries)
                stateEntries[state] += n;
            runsFinished += o.runsFinished;
            longRuns += o.longRuns;
            goalVisits += o.goalVisits;
            medalsShown += o.medalsShown;
            launches += o.launches;
            recoveries += o.recoveries;
            cancels += o.cancels;
            secondFingers += o.secondFingers;
            frames += o.frames;
        }
    };

    // `relaunch` ends the game and starts it again on the same data directory (the portal button ends it).
    Monkey(Options options, std::function<void()> relaunch);

    // Runs the frames. Empty when everything held, otherwise the report of the first failure.
    std::string run();
    const Coverage& coverage() const { return coverage_; }

    // The records the store must hold, as the monkey counted them.
    struct Records {
        int runs = 0, total = 0, best = 0;
        std::array<bool, 15> achieved{};
        std::array<bool, 3> medals{};
    };

  private:
    struct Input {
        uint64_t frame;
        engine::TouchPhase phase;
        int id;
        engine::Vec2 at;
    };
    struct Finger {
        bool down = false;
        engine::Vec2 at;
    };
    enum class Plan { Wild, Short, Long };

    void prepareRecords();
    void readRecords(Records& r) const;
    void stepFrame();
    void queue(engine::TouchPhase phase, int id, engine::Vec2 at);
    void planGesture();
    void steer();
    engine::Vec2 pickTarget();
    bool observe();
    void onStateChange(int from, int to);
    bool checkStore();
    bool checkButtons();
    bool recover();
    void restart();
    bool fail(const std::string& what);

    Options options_;
    std::function<void()> relaunch_;
    std::mt19937 rng_;
    Coverage coverage_;
    std::string failure_;

    uint64_t frame_ = 0;
    std::vector<Input> pending_;  // scheduled touches, sent when their frame comes
    std::deque<Input> recent_;    // the last inputs sent, for the report
    std::array<Finger, 2> fingers_{};
    uint64_t nextGesture_ = 0;
    bool recovering_ = false;

    // Flow bookkeeping.
    int state_ = 0;
    double stateTime_ = 0.0;  // game time since the state was entered
    int stateFrames_ = 0;
    std::deque<std::string> history_;  // recent state changes
    uint64_t lastCommit_ = 0;

    // The run under way.
    Plan plan_ = Plan::Wild;
    int target_ = 0;
    bool newGoals_ = false;  // the last run achieved something: lean towards the goal button
    float pausedBallY_ = 0.0f;
    int pausedImage_ = -1, pausedCount_ = -1;

    Records model_;
    uint64_t finishedAt_ = 0;  // the frame the last run finished
    uint64_t medalAt_ = 0;     // the frame the last medal zoom began
};

}  // namespace game_testing
