/*
 * Looks up the three shared services through getInstance() at each call, so classes using these
 * accessors keep no pointer of their own.
 */
#include "actor/singleton_function.h"

#include "save/read_save_data.h"
#include "scene/game_state.h"

lib::SingletonGameState* SingletonFunction::getState() const {
    return lib::SingletonGameState::getInstance();
}
lib::SingletonReadSaveData* SingletonFunction::getRead() const {
    return lib::SingletonReadSaveData::getInstance();
}
lib::SingletonChangeScene* SingletonFunction::getChangeScene() const {
    return lib::SingletonChangeScene::getInstance();
}
