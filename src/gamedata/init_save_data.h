// Start-up for the game's keys: the player records, the goal flags and the values one scene leaves for
// the next.
#pragma once

#include "save/init_save_data.h"

namespace gamedata {
class GameDataGoalKeeper;
}

namespace data {

// The game's keys.
class InitSaveData : public lib::GameSaveInitialiser {
  public:
    static engine::RefPtr<InitSaveData> create() { return engine::createWithInit<InitSaveData>(); }
    bool init() override;
    std::string getDescription() const override { return "data::InitSaveData"; }

    void updateData(int version) override;
    void updateVersion100(int version);
    void initData() override;
    void initStartData();
    void initDebugData();

    static constexpr int VERSION = 100;

  private:
    gamedata::GameDataGoalKeeper* keeper_ = nullptr;
};

}  // namespace data
