/*
 * Shows the goal rows and the stamps on achieved goals, and holds the scene in a state of its own
 * while new stamps drop. setInitData fills each row or stamp from a GoalConditionBridgeData
 * record, and the actor's visibility then follows the current page. A stamp whose update flag is
 * set leaves CONFIRM_GOAL_CLEAR_ACTION open. The handler finds such a stamp on the shown page and
 * moves from FLOW_GOAL_START to FLOW_GOAL_CLEAR_ACTION; the stamps play and finish the confirm,
 * and the handler moves back.
 */
#include "goal/goal_conditions.h"

#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "gamedata/goal_keeper.h"
#include "goal/goal_pages.h"
#include "goal/goal_tags.h"
#include "scene/game_state.h"
#include "sound/sound.h"

namespace goal {

using data::GameConstData;
using data::GoalTag;
using data::State;

namespace {

// Rows and stamps refresh once per page change and forget it in every other state.
template <class T>
void takePartInPageChange(T& content, lib::SingletonGameState* state) {
    // The confirm is a latch, and viewPage reads the page number only on the first frame here, so
    // the new number must be stored before FLOW_GOAL_CHANGE begins.
    if (state->state() == State::FLOW_GOAL_CHANGE) {
        if (!content.isConfirmEnd(GameConstData::CONFIRM_GOAL_CHANGE)) {
            content.viewPage();
            content.finishConfirm(GameConstData::CONFIRM_GOAL_CHANGE);
        }
    } else {
        content.resetConfirm(GameConstData::CONFIRM_GOAL_CHANGE);
    }
}

}  // namespace

// --- row --------------------------------------------------------------------------------------------

bool GoalConditionLabel::init() {
    if (!BaseContent::init()) return false;
    initTag(GoalTag::GOAL_CLASS_LABEL_CONDITION);
    addEnableState(State::FLOW_GOAL_CHANGE);
    addConfirm(GameConstData::CONFIRM_GOAL_CHANGE);
    return true;
}

void GoalConditionLabel::setInitData(BaseBridgeData* data) {
    auto* record = dynamic_cast<GoalConditionBridgeData*>(data);
    if (!record) {
        engine::log("goal row: no condition record (tag %d)", getTag());
        return;
    }
    addChild(record);  // lives as long as the row
    index_ = record->getIndex();
    success_ = record->getSuccess();
    page_ = record->getPageIndex();
    setPosition(record->getContentPosition());
    // page_ must be set by now, as createLabelImage builds the file name from it.
    offImage_ = createLabelImage(index_, 1, success_);
    onImage_ = createLabelImage(index_, 2, success_);  // above the unlit one
    if (onImage_) onImage_->setVisible(success_);
    // Scheduled here and not in init, so a row without a record never updates.
    schedule(&GoalConditionLabel::updateGame);
    viewPage();
}

// Builds one layer of the row, unlit for kind 1 and lit for any other. Index 7 is row 7 % 5 = 2,
// so it shows the strip at y = 140. The returned pointer is a child of the row, or null if the
// picture could not be made.
engine::Sprite* GoalConditionLabel::createLabelImage(int index, int kind, bool) {
    const std::string file =
        "label_goal_condition" + std::to_string(page_) + (kind == 1 ? "_off" : "_on") + ".png";
    engine::RefPtr<engine::Sprite> s = engine::Sprite::create(file);
    if (!s) return nullptr;
    addChild(s.get());
    // Five 500 x 70 strips stacked from the top, one per row of the page.
    s->setTextureRect(engine::Rect(
        0.0f, 70.0f * static_cast<float>(index % GameConstData::NUM_GOAL_PAGE_CONDITION), 500.0f, 70.0f));
    return s.get();
}

void GoalConditionLabel::viewPage() {
    setVisible(readGoalPage() == page_);
}

void GoalConditionLabel::updateGame(float) {
    takePartInPageChange(*this, getState());
}

// --- stamp ------------------------------------------------------------------------------------------

bool GoalConditionClearLabel::init() {
    if (!BaseContent::init()) return false;
    initTag(GoalTag::GOAL_CLASS_LABEL_CONDITION_CLEAR);
    addConfirm(GameConstData::CONFIRM_GOAL_CLEAR_ACTION);
    addConfirm(GameConstData::CONFIRM_GOAL_CHANGE);
    addConfirm(CONFIRM_CLEAR_ACTION_UPDATE);
    addEnableState(State::FLOW_GOAL_CLEAR_ACTION);
    addEnableState(State::FLOW_GOAL_CHANGE);
    schedule(&GoalConditionClearLabel::updateGame);
    return true;
}

void GoalConditionClearLabel::setInitData(BaseBridgeData* data) {
    auto* record = dynamic_cast<GoalConditionBridgeData*>(data);
    if (!record) {
        engine::log("goal stamp: no condition record (tag %d)", getTag());
        // Nothing to wait for: never hold the scene in its stamp state.
        finishConfirm(GameConstData::CONFIRM_GOAL_CLEAR_ACTION);
        return;
    }
    updateKey_ = record->getUpdateKey();
    page_ = record->getPageIndex();
    success_ = record->getSuccess();
    setPosition(record->getContentPosition() + engine::Vec2(190.0f, 0.0f));
    createContentImage("label_goal_condition_clear.png");
    engine::Sprite* image = getContentImage();
    if (image) image->setVisible(false);
    // Without the update flag there is nothing to play: the stamp shows at once if achieved, and
    // its confirm is finished. With the flag set the picture stays hidden and the confirm open,
    // which is how the handler recognises it.
    if (!getRead()->readBoolData(updateKey_)) {
        if (image) image->setVisible(success_);
        finishConfirm(GameConstData::CONFIRM_GOAL_CLEAR_ACTION);
    }
    viewPage();
}

// This switches the actor, while the picture has its own visibility, so a stamp can count as
// visible before its picture has dropped.
void GoalConditionClearLabel::viewPage() {
    setVisible(readGoalPage() == page_);
}

void GoalConditionClearLabel::createFitAction() {
    engine::Sprite* image = getContentImage();
    // Cleared before anything moves, so leaving the scene mid-drop never shows it again.
    writeBoolData(updateKey_, false);
    // Without a picture the confirm is finished at once, or the handler would keep waiting in the
    // stamp state.
    if (!image) {
        endFitAction();
        return;
    }
    using namespace engine;
    image->setScale(4.0f);
    image->setVisible(true);
    // Shrinks from four times its size over 2 s, slowly at first and fastest on landing; the sound
    // comes then, and endFitAction 1 s later.
    image->runAction(Sequence::create(EaseIn::create(ScaleTo::create(2.0f, 1.0f), 2.0f),
                                      CallFunc::create(this, &GoalConditionClearLabel::soundFitAction),
                                      DelayTime::create(1.0f),
                                      CallFunc::create(this, &GoalConditionClearLabel::endFitAction)));
}

void GoalConditionClearLabel::soundFitAction() {
    lib::Sound::playSound(data::SoundData::SOUND_MEDAL_DECIDE);
}

void GoalConditionClearLabel::endFitAction() {
    finishConfirm(GameConstData::CONFIRM_GOAL_CLEAR_ACTION);
}

// CONFIRM_CLEAR_ACTION_UPDATE marks the drop as started and CONFIRM_GOAL_CLEAR_ACTION as ended;
// without the first, a new drop would begin on every frame of those 3 s. A stamp on another page
// fails isVisible and keeps its drop until that page is shown.
void GoalConditionClearLabel::updateGame(float) {
    if (getState()->state() == State::FLOW_GOAL_CLEAR_ACTION && isVisible() &&
        !isConfirmEnd(GameConstData::CONFIRM_GOAL_CLEAR_ACTION) &&
        !isConfirmEnd(CONFIRM_CLEAR_ACTION_UPDATE)) {
        finishConfirm(CONFIRM_CLEAR_ACTION_UPDATE);
        createFitAction();
    }
    takePartInPageChange(*this, getState());
}

// --- stamp handler ----------------------------------------------------------------------------------

namespace {

BaseManager* stampManagerOf(engine::Node* scene) {
    return lib::findChildByTag<BaseManager>(scene, GoalTag::GOAL_CLASS_MANAGER_CONDITION_CLEAR);
}

// A stamp on show whose action has not finished.
bool isStampPending(Actor* stamp) {
    return stamp->isVisible() && !stamp->isConfirmEnd(GameConstData::CONFIRM_GOAL_CLEAR_ACTION);
}

}  // namespace

bool GoalClearLabelActionHandler::init() {
    if (!Actor::init()) return false;
    initTag(GoalTag::GOAL_CLASS_HANDLER_CLEAR_LABEL_ACTION);
    addEnableState(State::FLOW_GOAL_START);
    addEnableState(State::FLOW_GOAL_CLEAR_ACTION);
    schedule(&GoalClearLabelActionHandler::updateGame);
    return true;
}

bool GoalClearLabelActionHandler::isUntilClearLabelAction() {
    BaseManager* stamps = stampManagerOf(getScene());
    return stamps && stamps->findContentChild(isStampPending);
}

// Not the plain opposite of isUntilClearLabelAction: with no manager or no stamps both give false,
// so an empty set never counts as a finished drop.
bool GoalClearLabelActionHandler::isEndClearLabelAction() {
    BaseManager* stamps = stampManagerOf(getScene());
    if (!stamps || stamps->getContentChildrenCount() == 0) return false;
    return !stamps->findContentChild(isStampPending);
}

// The state returns to start once no visible stamp is pending. Their confirms are finished by
// then, so the start state does not lead straight back; turning to a page with further pending
// stamps does.
void GoalClearLabelActionHandler::updateGame(float) {
    const int now = getState()->state();
    if (now == State::FLOW_GOAL_START) {
        if (isUntilClearLabelAction()) {
            getState()->changeState(State::FLOW_GOAL_CLEAR_ACTION);
            engine::log("達成アクションへ");
        }
    } else if (now == State::FLOW_GOAL_CLEAR_ACTION) {
        if (isEndClearLabelAction()) {
            getState()->changeState(State::FLOW_GOAL_START);
            engine::log("達成終了へ");
        }
    }
}

}  // namespace goal
