/*
 * Brings the goals up to date after a run and shows a bouncing notice when one is newly achieved.
 * The handler keeps polling until the panel's run-count and runs-played texts have both confirmed
 * and the settings store has nothing in flight, then lets the goal keeper re-evaluate and raises a
 * stored flag. The label has no link to the handler: it follows that flag alone, and the panel's
 * goal button lowers it again.
 */
#include "result/result_goal.h"

#include "data/data_key.h"
#include "engine/action.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "game/game_tags.h"
#include "gamedata/goal_keeper.h"
#include "result/result_tags.h"
#include "scene/game_state.h"
#include "widget/action_presets.h"

namespace result {

using data::GameConstData;
using data::ResultTag;

// --- goal update ------------------------------------------------------------------------------------

bool ResultGoalUpdateHandler::init() {
    if (!Actor::init()) return false;
    initTag(ResultTag::RESULT_CLASS_HANDLER_GOAL_UPDATE);
    addEnableState(data::State::FLOW_GAME_RESULT);
    schedule(&ResultGoalUpdateHandler::updateGame);
    addConfirm(GameConstData::CONFIRM_RESULT);
    return true;
}

bool ResultGoalUpdateHandler::isAllConfirmEnd() {
    engine::Node* scene = getScene();
    engine::Node* panel = scene ? scene->getChildByTag(data::GameTag::GAME_CLASS_SCENE_RESULT) : nullptr;
    // A missing panel, like a missing text below, reads as not confirmed, so updateGame goes on
    // waiting.
    if (!panel) return false;
    auto* clear = lib::findChildByTag<Actor>(panel, ResultTag::RESULT_CLASS_TEXT_CLEAR_TIME);
    auto* plays = lib::findChildByTag<Actor>(panel, ResultTag::RESULT_CLASS_TEXT_PLAY_NUM);
    return clear && plays && clear->isConfirmEnd(GameConstData::CONFIRM_RESULT) &&
           plays->isConfirmEnd(GameConstData::CONFIRM_RESULT);
}

bool ResultGoalUpdateHandler::isUpdateCondition(gamedata::GameDataGoalKeeper* keeper) {
    if (!keeper) return false;
    for (int i = 0; i < keeper->getConditionSize(); ++i)
        if (keeper->isConditionUpdate(i)) return true;
    return false;
}

void ResultGoalUpdateHandler::updateGame(float) {
    // Never before the run's totals are stored, and on the disk (or their commit has failed).
    if (!isStateRegister() || !isAllConfirmEnd()) return;
    if (engine::SettingsStore::getInstance()->hasWritesInFlight()) return;
    auto* keeper = findInScene<gamedata::GameDataGoalKeeper>(data::GameDataTag::GAMEDATA_CLASS_KEEPER_GOAL);
    if (!keeper) {
        engine::log("result: no goal keeper in the scene; goals are not updated after this run");
    } else {
        // Must come before the question below: isUpdateCondition only asks the keeper and
        // recomputes nothing itself.
        keeper->updateConditionAllData();
        if (isUpdateCondition(keeper)) {
            writeBoolData(data::DataKey::DATAKEY_BOOL_BRIDGE_GOAL_SUCCESS, true);
            finishConfirm(GameConstData::CONFIRM_RESULT);
        }
    }
    // Reached without a keeper too, so its absence is logged once and not at each call.
    unschedule(&ResultGoalUpdateHandler::updateGame);
}

// --- new-goal notice --------------------------------------------------------------------------------

bool ResultGoalLabel::init() {
    if (!Actor::init()) return false;
    initTag(ResultTag::RESULT_CLASS_LABEL_GOAL);
    setPosition(getDisplayEndWidth() - 50.0f, getDisplayHeight() * 0.5f - 270.0f);
    addEnableState(data::State::FLOW_GAME_RESULT);
    if (engine::RefPtr<engine::Sprite> s = engine::Sprite::create("label_title_goal.png")) {
        sprite_ = s.get();
        addChild(s.get());
    }
    schedule(&ResultGoalLabel::updateGame);
    setVisible(false);
    // The bounce runs from the start, even while hidden; updateGame only switches visibility.
    createBoundAction();
    return true;
}

void ResultGoalLabel::createBoundAction() {
    if (!sprite_) return;
    // Each round starts from full size, whatever scale the last one left. The end callback starts
    // the next round, so the bounce repeats without end.
    sprite_->setScale(1.0f);
    bounce_.run(sprite_, this, &ResultGoalLabel::endBoundAction);
}

void ResultGoalLabel::endBoundAction() {
    createBoundAction();
}

void ResultGoalLabel::updateGame(float) {
    if (!isStateRegister()) return;
    // Read anew at each call, so the notice also goes away once the goal button has cleared the
    // flag.
    setVisible(getRead()->readBoolData(data::DataKey::DATAKEY_BOOL_BRIDGE_GOAL_SUCCESS));
}

}  // namespace result
