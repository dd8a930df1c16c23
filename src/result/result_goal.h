// Goal progress after a run: the handler that brings the goals up to date once the run's totals are stored,
// and the bouncing notice shown while a newly achieved goal waits for the goal scene.
#pragma once

#include "actor/actor.h"
#include "save/read_save_data.h"
#include "widget/action_presets.h"

namespace engine {
class Sprite;
}
namespace gamedata {
class GameDataGoalKeeper;
}

namespace result {

class ResultGoalUpdateHandler : public Actor, public lib::WriteSaveData {
  public:
    static engine::RefPtr<ResultGoalUpdateHandler> create() {
        return engine::createWithInit<ResultGoalUpdateHandler>();
    }
    bool init() override;
    std::string getDescription() const override { return "result::ResultGoalUpdateHandler"; }

    // Both the run's count and the runs played are stored.
    bool isAllConfirmEnd();
    // Any condition still waiting for its clear animation on the goal scene.
    bool isUpdateCondition(gamedata::GameDataGoalKeeper* keeper);
    // Acts once per result screen.
    void updateGame(float dt);
};

class ResultGoalLabel : public Actor {
  public:
    static engine::RefPtr<ResultGoalLabel> create() { return engine::createWithInit<ResultGoalLabel>(); }
    bool init() override;
    std::string getDescription() const override { return "result::ResultGoalLabel"; }
    void createBoundAction();
    void endBoundAction();
    // Follows the new-goal flag while the result is active.
    void updateGame(float dt);

  private:
    engine::Sprite* sprite_ = nullptr;  // child
    data::BoundRounds bounce_;
};

}  // namespace result
