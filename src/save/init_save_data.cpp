/*
 * Brings the framework's stored values up to the current version and resets the per-launch ones,
 * handing each step on to the game's initialiser when there is one. The factory must be set before
 * init runs, since it is called only there.
 */
#include "save/init_save_data.h"

#include <ctime>

#include "data/data_key.h"
#include "data/state.h"

namespace lib {

namespace {
InitBaseSaveData::GameInitialiserFactory gameInitialiser = nullptr;
}

void InitBaseSaveData::setGameInitialiser(GameInitialiserFactory factory) {
    gameInitialiser = factory;
}

bool InitBaseSaveData::init() {
    if (!Actor::init()) return false;
    engine::RefPtr<GameSaveInitialiser> game = gameInitialiser ? gameInitialiser() : nullptr;
    game_ = game.get();
    // As a child the initialiser outlives the local RefPtr; game_ is only a raw pointer to it.
    if (game) addChild(game.get());
    return true;
}

void InitBaseSaveData::updateData(int version) {
    if (data::ConstData::INIT_DEBUG != 0) version = 0;
    baseUpdateData(version);
    if (game_) game_->updateData(version);
}

void InitBaseSaveData::baseUpdateData(int version) {
    if (version >= VERSION) return;
    using K = data::CommonDataKey;
    writeBoolData(K::DATAKEY_BOOL_SOUND, true);
    writeIntegerData(K::DATAKEY_INT_TOTAL_PLAY_NUM, 0);
    writeFloatData(K::DATAKEY_FLOAT_PLAY_TIME, 0.0f);
    writeBoolData(K::DATAKEY_BOOL_REVIEW_END, false);
    writeBoolData(K::DATAKEY_BOOL_PUSH_OBSERVER, true);
    writeIntegerData(K::DATAKEY_INT_PAUSE_TIME, static_cast<int32_t>(std::time(nullptr)));
    // Written last: outside a batch each write commits by itself, so an interrupted run does not
    // yet carry the new version.
    writeIntegerData(K::DATAKEY_INT_VERSION, VERSION);
}

void InitBaseSaveData::initData() {
    baseInitData();
    if (game_) game_->initData();
}

void InitBaseSaveData::baseInitData() {
    writeStringData(data::CommonDataKey::DATAKEY_STR_RESUME_BGM_NAME, "");
}

}  // namespace lib
