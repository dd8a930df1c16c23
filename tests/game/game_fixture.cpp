#include "game_fixture.h"

#include <stdlib.h>

#include <filesystem>

#include "actor/touch_actor.h"
#include "data/state.h"
#include "engine/touch.h"
#include "tests/support/temp_dir.h"

namespace game_testing {

void GameFixture::SetUp() {
    engine::setLogToStderr(false);
    launch();
}

void GameFixture::TearDown() {
    shutdown();
    engine::setLogToStderr(true);
}

void GameFixture::shutdown() {
    runtime_.reset();  // releases the textures before the renderer that made them goes
    host_.reset();
    engine::clearLogs();
}

void GameFixture::launch(const std::string& assetDir) {
    shutdown();
    app::Runtime::resetProcessState();
    app::RuntimeOptions options;
    options.dataDir = dataDir_;
    options.assetDir = assetDir;
    options.headless = true;
    options.seed = 1;
    runtime_ = std::make_unique<app::Runtime>(options);
    ASSERT_TRUE(runtime_->open());
    host_ = std::make_unique<engine::HeadlessHost>(app::kScreenWidth, app::kScreenHeight);
    host_->init();
    ASSERT_TRUE(host_->start(runtime_->game()));
}

void GameFixture::runBareScene() {
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    engine::RefPtr<engine::ColorLayer> base = engine::ColorLayer::create(engine::Color4B(255, 255, 255, 255));
    scene->addChild(base.get());
    engine::RefPtr<lib::BaseCheckTouch> dispatcher = lib::BaseCheckTouch::create();
    base->addChild(dispatcher.get(), data::State::VIEW_MOST_BACK, data::CommonTag::COMMON_CLASS_CHECK_TOUCH);
    director()->replaceScene(scene.get());
}

bool GameFixture::stepUntilState(int wanted, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (state() == wanted) return true;
        step();
    }
    return state() == wanted;
}

void GameFixture::touch(engine::TouchPhase phase, float x, float y, int id) {
    director()->getTouchDispatcher()->queue(phase, id, engine::Vec2(x, y));
}

void GameFixture::tap(float x, float y, int id) {
    touch(engine::TouchPhase::Began, x, y, id);
    touch(engine::TouchPhase::Ended, x, y, id);
}

engine::Node* GameFixture::layer() const {
    engine::Director* d = director();
    engine::Scene* s = d->isInTransition() ? d->getTransition()->getInScene() : d->getRunningScene();
    if (!s || s->getChildrenCount() == 0) return nullptr;
    return s->getChildren().front().get();
}

engine::Node* GameFixture::node(std::initializer_list<int> tags) const {
    engine::Node* n = layer();
    for (int t : tags) {
        if (!n) return nullptr;
        n = n->getChildByTag(t);
    }
    return n;
}

std::string GameFixture::sceneName() const {
    engine::Node* l = layer();
    return l ? l->getDescription() : "";
}

bool GameFixture::stored(const std::string& key) const {
    std::string text;
    return store()->getStoredText(key, text);
}

}  // namespace game_testing
