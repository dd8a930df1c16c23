// Start-up: brings a store of any older version to the current one and resets the per-launch values.
#pragma once

#include "actor/actor.h"
#include "save/read_save_data.h"

namespace gamedata {
class GameDataGoalKeeper;
}

namespace data {

// The game's keys.
class InitSaveData : public Actor, public lib::WriteSaveData {
  public:
    static engine::RefPtr<InitSaveData> create() { return engine::createWithInit<InitSaveData>(); }
    bool init() override;
    std::string getDescription() const override { return "data::InitSaveData"; }

    void updateData(int version);
    void updateVersion100(int version);
    void initData();
    void initStartData();
    void initDebugData();

    static constexpr int VERSION = 100;

  private:
    gamedata::GameDataGoalKeeper* keeper_ = nullptr;
};

// Kept for the framework; the game never makes one.
class ResetDataDelegate : public Actor, public lib::WriteSaveData {
  public:
    static engine::RefPtr<ResetDataDelegate> create() { return engine::createWithInit<ResetDataDelegate>(); }
    bool init() override { return Actor::init(); }
    void trashResetData() {}
    void gameEndResetData() {}
};

}  // namespace data

namespace lib {

// The framework's keys; holds the game's initialiser as its child.
class InitBaseSaveData : public Actor, public WriteSaveData {
  public:
    static engine::RefPtr<InitBaseSaveData> create() { return engine::createWithInit<InitBaseSaveData>(); }
    bool init() override;
    std::string getDescription() const override { return "lib::InitBaseSaveData"; }

    void updateData(int version);
    void baseUpdateData(int version);
    void initData();
    void baseInitData();

    static constexpr int VERSION = 10;

  private:
    data::InitSaveData* game_ = nullptr;
};

}  // namespace lib
