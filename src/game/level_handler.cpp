/*
 * Watches the scene's shot counter during play and raises the run's level towards the one that
 * count earns. The gauge parts read the level back, so a rise here changes the band and the marker
 * speed.
 */
#include "game/level_handler.h"

#include "game/game_tags.h"
#include "text/text_actor.h"

namespace game {

bool GameLevelHandler::init() {
    if (!Actor::init()) return false;
    initTag(data::GameTag::GAME_CLASS_HANDLER_LEVEL);
    addEnableState(data::State::FLOW_GAME_PLAY);
    schedule(&GameLevelHandler::updateGame);
    return true;
}

// Uses up the count it is given: asking again with the same number returns false. A changed count
// therefore raises the level by one at most, even if the target is further ahead.
bool GameLevelHandler::isLevelUp(int count) {
    if (count == lastCount_) return false;
    lastCount_ = count;
    return level_ < targetLevel(count);
}

void GameLevelHandler::updateGame(float) {
    if (!isStateRegister()) return;
    auto* counter = findInScene<BaseTextInfo>(data::GameTag::GAME_CLASS_TEXT_TIME);
    if (!counter) return;
    if (isLevelUp(counter->getNumData())) ++level_;
}

}  // namespace game
