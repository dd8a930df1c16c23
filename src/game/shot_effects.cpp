/*
 * Gives the player feedback for good shots. GameEffectCreator builds three effects by tag: the
 * nice-shot and yes effects start in init and remove themselves, while the charge effect waits for
 * viewEffect. The every-five banner works through the save store instead: the shot counter raises
 * a flag, the banner registers that key with BaseEyecatch, and its crossing shows the number read
 * from the counter.
 */
#include "game/shot_effects.h"

#include "data/data_key.h"
#include "engine/action.h"
#include "engine/sprite.h"
#include "game/game_tags.h"
#include "scene/game_state.h"
#include "sound/sound.h"
#include "text/text_actor.h"
#include "widget/action_presets.h"

namespace game {
// --- nice shot --------------------------------------------------------------------------------------

bool GameNiceShotEffect::init() {
    if (!Actor::init()) return false;
    setPosition(getDisplayWidth() * 0.5f + 50.0f, getDisplayHeight() * 0.5f + 270.0f);
    initTag(data::GameTag::GAME_CLASS_EFFECT_NICE_SHOT);
    addEnableState(data::State::FLOW_GAME_PLAY);
    sprite_ = engine::Sprite::createChild(this, "effect_game_niceshot.png");
    createViewAction();
    lib::Sound::playSound(data::SoundData::SOUND_SUCCESS);
    return true;
}

// The sequence runs on the sprite, but its last step removes the whole actor, so one instance
// serves one shot.
void GameNiceShotEffect::createViewAction() {
    if (!sprite_) return;
    sprite_->runAction(engine::Sequence::create(
        data::ActionBound::createAction(0.55f, 0.2f, 1), engine::FadeOut::create(0.15f),
        engine::CallFunc::create(this, &GameNiceShotEffect::endViewAction)));
}

void GameNiceShotEffect::endViewAction() {
    removeFromParent();
}

// --- yes --------------------------------------------------------------------------------------------

bool GameSuccessYesEffect::init() {
    if (!Actor::init()) return false;
    setPosition(getDisplayWidth() * 0.5f - 50.0f, getDisplayHeight() * 0.5f - 30.0f);
    initTag(data::GameTag::GAME_CLASS_EFFECT_SUCCESS_YES);
    addEnableState(data::State::FLOW_GAME_PLAY);
    engine::Sprite::createChild(this, "effect_game_yes_string.png");
    createFadeAction();
    return true;
}

// Nothing fades here: the delay runs on the actor itself, not on its picture, and after 0.3 s the
// whole effect is removed at once.
void GameSuccessYesEffect::createFadeAction() {
    runAction(engine::Sequence::create(engine::DelayTime::create(0.3f),
                                       engine::CallFunc::create(this, &GameSuccessYesEffect::endFadeAction)));
}

void GameSuccessYesEffect::endFadeAction() {
    removeFromParent();
}

// --- charge max -------------------------------------------------------------------------------------

bool GameChargeMaxEffect::init() {
    if (!Actor::init()) return false;
    setPosition(98.0f, getDisplayHeight() * 0.5f + 202.0f);
    initTag(data::GameTag::GAME_CLASS_EFFECT_CHARGE_MAX);
    sprite_ = engine::Sprite::createChild(this, "effect_game_charge_max.png", {0, 0}, false);
    addEnableState(data::State::FLOW_GAME_CLEAR);
    schedule(&GameChargeMaxEffect::updateGame);
    return true;
}

// Hiding also stops the sprite's actions; otherwise the blink would go on unseen.
void GameChargeMaxEffect::viewEffect(bool show) {
    if (show) {
        createFadeAction();
    } else if (sprite_) {
        sprite_->setVisible(false);
        sprite_->stopAllActions();
    }
}

// Opacity goes to 0 so that the first fade-in begins from nothing. One blink takes 0.37 s (0.1 +
// 0.17 + 0.1), so 1000 of them last about 370 s unless viewEffect(false) stops them.
void GameChargeMaxEffect::createFadeAction() {
    if (!sprite_) return;
    sprite_->setVisible(true);
    sprite_->setOpacity(0);
    using namespace engine;
    sprite_->runAction(Repeat::create(
        Sequence::create(FadeIn::create(0.1f), DelayTime::create(0.17f), FadeOut::create(0.1f)), 1000));
}

// Hides the actor, not the sprite, once the clear state comes; a later viewEffect(true) would only
// turn the sprite on inside a hidden parent.
void GameChargeMaxEffect::updateGame(float) {
    if (!isStateRegister()) return;
    setVisible(false);
    unschedule(&GameChargeMaxEffect::updateGame);
}

// --- success eye-catch ------------------------------------------------------------------------------

bool GameSuccessNumEyecatch::init() {
    if (!BaseEyecatch::init()) return false;
    initTag(data::GameTag::GAME_CLASS_EYECATCH_SUCCESS_NUM);
    setEyecatchKey(data::DataKey::DATAKEY_BOOL_EYECATCH_SUCCESS_NUM);
    // A run starts owing no banner: one raised just before the last run was left is not this run's.
    writeBoolData(data::DataKey::DATAKEY_BOOL_EYECATCH_SUCCESS_NUM, false);
    addEyecatchState(data::State::FLOW_GAME_PLAY, data::State::FLOW_GAME_EYECATCH_NUM,
                     data::State::FLOW_GAME_PLAY);
    createContentImage("eyecatch_game_success_num.png");
    // The waiting place lies 100 units past the right edge, so the banner is off screen between
    // crossings.
    rest_ = engine::Vec2(getDisplayEndWidth() + 100.0f, getDisplayHeight() * 0.5f);
    setPosition(rest_);
    return true;
}

// Slides to the centre in 0.1 s, holds for 0.6 s and leaves on the left in 0.1 s, so
// endEyecatchAction comes after 0.8 s. The number is filled in within this same call.
void GameSuccessNumEyecatch::createEyecatchAction(engine::Sprite* sprite) {
    if (sprite) sprite->setVisible(true);
    const float w = getDisplayWidth(), h = getDisplayHeight();
    using namespace engine;
    runAction(Sequence::create(MoveTo::create(0.1f, Vec2(w * 0.5f, h * 0.5f)), DelayTime::create(0.6f),
                               MoveTo::create(0.1f, Vec2(-100.0f, h * 0.5f)),
                               CallFunc::create(this, &GameSuccessNumEyecatch::endEyecatchAction)));
    updateSuccessText();
}

// The crossing ends at x = -100, so the banner is put back at rest_; the next one would otherwise
// enter from the left.
void GameSuccessNumEyecatch::endEyecatchAction() {
    BaseEyecatch::endEyecatchAction();
    setPosition(rest_);
}

// The counter is looked up in the whole scene, the text among this banner's own children. If
// either is missing, the text keeps its former number.
void GameSuccessNumEyecatch::updateSuccessText() {
    auto* counter = findInScene<BaseTextInfo>(data::GameTag::GAME_CLASS_TEXT_TIME);
    auto* text = lib::findChildByTag<BaseTextInfo>(this, data::GameTag::GAME_CLASS_TEXT_SUCCESS_NUM);
    if (counter && text) text->updateInfo(counter->getNumData());
}

// --- creator ----------------------------------------------------------------------------------------

bool GameEffectCreator::init() {
    if (!BaseCreator::init()) return false;
    initTag(data::GameTag::GAME_CLASS_CREATOR_EFFECT);
    return true;
}

// An unlisted tag yields a null pointer, so callers must test the result. The every-five banner is
// not among the tags handled here.
engine::RefPtr<Actor> GameEffectCreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    switch (tag) {
        case data::GameTag::GAME_CLASS_EFFECT_CHARGE_MAX:
            a = GameChargeMaxEffect::create();
            break;
        case data::GameTag::GAME_CLASS_EFFECT_SUCCESS_YES:
            a = GameSuccessYesEffect::create();
            break;
        case data::GameTag::GAME_CLASS_EFFECT_NICE_SHOT:
            a = GameNiceShotEffect::create();
            break;
        default:
            break;
    }
    initActor(a.get());
    return a;
}

}  // namespace game
