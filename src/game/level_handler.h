// The level the run's shot count has reached.
#pragma once

#include "actor/actor.h"
#include "game/run_rules.h"

namespace game {

// Keeps the level as state of its own, which climbs one step at a time and never drops, instead of
// recomputing it from the count on each read.
class GameLevelHandler : public Actor {
  public:
    static constexpr int NUM_LEVEL_SCORE_NUM = rules::LEVELS_PER_STEP;
    // A reference to the rules' array, so nothing is copied and the length stays part of the type.
    static constexpr const int (&ARRAY_SCORE_NUM)[std::size(rules::SHOTS_PER_LEVEL)] = rules::SHOTS_PER_LEVEL;
    static constexpr int MAX_LEVEL = rules::MAX_LEVEL;

    static engine::RefPtr<GameLevelHandler> create() { return engine::createWithInit<GameLevelHandler>(); }
    bool init() override;
    std::string getDescription() const override { return "game::GameLevelHandler"; }

    int getLevel() const { return level_; }
    // Changes lastCount_, so it is not a harmless query; updateGame relies on being its one caller
    // per count.
    bool isLevelUp(int count);
    // The level a shot count earns.
    static int targetLevel(int count) { return rules::levelForShots(count); }
    void updateGame(float dt);

  private:
    int level_ = 1;
    // Starts at 0 so that a counter still at 0 is not taken for a change.
    int lastCount_ = 0;
};

}  // namespace game
