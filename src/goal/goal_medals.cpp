/*
 * Shows the goal medals and presents newly earned ones one at a time, driven by the scene state
 * and a medal number in the save data. On its first update a label hides itself, stays shown or is
 * left pending. In FLOW_GOAL_START the handler stores the number of the first pending label and
 * moves to FLOW_GOAL_MEDAL_ACTION, where the label with that index zooms in. In
 * FLOW_GOAL_MEDAL_MESSAGE the message with the same index then shows with falling stars. A touch
 * clears the number and returns to FLOW_GOAL_START, where the handler can pick the next medal.
 */
#include "goal/goal_medals.h"

#include <cmath>
#include <string>

#include "data/data_key.h"
#include "engine/action.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "gamedata/goal_keeper.h"
#include "goal/goal_pages.h"
#include "goal/goal_tags.h"
#include "scene/game_state.h"
#include "sound/sound.h"
#include "widget/action_presets.h"

namespace goal {

using data::DataKey;
using data::GameConstData;
using data::GoalTag;
using data::State;

// --- medal label ------------------------------------------------------------------------------------

bool GoalMedalLabel::init() {
    if (!BaseContent::init()) return false;
    initTag(GoalTag::GOAL_CLASS_LABEL_MEDAL);
    addEnableState(State::FLOW_GOAL_MEDAL_ACTION);
    // While unfinished, this confirm marks the medal as waiting for its presentation; the handler
    // searches for it.
    addConfirm(GameConstData::CONFIRM_GOAL_MEDAL_ACTION);
    schedule(&GoalMedalLabel::updateGame);
    addConfirm(CONFIRM_INIT);
    return true;
}

void GoalMedalLabel::setInitData(BaseBridgeData* data) {
    auto* record = dynamic_cast<GoalMedalBridgeData*>(data);
    if (!record) {
        engine::log("goal medal: no medal record (tag %d)", getTag());
        return;
    }
    addChild(record);  // lives as long as the label
    index_ = record->getIndex();
    viewLimit_ = record->getViewLimit();
    colorName_ = record->getColorName();
    createMedalImage(colorName_);
    setPosition(calcPosition(index_));
}

void GoalMedalLabel::createMedalImage(const std::string& colour) {
    engine::RefPtr<engine::Sprite> s = engine::Sprite::create("label_goal_medal_" + colour + ".png");
    if (!s) return;
    createContentImage(s.get());
    s->setVisible(true);
}

engine::Vec2 GoalMedalLabel::calcPosition(int index) const {
    // Columns are 140 apart with index 1 in the middle: 0, 1 and 2 give x of -140, 0 and 140.
    return {static_cast<float>(index - 1) * 140.0f,
            (getDisplayEndHeight() - 210.0f) - getDisplayHeight() * 0.5f};
}

void GoalMedalLabel::overClearPercent() {
    const bool presented =
        getRead()->readBoolMultiData(DataKey::DATAKEY_BOOL_MULTI_PLAYERDATA_GOAL_MEDAL, 1, index_);
    auto* keeper = findInScene<gamedata::GameDataGoalKeeper>(data::GameDataTag::GAMEDATA_CLASS_KEEPER_GOAL);
    if (!keeper) {
        engine::log("goal medal: no goal keeper; medal %d not shown", index_);
        setVisible(false);
        finishConfirm(GameConstData::CONFIRM_GOAL_MEDAL_ACTION);
        return;
    }
    // A percentage equal to the limit counts as earned. Below it the confirm is finished but the
    // presented flag stays unwritten, so the handler passes over the medal now and it can still be
    // presented on a later visit.
    if (keeper->getConditionPercent() < viewLimit_) {
        setVisible(false);
        finishConfirm(GameConstData::CONFIRM_GOAL_MEDAL_ACTION);
    } else if (presented) {
        finishConfirm(GameConstData::CONFIRM_GOAL_MEDAL_ACTION);
    } else {
        setVisible(false);  // waits for its presentation
    }
}

void GoalMedalLabel::createScaleAction() {
    setVisible(true);
    engine::Sprite* medal = getContentImage();
    lib::Sound::playSound(data::SoundData::SOUND_MEDAL_SMALL);
    if (!medal) {
        // Without an image there is no sequence to call this later, and the scene would stay in
        // FLOW_GOAL_MEDAL_ACTION.
        endScaleAction();
        return;
    }
    using namespace engine;
    // Only the image is scaled, from ten times its size to 1 in two seconds, so the label's other
    // children keep their size. With the pause after the landing sound, the message state comes
    // about three seconds after the start.
    medal->setScale(10.0f);
    medal->runAction(Sequence::create(EaseIn::create(ScaleTo::create(2.0f, 1.0f), 2.0f),
                                      CallFunc::create(this, &GoalMedalLabel::soundScaleAction),
                                      DelayTime::create(1.0f),
                                      CallFunc::create(this, &GoalMedalLabel::endScaleAction)));
}

void GoalMedalLabel::soundScaleAction() {
    lib::Sound::playSound(data::SoundData::SOUND_MEDAL_DECIDE);
}

void GoalMedalLabel::endScaleAction() {
    getState()->changeStateFrom(State::FLOW_GOAL_MEDAL_ACTION, State::FLOW_GOAL_MEDAL_MESSAGE);
}

void GoalMedalLabel::updateGame(float) {
    // The decision waits for the first update because it needs index_ and viewLimit_, which
    // setInitData fills after init, and finds the keeper through the scene.
    if (!isConfirmEnd(CONFIRM_INIT)) {
        finishConfirm(CONFIRM_INIT);
        overClearPercent();
    }
    if (!isStateRegister()) return;
    if (isConfirmEnd(GameConstData::CONFIRM_GOAL_MEDAL_ACTION)) return;
    if (getRead()->readIntegerData(DataKey::DATAKEY_INT_BRIDGE_GOAL_MEDAL_MESSAGE) != index_) return;
    // Presented from now on, even if the scene is left during the zoom.
    writeBoolMultiData(DataKey::DATAKEY_BOOL_MULTI_PLAYERDATA_GOAL_MEDAL, true, 1, index_);
    // Finished before the zoom starts, so the check above keeps later frames from restarting it,
    // and the handler moves on to the next medal afterwards.
    finishConfirm(GameConstData::CONFIRM_GOAL_MEDAL_ACTION);
    createScaleAction();
}

// --- medal glow -------------------------------------------------------------------------------------

bool GoalMedalEffect::init() {
    if (!Actor::init()) return false;
    initTag(GoalTag::GOAL_CLASS_EFFECT_MEDAL);
    setPosition(0.0f, 0.0f);
    addEnableState(State::FLOW_GOAL_START);
    if (engine::RefPtr<engine::Sprite> s = engine::Sprite::create("effect_goal_medal.png")) {
        glow_ = s.get();
        glow_->setVisible(true);
        addChild(s.get());
    }
    schedule(&GoalMedalEffect::updateGame);
    return true;
}

void GoalMedalEffect::createRotateAction() {
    if (!glow_) return;
    using namespace engine;
    // A thousand turns of three seconds last 50 minutes; the callback then starts the same
    // sequence again.
    glow_->runAction(Sequence::create(Repeat::create(RotateBy::create(3.0f, 360.0f), 1000),
                                      CallFunc::create(this, &GoalMedalEffect::endRotateAction)));
}

void GoalMedalEffect::endRotateAction() {
    createRotateAction();
}

void GoalMedalEffect::updateGame(float) {
    // The label decides in its first update, which runs before this one, so a hidden medal never glows.
    engine::Node* label = getParent();
    // Keeps polling while the label is hidden. The state is not checked, because a pending medal
    // first shows in FLOW_GOAL_MEDAL_ACTION, which this actor does not register.
    if (!label || !label->isVisible()) return;
    createRotateAction();
    // Without this, each frame would add another rotation to the glow.
    unschedule(&GoalMedalEffect::updateGame);
}

// --- medal message ----------------------------------------------------------------------------------

bool GoalMedalMessage::init() {
    if (!BaseManager::init()) return false;
    initTag(GoalTag::GOAL_CLASS_MESSAGE_MEDAL);
    const float w = getDisplayWidth(), h = getDisplayHeight();
    setTouchPos(engine::Vec2(w * 0.5f, h * 0.5f));
    setTouchSize(engine::Size(w, h));
    addEnableState(State::FLOW_GOAL_MEDAL_MESSAGE);
    schedule(&GoalMedalMessage::updateGame);
    return true;
}

void GoalMedalMessage::setInitData(BaseBridgeData* data) {
    auto* record = dynamic_cast<GoalMedalBridgeData*>(data);
    if (!record) {
        engine::log("goal medal message: no medal record (tag %d)", getTag());
        return;
    }
    colorName_ = record->getColorName();
    index_ = record->getIndex();
    // Indexes count from 0, so the last medal, NUM_GOAL_MEDAL - 1, gets the special sound.
    soundName_ = index_ + 1 == GameConstData::NUM_GOAL_MEDAL ? data::SoundData::SOUND_RESULT_NEWRECORD
                                                             : data::SoundData::SOUND_RESULT;
    if (engine::RefPtr<engine::Sprite> s =
            engine::Sprite::create("message_goal_medal_" + colorName_ + ".png")) {
        message_ = s.get();
        addChild(s.get());
    }
    addConfirm(CONFIRM_SOUND);
}

namespace {

BaseActionFactory* starEffectOf(engine::Node* scene) {
    return lib::findChildByTag<BaseActionFactory>(scene, GoalTag::GOAL_CLASS_EFFECT_MEDAL_STAR);
}

}  // namespace

void GoalMedalMessage::updateGame(float) {
    if (!isStateRegister()) {
        setVisible(false);
        return;
    }
    if (getRead()->readIntegerData(DataKey::DATAKEY_INT_BRIDGE_GOAL_MEDAL_MESSAGE) != index_) return;
    // The confirm keeps the sound and the stars from starting again on each frame the message is
    // up.
    if (!isConfirmEnd(CONFIRM_SOUND)) {
        if (BaseActionFactory* stars = starEffectOf(getScene())) {
            stars->startAction();
            stars->setVisible(true);
        }
        lib::Sound::playSound(soundName_);
        finishConfirm(CONFIRM_SOUND);
    }
    setVisible(true);
}

void GoalMedalMessage::touchEndInfo(engine::Vec2 location, int) {
    // Visibility is tested because a message of another medal is enabled in the same state; only
    // the one on screen may end the presentation.
    if (!isVisible() || !isStateRegister() || !isTouchArea(location)) return;
    if (BaseActionFactory* stars = starEffectOf(getScene())) {
        stars->endAction();
        stars->setVisible(false);
    }
    // Cleared before the state changes, so the old number matches no index; the handler writes a
    // new one if another medal is pending.
    writeIntegerData(DataKey::DATAKEY_INT_BRIDGE_GOAL_MEDAL_MESSAGE, data::INIT_VALUE_INT);
    getState()->changeState(State::FLOW_GOAL_START);
}

// --- star shower ------------------------------------------------------------------------------------

bool GoalMedalStarEffect::init() {
    if (!BaseActionFactory::init()) return false;
    initTag(GoalTag::GOAL_CLASS_EFFECT_MEDAL_STAR);
    addEnableState(State::FLOW_GOAL_MEDAL_MESSAGE);
    setOnceCreateNum(2);
    setOnceSpaceTimer(0.3f);
    setCreateImageName("effect_result_star.png");
    return true;
}

void GoalMedalStarEffect::createAction(engine::Sprite* sprite, engine::RefPtr<engine::CallFunc> endCallback) {
    using namespace engine;
    const double r1 = random::nextUnit();
    const double r2 = random::nextUnit();
    const double r3 = random::nextUnit();
    // Picks one of five frames lying side by side, each 55 wide: r1 = 0.5 gives 2.5, cut to 2, so
    // the frame starts at x 110.
    sprite->setTextureRect(Rect(static_cast<float>(std::trunc(r1 * 5.0)) * 55.0f, 0.0f, 55.0f, 55.0f));
    const float x = static_cast<float>(r2) * getDisplayWidth();
    sprite->setPosition(x, getDisplayEndHeight() + 100.0f);  // just above the top edge
    const float fall = 1.0f + static_cast<float>(r3) * 2.0f;
    // With r3 = 0.5, fall is 2.0 and floor(3.0) gives 3 one-second turns. The count is greater
    // than fall for any value, and Spawn ends with its longest part, so endCallback waits for the
    // turns.
    auto turns =
        Repeat::create(RotateBy::create(1.0f, 360.0f), static_cast<unsigned>(std::floor(fall + 1.0f)));
    sprite->runAction(Sequence::create(
        Spawn::create(lib::tool::ActionFall::createRainAction(Vec2(x, -100.0f), fall), turns), endCallback));
}

// --- medal handler ----------------------------------------------------------------------------------

bool GoalMedalActionHandler::init() {
    if (!Actor::init()) return false;
    initTag(GoalTag::GOAL_CLASS_HANDLER_MEDAL_ACTION);
    addEnableState(State::FLOW_GOAL_START);
    schedule(&GoalMedalActionHandler::updateGame);
    return true;
}

int GoalMedalActionHandler::isUntilMedalAction() {
    auto* manager = findInScene<BaseManager>(GoalTag::GOAL_CLASS_MANAGER_MEDAL);
    // A missing manager gives the same value as no pending medal, and updateGame then leaves the
    // state alone.
    if (!manager) return data::INIT_VALUE_INT;
    Actor* label = manager->findContentChild(
        [](Actor* a) { return !a->isConfirmEnd(GameConstData::CONFIRM_GOAL_MEDAL_ACTION); });
    return label ? label->getTag() : data::INIT_VALUE_INT;
}

void GoalMedalActionHandler::updateGame(float) {
    if (!isStateRegister()) return;
    const int medal = isUntilMedalAction();
    if (data::isInitValue(medal)) return;
    // Label and message compare this number with their index_, so the label's tag has to equal its
    // medal index. It is written before the state changes, so it is there when they look.
    writeIntegerData(DataKey::DATAKEY_INT_BRIDGE_GOAL_MEDAL_MESSAGE, medal);
    getState()->changeState(State::FLOW_GOAL_MEDAL_ACTION);
}

}  // namespace goal
