/*
 * Shows the player each stage of a run, with actors that poll the game state from a scheduled
 * updateGame. In FLOW_GAME_START the tutorial message plays while the count-down runs, and the
 * count-down moves the game to FLOW_GAME_PLAY. During play the shot counter gathers the total and
 * raises the eye-catch flag. In FLOW_GAME_CLEAR the counter leaves its total in the save store,
 * while the finish banner plays and then moves on to FLOW_GAME_RESULT.
 */
#include "game/run_display.h"

#include <string>

#include "commongame/common_game_batch_node.h"
#include "data/data_key.h"
#include "engine/action.h"
#include "engine/sprite.h"
#include "game/game_tags.h"
#include "game/run_rules.h"
#include "scene/game_state.h"
#include "sound/sound.h"
#include "text/text_sprite.h"
#include "widget/action_presets.h"

namespace game {
// --- count-down -------------------------------------------------------------------------------------

bool GameCountDownUI::init() {
    if (!Actor::init()) return false;
    initTag(data::GameTag::GAME_CLASS_UI_COUNT_DOWN);
    addEnableState(data::State::FLOW_GAME_START);
    setPosition(getDisplayWidth() * 0.5f, getDisplayHeight() * 0.5f + 300.0f);
    addConfirm("SoundInit");
    schedule(&GameCountDownUI::updateGame);
    return true;
}

// elapsed_ starts at 1.0, so the first frame in the start state already passes the one-second
// test, shows 3 and leaves count_ at 2. The step that finds count_ at 0 starts play instead of
// drawing a number, about three seconds after the first.
void GameCountDownUI::updateGame(float dt) {
    if (!isStateRegister()) return;
    if (!isConfirmEnd("SoundInit")) {
        lib::Sound::playSound(data::SoundData::SOUND_COUNTDOWN);  // one sound covers the whole count-down
        finishConfirm("SoundInit");
    }
    if (elapsed_ + dt < 1.0) {
        elapsed_ += dt;
        return;
    }
    // Starts from zero and drops what ran over the second, so a long frame delays the next number
    // but never skips one.
    elapsed_ = 0.0;
    if (count_ <= 0) {
        getState()->changeState(data::State::FLOW_GAME_PLAY);
        setVisible(false);
        lib::Sound::playRestartBGM(data::SoundData::BGM_GAME, true);
    } else {
        // The old number leaves before number_ is replaced. If the new picture cannot be made,
        // number_ becomes null and the next step has nothing to remove.
        if (number_) number_->removeFromParent();
        engine::RefPtr<engine::Sprite> n =
            engine::Sprite::create("ui_game_countdown_" + std::to_string(count_) + ".png");
        number_ = n.get();
        if (n) {
            addChild(n.get());
            n->setScale(2.0f);
            // Shrinks from double size in 0.8 s and rests for 0.2 s, which fills the second until
            // the next number.
            n->runAction(engine::Sequence::create(engine::ScaleTo::create(0.8f, 1.0f),
                                                  engine::DelayTime::create(0.2f)));
        }
    }
    --count_;
}

// --- tutorial message -------------------------------------------------------------------------------

bool GameTutorialMessageUI::init() {
    if (!Actor::init()) return false;
    initTag(data::GameTag::GAME_CLASS_UI_MESSAGE_TUTORIAL);
    addEnableState(data::State::FLOW_GAME_START);
    setPosition(getDisplayWidth() * 0.5f, getDisplayHeight() * 0.5f);
    back_ = engine::Sprite::createChild(this, "ui_game_message_tutorial_back.png", {0, 0}, false);
    message_ = engine::Sprite::createChild(this, "ui_game_message_tutorial.png", {50, -50}, false);
    schedule(&GameTutorialMessageUI::updateGame);
    return true;
}

// Does its work once, on the first frame in the start state, then unschedules itself; otherwise a
// new shake would be added on every frame. endAction fades both pictures after the second shake.
void GameTutorialMessageUI::updateGame(float) {
    if (!isStateRegister()) return;
    if (back_) back_->setVisible(true);
    if (message_) {
        message_->setVisible(true);
        auto shake = lib::tool::ActionShake::createAction(1.5f, 20.0f, nullptr, nullptr, 90.0f);
        message_->runAction(
            engine::Sequence::create(engine::Repeat::create(shake, 2),
                                     engine::CallFunc::create(this, &GameTutorialMessageUI::endAction)));
    }
    unschedule(&GameTutorialMessageUI::updateGame);
}

void GameTutorialMessageUI::endAction() {
    if (back_) back_->runAction(engine::FadeOut::create(0.2f));
    if (message_) message_->runAction(engine::FadeOut::create(0.2f));
}

// --- shot counter -----------------------------------------------------------------------------------

bool GameTimeText::init() {
    if (!BaseTextSprite::init()) return false;
    initTag(data::GameTag::GAME_CLASS_TEXT_TIME);
    addEnableState(data::State::FLOW_GAME_CLEAR);
    engine::RefPtr<commongame::CommonGameBatchNode> digits = commongame::CommonGameBatchNode::create();
    setBatchNode(digits.get(), 4);
    addCmpString("0123456789");
    if (auto* text = getTextSprite()) text->setTextAlign(lib::tool::TextSprite::TEXT_ALIGN_RIGHT);
    engine::Sprite::createChild(this, "ui_game_time.png", {-70, 0});
    playInitUpdate(DATA_KIND_NUM);
    setPosition(getDisplayWidth() * 0.5f + 30.0f, getDisplayEndHeight() - 80.0f);
    schedule(&GameTimeText::updateGame);
    return true;
}

// Only the total reached is tested: going from 4 to 5 raises the flag, while a step from 4 to 6
// would pass 5 without raising it.
void GameTimeText::updateInfo(int add) {
    count_ += add;
    setNumData(count_);
    updateTextInfo(DATA_KIND_NUM);
    if (rules::isEyeCatchShot(count_)) writeBoolData(data::DataKey::DATAKEY_BOOL_EYECATCH_SUCCESS_NUM, true);
}

// Changes the drawn text alone; count_, the value that gets saved, stays as it was.
void GameTimeText::updateInfo(const std::string& value) {
    setStringData(value);
    updateTextInfo(DATA_KIND_STRING);
}

// Stores the total once, on the first frame in the clear state. GameDataGoalKeeper compares this
// key with the streak goals, so shots added later would not count toward them.
void GameTimeText::updateGame(float) {
    if (!isStateRegister()) return;
    writeIntegerData(data::DataKey::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK, count_);
    unschedule(&GameTimeText::updateGame);
}

// --- number inside the every-five banner ------------------------------------------------------------

bool GameSuccessNumText::init() {
    if (!BaseTextSprite::init()) return false;
    initTag(data::GameTag::GAME_CLASS_TEXT_SUCCESS_NUM);
    engine::RefPtr<commongame::CommonGameBatchNode> digits = commongame::CommonGameBatchNode::create();
    setBatchNode(digits.get(), 1);
    addCmpString("0123456789.");
    if (auto* text = getTextSprite()) text->setTextAlign(lib::tool::TextSprite::TEXT_ALIGN_CENTER);
    playInitUpdate(DATA_KIND_NUM);
    setPosition(-30.0f, -5.0f);
    return true;
}

// Replaces the number shown, unlike GameTimeText::updateInfo(int), which adds to its total.
void GameSuccessNumText::updateInfo(int n) {
    setNumData(n);
    updateTextInfo(DATA_KIND_NUM);
}

void GameSuccessNumText::updateInfo(const std::string& value) {
    setStringData(value);
    updateTextInfo(DATA_KIND_STRING);
}

// --- finish banner ----------------------------------------------------------------------------------

bool GameGoalUI::init() {
    if (!Actor::init()) return false;
    initTag(data::GameTag::GAME_CLASS_UI_GOAL);
    addEnableState(data::State::FLOW_GAME_CLEAR);
    setPosition(getDisplayWidth() * 0.5f, getDisplayHeight() * 0.5f);
    banner_ = engine::Sprite::createChild(this, "ui_game_goal.png", {0, 0}, false);
    schedule(&GameGoalUI::updateGame);
    return true;
}

// Keeps the banner hidden until the clear state, then starts the sequence once and unschedules.
// endAction follows after 1.55 s (0.5 + 0.2 + 0.1 + 0.1 + 0.1 + 0.05 + 0.5).
void GameGoalUI::updateGame(float) {
    if (!isStateRegister()) {
        if (banner_) banner_->setVisible(false);
        return;
    }
    if (banner_) {
        banner_->setVisible(true);
        using namespace engine;
        banner_->runAction(Sequence::create(
            DelayTime::create(0.5f), ScaleTo::create(0.2f, 1.5f), ScaleTo::create(0.1f, 0.7f),
            ScaleTo::create(0.1f, 1.1f), ScaleTo::create(0.1f, 0.9f), ScaleTo::create(0.05f, 1.0f),
            DelayTime::create(0.5f), CallFunc::create(this, &GameGoalUI::endAction)));
    } else {
        // Without a banner no sequence would call endAction, and the run would stay in the clear
        // state.
        endAction();
    }
    unschedule(&GameGoalUI::updateGame);
}

void GameGoalUI::endAction() {
    getState()->changeStateFrom(data::State::FLOW_GAME_CLEAR, data::State::FLOW_GAME_RESULT);
}

}  // namespace game
