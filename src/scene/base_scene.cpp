/*
 * Runs the loading sequence of scenes by polling the global flow state once per frame.
 * BaseScene::updateGame builds the layer's children in the prepare state, moves the flow to the
 * load state, and moves it to the finish state once isAllLoaded finds no child still loading. It
 * then stops polling and has the scene-change lock released shortly afterwards. BaseActorScene
 * follows the flow without changing it: it builds in its own prepare state, then finishes the load
 * confirm that a parent scene waits for.
 */
#include "scene/base_scene.h"

#include "actor/collision.h"
#include "actor/touch_actor.h"
#include "data/state.h"
#include "engine/asset_packages.h"
#include "engine/log.h"
#include "native/native_code_launcher.h"
#include "save/game_timer.h"
#include "scene/game_state.h"

// --- BaseScene --------------------------------------------------------------------------------------

bool BaseScene::init() {
    bool ok = engine::ColorLayer::initWithColor(engine::Color4B(255, 255, 255, 255));
    if (ok) {
        schedule(&BaseScene::updateGame);
        lib::Display::init();
    }
    return ok;
}

engine::RefPtr<engine::Scene> BaseScene::createScene(BaseScene* layer) {
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    if (scene && layer) scene->addChild(layer);
    return scene;
}

// Looks at direct children only. Children that are not actors, lack the load attribute or never
// added the load confirm do not hold the scene back, so an empty layer counts as loaded.
bool BaseScene::isAllLoaded() const {
    for (const auto& child : getChildren()) {
        auto* actor = dynamic_cast<Actor*>(child.get());
        if (!actor || !(actor->getAttribute() & data::CommonAttribute::ATTR_ACTOR_LOAD)) continue;
        if (actor->isAddConfirm(data::CommonConstData::CONFIRM_LOAD) &&
            !actor->isConfirmEnd(data::CommonConstData::CONFIRM_LOAD)) {
            engine::log("まだロードできない %d", actor->getTag());
            return false;
        }
    }
    return true;
}

void BaseScene::releaseSceneChange(float) {
    getChangeScene()->releaseChange();
    engine::log("変更解除 終了:%d", finishState_);
}

void BaseScene::sendTracking(const std::string& name) {
    PelsarExt::NativeCodeLauncher::sendView(name + "(Android)");
}

// Building needs an empty layer, so a child added earlier, for example in a derived init, holds
// the scene in its prepare state until it is removed.
void BaseScene::updateGame(float) {
    lib::SingletonGameState* state = getState();
    // A screen whose pictures have not arrived yet (the web page fetches them) builds nothing until then.
    if (state->state() == prepareState_ && isAllObjectDeleted() &&
        engine::AssetPackages::getInstance()->readyFor(prepareState_)) {
        // The framework actors come first so creators can find them by tag.
        const int back = data::State::VIEW_MOST_BACK;
        engine::RefPtr<lib::BaseCheckTouch> touch = lib::BaseCheckTouch::create();
        addChild(touch.get(), back, data::CommonTag::COMMON_CLASS_CHECK_TOUCH);
        engine::RefPtr<lib::BaseCheckCollision> collision = lib::BaseCheckCollision::create();
        addChild(collision.get(), back, data::CommonTag::COMMON_CLASS_CHECK_COLLISIION);
        engine::RefPtr<lib::GameTimer> timer = lib::GameTimer::create();
        addChild(timer.get(), back, data::CommonTag::COMMON_CLASS_GAME_TIMER);
        createContents();
        createClasses();
        state->changeState(loadState_);
    }
    // Tested afresh rather than as an else, so a scene with nothing to wait for goes from prepare
    // to finish in one call.
    if (state->state() == loadState_ && isAllLoaded()) {
        state->changeState(finishState_);
        scheduleOnce(&BaseScene::releaseSceneChange, 0.005f);
        unschedule(&BaseScene::updateGame);
    }
}

// --- BaseActorScene ---------------------------------------------------------------------------------

bool BaseActorScene::init() {
    Actor::init();
    initLoad();
    schedule(&BaseActorScene::updateGame);
    // The attribute and the confirm together make a parent's isAllLoaded wait for this actor until
    // updateGame finishes the confirm.
    initAttribute(data::CommonAttribute::ATTR_ACTOR_LOAD);
    addConfirm(data::CommonConstData::CONFIRM_LOAD);
    return true;
}

void BaseActorScene::sendTracking(const std::string& name) {
    PelsarExt::NativeCodeLauncher::sendView(name + "(Android)");
}

void BaseActorScene::updateGame(float) {
    if (getState()->state() != prepareState_) return;
    if (!isConfirmEnd(data::CommonConstData::CONFIRM_LOAD) && isAnotherLoadEnded()) {
        createContents();
        createClasses();
        // Finished only after building, so the parent cannot leave its load state while the
        // contents are still missing.
        finishConfirm(data::CommonConstData::CONFIRM_LOAD);
        unschedule(&BaseActorScene::updateGame);
    }
}
