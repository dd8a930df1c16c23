// Start-up: brings a store of any older version to the current one and resets the per-launch values.
// The framework's keys are here; the game's initialiser lives with the game (gamedata/init_save_data.h).
#pragma once

#include "actor/actor.h"
#include "save/read_save_data.h"

namespace data {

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

// The game's half of the start-up, made by the factory the application names.
class GameSaveInitialiser : public Actor, public WriteSaveData {
  public:
    virtual void updateData(int version) = 0;
    virtual void initData() = 0;
};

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

    using GameInitialiserFactory = engine::RefPtr<GameSaveInitialiser> (*)();
    // The application names the game's initialiser before the boot frame; none leaves the game's keys alone.
    static void setGameInitialiser(GameInitialiserFactory factory);

  private:
    GameSaveInitialiser* game_ = nullptr;
};

}  // namespace lib
