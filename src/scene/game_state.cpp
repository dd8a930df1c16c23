/*
 * Switches scenes under one lock, so a second request is refused while a new scene is still
 * loading. Both changeScene and pushScene go through begin, which takes the lock, saves the
 * running scene's time and records the kinds. The table then builds the scene and the director
 * shows it. On success the lock stays set until the new scene calls releaseChange.
 */
#include "scene/game_state.h"

#include "actor/find_actor.h"
#include "engine/director.h"
#include "engine/log.h"

namespace lib {
namespace {
SingletonChangeScene* g_change = nullptr;
}  // namespace

SingletonChangeScene* SingletonChangeScene::getInstance() {
    if (!g_change) g_change = new SingletonChangeScene();
    return g_change;
}

void SingletonChangeScene::resetInstance() {
    if (g_change) delete g_change->table_;
    delete g_change;
    g_change = nullptr;
}

bool SingletonChangeScene::begin(data::ChangeSceneData::SCENE_KIND kind) {
    if (lock_) return false;
    if (!table_) table_ = new data::ChangeSceneData();
    lock_ = true;
    // Has to happen before the director switches, since the timer is looked up in the running
    // scene.
    pauseTimer();
    // Going from title (2) to game (3) leaves 2 here and 3 in sceneKind_.
    beforeSceneKind_ = sceneKind_;
    sceneKind_ = kind;
    return true;
}

bool SingletonChangeScene::changeScene(data::ChangeSceneData::SCENE_KIND kind, float fadeTime) {
    if (!begin(kind)) return false;
    engine::RefPtr<engine::Scene> scene = table_->createScene(kind);
    if (!scene) {
        engine::log("scene change: no scene of kind %d", static_cast<int>(kind));
        lock_ = false;  // nothing will load to release it
        return false;
    }
    engine::Director::getInstance()->replaceScene(scene.get(), fadeTime > 0.0f ? fadeTime : 0.0f);
    return true;
}

bool SingletonChangeScene::pushScene(data::ChangeSceneData::SCENE_KIND kind, float fadeTime,
                                     int returnState) {
    if (!begin(kind)) return false;
    returnState_ = returnState;
    engine::RefPtr<engine::Scene> scene = table_->createScene(kind);
    if (!scene) {
        engine::log("scene change: no scene of kind %d", static_cast<int>(kind));
        lock_ = false;  // nothing will load to release it
        return false;
    }
    engine::Director::getInstance()->pushScene(scene.get(), fadeTime > 0.0f ? fadeTime : 0.0f);
    return true;
}

void SingletonChangeScene::popScene() {
    // The initial value marks that no push is pending; it is put back below, so a second pop does
    // nothing.
    if (data::isInitValue(returnState_)) return;
    pauseTimer();
    sceneKind_ = beforeSceneKind_;
    engine::Director::getInstance()->popScene();
    SingletonGameState::getInstance()->changeState(returnState_);
    returnState_ = data::INIT_VALUE_INT;
}

void SingletonChangeScene::pauseTimer() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running || running->getChildrenCount() == 0) return;
    // BaseScene::createScene makes the layer the scene's only child, so the first child is where
    // the timer hangs.
    engine::Node* layer = running->getChildren().front().get();
    // The logo has no play-time timer.
    auto* timer = findChildByTag<SceneTimer>(layer, data::CommonTag::COMMON_CLASS_GAME_TIMER, Miss::Expected);
    if (timer) timer->saveSpendTime();
}

}  // namespace lib
