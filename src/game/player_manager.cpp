/*
 * Links taps, gauge, animation and score. A tap is judged at once and stops the marker, but its
 * outcome waits for the animation: updateGame passes each event to updateInfo, which scores, adds
 * the effect, or closes the throw. On the return to idle, a hit restarts the gauge and a miss ends
 * the run. hit_ and shooting_ carry the verdict from the tap to that point.
 */
#include "game/player_manager.h"

#include "actor/creator.h"
#include "game/game_tags.h"
#include "game/player.h"
#include "game/power_gauge.h"
#include "scene/game_state.h"
#include "sound/sound.h"
#include "text/text_actor.h"

namespace game {

bool GamePlayerManager::init() {
    if (!BaseManager::init()) return false;
    initTag(data::GameTag::GAME_CLASS_MANAGER_PLAYER);
    const float w = getDisplayWidth(), h = getDisplayHeight();
    // The area is centred on the lower left corner, so half of each doubled side lies off screen,
    // leaving w across and h - 150 up.
    setTouchPos(engine::Vec2(0, 0));
    // The whole width, from the bottom up to 150 below the top, where the pause button sits.
    setTouchSize(engine::Size(2 * w, 2 * h - 300));
    setPosition(w * 0.5f + 75.0f, h * 0.5f - 50.0f);
    addEnableState(data::State::FLOW_GAME_PLAY);
    // A throw keeps animating in this state too, although touchBeginInfo accepts taps during play
    // only.
    addEnableState(data::State::FLOW_GAME_EYECATCH_NUM);
    schedule(&GamePlayerManager::updateGame);
    engine::RefPtr<GamePlayerImageDelegate> d = GamePlayerImageDelegate::create();
    if (d) {
        delegate_ = d.get();
        addChild(d.get());
    }
    return true;
}

void GamePlayerManager::touchBeginInfo(engine::Vec2 location, int) {
    if (!isStateRegister(data::State::FLOW_GAME_PLAY) || !isTouchArea(location)) return;
    // A repeated tap during a throw stays silent.
    if (!shooting_) lib::Sound::playSound(data::SoundData::SOUND_THROW);
    auto* gauge = findInScene<GamePowerGaugeUI>(data::GameTag::GAME_CLASS_UI_POWER_GAUGE);
    // A missing gauge counts as a miss.
    const bool hit = gauge && gauge->isEnableArea();
    if (gauge) gauge->gaugeAccess(false, hit);
    if (delegate_) delegate_->setLimitData(hit);
    hit_ = hit;
    shooting_ = true;
}

void GamePlayerManager::updateInfo(int event) {
    engine::Node* scene = getScene();
    if (!scene) return;
    switch (event) {
        case GamePlayerImageDelegate::EVENT_BACK_TO_IDLE:
            // hit_ starts out true, so the idle loop, which reports this same event on each wrap,
            // can't end the run before the first tap.
            if (!hit_) {
                getState()->changeState(data::State::FLOW_GAME_CLEAR);
                lib::Sound::playSound(data::SoundData::SOUND_FAIL);
            } else if (shooting_) {
                if (auto* gauge = findInScene<GamePowerGaugeUI>(data::GameTag::GAME_CLASS_UI_POWER_GAUGE)) {
                    gauge->gaugeAccess(true, true);
                    // The new band is placed only now, well after the score event, so a level
                    // gained by this shot can already shape it.
                    gauge->createEnableArea();
                }
                shooting_ = false;
            }
            break;
        case GamePlayerImageDelegate::EVENT_SCORE:
            if (auto* counter = findInScene<BaseTextInfo>(data::GameTag::GAME_CLASS_TEXT_TIME))
                counter->updateInfo(1);
            break;
        case GamePlayerImageDelegate::EVENT_NICE_SHOT:
            // Without a creator or an effect only the visual is lost; the score came from an
            // earlier event.
            if (auto* effects = findInScene<BaseCreator>(data::GameTag::GAME_CLASS_CREATOR_EFFECT)) {
                engine::RefPtr<Actor> effect =
                    effects->createActor(data::GameTag::GAME_CLASS_EFFECT_NICE_SHOT);
                if (effect) scene->addChild(effect.get());
            }
            break;
        default:
            break;
    }
}

void GamePlayerManager::updateGame(float dt) {
    // Outside the two registered states no time reaches the animation, so it freezes on its
    // current frame.
    if (!isStateRegister() || !delegate_) return;
    updateInfo(delegate_->updateImage(dt));
}

}  // namespace game
