#include "scene/logo_scene.h"

#include "engine/sprite.h"
#include "scene/game_state.h"

namespace logo {

engine::RefPtr<engine::Scene> LogoScene::createScene() {
    engine::RefPtr<LogoScene> layer = engine::createWithInit<LogoScene>();
    return BaseScene::createScene(layer.get());
}

bool LogoScene::init() {
    BaseScene::init();
    schedule(&LogoScene::updateGame);
    sendTracking("LogoScene");
    addInitPrepareState(data::State::FLOW_LOGO_CREATE_CLASS);
    addInitLoadState(data::State::FLOW_LOGO_LOAD);
    addInitFinishState(data::State::FLOW_LOGO_START);
    return true;
}

void LogoScene::createContents() {
    engine::RefPtr<engine::Sprite> logo = engine::Sprite::create(IMAGE_LOGO);
    if (!logo) return;
    logo->setPosition(getDisplayWidth() * 0.5f, getDisplayHeight() * 0.5f);
    addChild(logo.get());
}

void LogoScene::updateGame(float dt) {
    if (getState()->state() != data::State::FLOW_LOGO_START) return;
    elapsed_ += dt;
    // A request that meets the change lock (a long first frame reaches the second before the lock's
    // release) is asked again next frame rather than leaving the logo up for ever.
    if (elapsed_ >= 1.0f && getChangeScene()->changeScene(data::ChangeSceneData::SCENE_KIND_TITLE, 0.5f))
        unschedule(&LogoScene::updateGame);
}

}  // namespace logo
