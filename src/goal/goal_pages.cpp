/*
 * Runs the paging of the goal scene and builds its condition rows. While loading, the factory
 * makes a row and a stamp for each condition and gives both the same record, filled through the
 * data builder. The current page lives in the save data. A page button stores a new page and moves
 * to FLOW_GOAL_CHANGE, in which the page label redraws and the rows and stamps report through
 * CONFIRM_GOAL_CHANGE that they are done. The finish handler waits for them and returns to
 * FLOW_GOAL_START, the state the buttons are enabled for.
 */
#include "goal/goal_pages.h"

#include <algorithm>
#include <string>

#include "data/data_key.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "gamedata/goal_keeper.h"
#include "goal/goal_tags.h"
#include "scene/game_state.h"
#include "sound/sound.h"

namespace goal {

using data::GameConstData;
using data::GoalTag;
using data::State;

// Returns the stored number as it is; the clamp is in changePage, so callers can see a page
// outside the range.
int readGoalPage() {
    return lib::SingletonReadSaveData::getInstance()->readIntegerData(
        data::DataKey::DATAKEY_INT_BRIDGE_GOAL_PAGE);
}

namespace {

// Shows and enables the button unless it would leave the pages.
void viewPageButton(TrembleButton* b, bool atEnd) {
    b->setVisible(!atEnd);
    if (atEnd)
        b->disableButton();
    else
        b->enableButton();
}

// A new page; the clamp also brings a page outside 1 to 3 (a damaged store) back onto the pages.
void changePage(lib::WriteSaveData* writer, int page) {
    writer->writeIntegerData(data::DataKey::DATAKEY_INT_BRIDGE_GOAL_PAGE,
                             std::clamp(page, 1, GameConstData::NUM_GOAL_PAGE));
    // Comes after the write, because the page label reads the stored page once in this state.
    lib::SingletonGameState::getInstance()->changeState(State::FLOW_GOAL_CHANGE);
}

void setUpManager(BaseManager* m, int tag, int state) {
    m->initTag(tag);
    const float w = m->getDisplayWidth(), h = m->getDisplayHeight();
    m->setTouchPos(engine::Vec2(w * 0.5f, h * 0.5f));
    m->setTouchSize(engine::Size(w, h));
    m->addEnableState(state);
}

bool isChangeDone(BaseManager* m) {
    // A missing manager counts as done, as does one with no unfinished content, so neither can
    // hold the scene in the change state.
    if (!m) return true;
    return !m->findContentChild(
        [](Actor* content) { return !content->isConfirmEnd(GameConstData::CONFIRM_GOAL_CHANGE); });
}

}  // namespace

// --- buttons ----------------------------------------------------------------------------------------

bool GoalCloseButton::init() {
    if (!TrembleButton::init()) return false;
    initOneImageButton(GoalTag::GOAL_CLASS_BUTTON_CLOSE, "button_goal_close.png",
                       {getDisplayWidth() * 0.5f, getDisplayStartHeight() + 100.0f},
                       {State::FLOW_GOAL_START});
    return true;
}

void GoalCloseButton::executeContent() {
    lib::Sound::playSound(data::SoundData::SOUND_BUTTON_BACK);
    // Puts the stored page back to 1, so the page last viewed is not kept for the next visit.
    writeIntegerData(data::DataKey::DATAKEY_INT_BRIDGE_GOAL_PAGE, 1);
    getChangeScene()->popScene();
}

bool GoalNextPageButton::init() {
    if (!TrembleButton::init()) return false;
    initOneImageButton(GoalTag::GOAL_CLASS_BUTTON_PAGE_NEXT, "button_goal_page_next.png",
                       {getDisplayEndWidth() - 120.0f, getDisplayStartHeight() + 200.0f},
                       {State::FLOW_GOAL_START});
    schedule(&GoalNextPageButton::updateGame);
    viewButton();
    return true;
}

void GoalNextPageButton::executeContent() {
    changePage(this, std::min(readGoalPage() + 1, GameConstData::NUM_GOAL_PAGE));
}

void GoalNextPageButton::viewButton() {
    // Tests for equality, so a stored page of 5 leaves this button shown; a touch then gives
    // min(6, 3) = 3 and the page is valid again.
    viewPageButton(this, readGoalPage() == GameConstData::NUM_GOAL_PAGE);
}

void GoalNextPageButton::updateGame(float) {
    // Looked at each frame, since the other button can change the page too.
    viewButton();
}

bool GoalPrevPageButton::init() {
    if (!TrembleButton::init()) return false;
    initOneImageButton(GoalTag::GOAL_CLASS_BUTTON_PAGE_PREV, "button_goal_page_prev.png",
                       {getDisplayStartWidth() + 120.0f, getDisplayStartHeight() + 200.0f},
                       {State::FLOW_GOAL_START});
    schedule(&GoalPrevPageButton::updateGame);
    viewButton();
    return true;
}

void GoalPrevPageButton::executeContent() {
    // From page 1 this stays at 1; a stored 5 gives 4, which changePage clamps to 3.
    changePage(this, std::max(readGoalPage() - 1, 1));
}

void GoalPrevPageButton::viewButton() {
    viewPageButton(this, readGoalPage() == 1);
}

void GoalPrevPageButton::updateGame(float) {
    viewButton();
}

// --- page label -------------------------------------------------------------------------------------

bool GoalPageLabel::init() {
    if (!Actor::init()) return false;
    initTag(GoalTag::GOAL_CLASS_LABEL_PAGE);
    setPosition(getDisplayWidth() * 0.5f, getDisplayStartHeight() + 200.0f);
    addEnableState(State::FLOW_GOAL_CHANGE);
    addConfirm(GameConstData::CONFIRM_GOAL_CHANGE);
    schedule(&GoalPageLabel::updateGame);
    createLabelImage();
    return true;
}

void GoalPageLabel::createLabelImage() {
    // image_ does not own the sprite, and taking it from its parent can free it. Clearing the
    // pointer here keeps it from dangling if the new file fails to load.
    if (image_) {
        image_->removeFromParent();
        image_ = nullptr;
    }
    const std::string file = "label_goal_page_" + std::to_string(readGoalPage()) + ".png";
    if (engine::RefPtr<engine::Sprite> s = engine::Sprite::create(file)) {
        image_ = s.get();
        addChild(s.get());
    }
}

void GoalPageLabel::updateGame(float) {
    if (isStateRegister(State::FLOW_GOAL_CHANGE)) {
        // The confirm limits the redraw to once per change instead of once per frame, and tells
        // the finish handler that the label is ready.
        if (!isConfirmEnd(GameConstData::CONFIRM_GOAL_CHANGE)) {
            createLabelImage();
            finishConfirm(GameConstData::CONFIRM_GOAL_CHANGE);
        }
    } else {
        // Reset in the other states, so the next change finds the confirm open and redraws.
        resetConfirm(GameConstData::CONFIRM_GOAL_CHANGE);
    }
}

// --- managers ---------------------------------------------------------------------------------------

bool GoalConditionManager::init() {
    if (!BaseManager::init()) return false;
    setUpManager(this, GoalTag::GOAL_CLASS_MANAGER_CONDITION, State::FLOW_GOAL_START);
    return true;
}

bool GoalConditionClearLabelManager::init() {
    if (!BaseManager::init()) return false;
    setUpManager(this, GoalTag::GOAL_CLASS_MANAGER_CONDITION_CLEAR, State::FLOW_GOAL_START);
    return true;
}

bool GoalMedalManager::init() {
    if (!BaseManager::init()) return false;
    setUpManager(this, GoalTag::GOAL_CLASS_MANAGER_MEDAL, State::FLOW_GOAL_MEDAL_MESSAGE);
    return true;
}

// --- condition factory ------------------------------------------------------------------------------

bool GoalConditionFactory::init() {
    if (!BaseFactory::init()) return false;
    initTag(GoalTag::GOAL_CLASS_FACTORY_CONDITION);
    addPrepareFactoryData(State::FLOW_GOAL_LOAD);
    return true;
}

engine::RefPtr<Actor> GoalConditionFactory::createCondition(int tag, int managerTag, BaseCreator* creator) {
    auto* manager = findInScene<BaseManager>(managerTag);
    if (!manager) {
        engine::log("goal factory: no manager %d for tag %d", managerTag, tag);
        return nullptr;
    }
    return createContent(tag, manager, creator);
}

// Makes one row and its stamp per call and returns true once nothing is left to make. count is the
// number of conditions handled so far and also the index of the next one.
bool GoalConditionFactory::prepareContentFactory(int count) {
    if (count >= GameConstData::NUM_GOAL_PAGE * GameConstData::NUM_GOAL_PAGE_CONDITION) return true;
    auto* creator = findInScene<BaseCreator>(GoalTag::GOAL_CLASS_CREATOR_UI);
    auto* builder = findInScene<BaseContentAddBridgeData>(GoalTag::GOAL_CLASS_ADDDATA_CONDITION);
    if (!creator || !builder) {
        // Without them no row can be made; ending here lets the scene open instead of waiting for ever.
        engine::log("goal factory: no UI creator or condition data; %d of the rows made", count);
        return true;
    }
    engine::RefPtr<Actor> row =
        createCondition(GoalTag::GOAL_CLASS_LABEL_CONDITION, GoalTag::GOAL_CLASS_MANAGER_CONDITION, creator);
    engine::RefPtr<Actor> stamp = createCondition(GoalTag::GOAL_CLASS_LABEL_CONDITION_CLEAR,
                                                  GoalTag::GOAL_CLASS_MANAGER_CONDITION_CLEAR, creator);
    engine::RefPtr<GoalConditionBridgeData> record = GoalConditionBridgeData::create();
    calcContentData(record.get(), builder, count);
    // Either can be null, for example when its manager is missing; the other still gets its data.
    if (row) row->setInitData(record.get());
    if (stamp) stamp->setInitData(record.get());
    // Counted even if the row or stamp could not be made, so a failed one is skipped instead of
    // being tried again for ever.
    addInitCount();
    return false;
}

// --- condition data ---------------------------------------------------------------------------------

bool GoalConditionAddBridgeData::init() {
    if (!BaseContentAddBridgeData::init()) return false;
    initTag(GoalTag::GOAL_CLASS_ADDDATA_CONDITION);
    return true;
}

int GoalConditionAddBridgeData::calcPageIndex(int index) {
    // Indexes count from 0 and pages from 1: with n = NUM_GOAL_PAGE_CONDITION, 0 to n - 1 are on
    // page 1 and n opens page 2.
    return index / GameConstData::NUM_GOAL_PAGE_CONDITION + 1;
}

engine::Vec2 GoalConditionAddBridgeData::calcPosition(int index) {
    // The remainder starts again at the top for each page; the first three rows lie at y 215, 145
    // and 75.
    return {0.0f, 215.0f - 70.0f * static_cast<float>(index % GameConstData::NUM_GOAL_PAGE_CONDITION)};
}

BaseContentBridgeData* GoalConditionAddBridgeData::addContentBridgeData(BaseContentBridgeData* record,
                                                                        int index) {
    auto* condition = dynamic_cast<GoalConditionBridgeData*>(record);
    auto* keeper = findInScene<gamedata::GameDataGoalKeeper>(data::GameDataTag::GAMEDATA_CLASS_KEEPER_GOAL);
    // On failure the record goes back as it came, with none of the fields below set.
    if (!condition || !keeper) {
        engine::log("goal condition data: no record or no goal keeper for condition %d", index);
        return record;
    }
    condition->setIndex(index);
    condition->setPageIndex(calcPageIndex(index));
    condition->setSuccess(keeper->isConditionSuccess(index));
    condition->setContentPosition(calcPosition(index));
    condition->setUpdateKey(keeper->getConditionUpdateKey(index));
    return record;
}

// --- change finish ----------------------------------------------------------------------------------

bool GoalChangeFinishHandler::init() {
    if (!Actor::init()) return false;
    initTag(GoalTag::GOAL_CLASS_HANDLER_CHANGE_FINISH);
    addEnableState(State::FLOW_GOAL_CHANGE);
    schedule(&GoalChangeFinishHandler::updateGame);
    return true;
}

void GoalChangeFinishHandler::updateGame(float) {
    if (!isStateRegister()) return;
    engine::Node* scene = getScene();
    if (!scene) return;
    auto* label = lib::findChildByTag<Actor>(scene, GoalTag::GOAL_CLASS_LABEL_PAGE);
    // A missing label does not block the change. The label resets its confirm outside this state,
    // so a finished one seen here belongs to the current change.
    if (label && !label->isConfirmEnd(GameConstData::CONFIRM_GOAL_CHANGE)) return;
    if (!isChangeDone(lib::findChildByTag<BaseManager>(scene, GoalTag::GOAL_CLASS_MANAGER_CONDITION)) ||
        !isChangeDone(lib::findChildByTag<BaseManager>(scene, GoalTag::GOAL_CLASS_MANAGER_CONDITION_CLEAR)))
        return;
    getState()->changeState(State::FLOW_GOAL_START);
}

}  // namespace goal
