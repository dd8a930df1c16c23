#include "title/title_scene.h"

namespace title {

engine::RefPtr<engine::Scene> TitleScene::createScene() {
    engine::RefPtr<TitleScene> layer = engine::createWithInit<TitleScene>();
    return BaseScene::createScene(layer.get());
}

bool TitleScene::init() {
    BaseScene::init();
    sendTracking("TitleScene");
    addInitPrepareState(data::State::FLOW_TITLE_CREATE_CLASS);
    addInitLoadState(data::State::FLOW_TITLE_LOAD);
    addInitFinishState(data::State::FLOW_TITLE_START);
    return true;
}

}  // namespace title
