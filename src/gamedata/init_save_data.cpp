/*
 * Writes the starting values of the game's save keys. updateData resets the player records and
 * goal flags only for a version below 100, while initData resets the values passed between scenes
 * without a version check. init must come first, since the goal flags are written through the
 * keeper made there.
 */
#include "gamedata/init_save_data.h"

#include "data/data_key.h"
#include "data/state.h"
#include "gamedata/goal_keeper.h"

namespace data {

bool InitSaveData::init() {
    if (!Actor::init()) return false;
    engine::RefPtr<gamedata::GameDataGoalKeeper> keeper = gamedata::GameDataGoalKeeper::create();
    keeper_ = keeper.get();
    // Being a child keeps the keeper alive after the local reference goes; keeper_ is only a plain
    // pointer to it.
    addChild(keeper.get());
    return true;
}

void InitSaveData::updateData(int version) {
    updateVersion100(version);
}

void InitSaveData::updateVersion100(int version) {
    // A store at version 100 keeps its records; one at 99 or below has them cleared.
    if (version >= VERSION) return;
    writeIntegerData(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM, 0);
    writeIntegerData(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK, 0);
    writeIntegerData(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM, 0);
    keeper_->initGoalData(false);
    writeBoolData(DataKey::DATAKEY_BOOL_BRIDGE_GOAL_SUCCESS, false);
    for (int i = 0; i < GameConstData::NUM_GOAL_MEDAL; ++i)
        writeBoolMultiData(DataKey::DATAKEY_BOOL_MULTI_PLAYERDATA_GOAL_MEDAL, false, 1, i);
    // Comes last, so version 100 is written only after the records that belong to it.
    writeIntegerData(CommonDataKey::DATAKEY_INT_VERSION, VERSION);
}

void InitSaveData::initData() {
    initStartData();
    initDebugData();
}

void InitSaveData::initStartData() {
    writeIntegerData(DataKey::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK, 0);
    writeBoolData(DataKey::DATAKEY_BOOL_EYECATCH_SUCCESS_NUM, false);
    writeIntegerData(DataKey::DATAKEY_INT_BRIDGE_GOAL_PAGE, 1);
    writeIntegerData(DataKey::DATAKEY_INT_BRIDGE_GOAL_MEDAL_MESSAGE, INIT_VALUE_INT);
}

void InitSaveData::initDebugData() {
    if (ConstData::INIT_DEBUG == 3) keeper_->initGoalData(true);
}

}  // namespace data
