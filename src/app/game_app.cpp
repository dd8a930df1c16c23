#include "app/game_app.h"

#include <ctime>

#include "data/data_key.h"
#include "engine/asset_packages.h"
#include "engine/audio_engine.h"
#include "engine/director.h"
#include "engine/random.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "game/game_scene.h"
#include "gamedata/init_save_data.h"
#include "goal/goal_scene.h"
#include "save/init_save_data.h"
#include "scene/game_state.h"
#include "scene/logo_scene.h"
#include "sound/sound.h"
#include "title/title_scene.h"

namespace {

// Every scene the game can switch to, with the flow state its building starts in.
void registerScenes() {
    using T = data::ChangeSceneData;
    using data::State;
    T::registerScene(T::SCENE_KIND_LOGO, State::FLOW_LOGO_CREATE_CLASS, &logo::LogoScene::createScene);
    T::registerScene(T::SCENE_KIND_TITLE, State::FLOW_TITLE_CREATE_CLASS, &title::TitleScene::createScene);
    T::registerScene(T::SCENE_KIND_GAME, State::FLOW_GAME_CREATE_CLASS, &game::GameScene::createScene);
    T::registerScene(T::SCENE_KIND_GOAL, State::FLOW_GOAL_CREATE_CLASS, &goal::GoalScene::createScene);
    // What each screen waits for where the assets arrive in packages (the web page): the title's come
    // before the game starts; a run, the result and the goals need the rest; the goals enlarge medals.
    engine::AssetPackages* assets = engine::AssetPackages::getInstance();
    assets->gate(State::FLOW_TITLE_CREATE_CLASS, "title");
    assets->gate(State::FLOW_GAME_CREATE_CLASS, "play");
    assets->gate(State::FLOW_GOAL_CREATE_CLASS, "play");
    assets->gate(State::FLOW_GOAL_CREATE_CLASS, "zoom");
}

engine::RefPtr<lib::GameSaveInitialiser> makeGameInitialiser() {
    return data::InitSaveData::create();
}

}  // namespace

const std::vector<std::string>& GameApp::bootImages() {
    // Not the goal notice: it shows only after a goal was reached, and is decoded when it first shows.
    static const std::vector<std::string> images = {"logo_1136.jpg",
                                                    "back_title.jpg",
                                                    "button_title_start.png",
                                                    "button_title_goal.png",
                                                    "button_title_sound_on.png",
                                                    "button_title_sound_off.png",
                                                    "button_korvell.png",
                                                    "number_result_score.png",
                                                    "number_game_score.png",
                                                    "number_result_time.png",
                                                    "number_game_time.png"};
    return images;
}

bool GameApp::applicationDidFinishLaunching() {
    registerScenes();
    lib::InitBaseSaveData::setGameInitialiser(&makeGameInitialiser);
    engine::Director* d = engine::Director::getInstance();
    d->setDisplayStats(false);
    d->setAnimationInterval(1.0 / 60.0);
    d->setDesignResolutionSize(BASE_WIDTH, BASE_HEIGHT, engine::ResolutionPolicy::SHOW_ALL);
    // Decoded on worker threads (at the density the screen now asks for) while the boot frame and the
    // logo's second run, so the title does not wait.
    engine::TextureCache::getInstance()->prefetch(bootImages());
    // Opened now, not before: making a fresh store waits on the disk, which the decoding need not.
    engine::SettingsStore::getInstance()->openDefault();
    engine::RefPtr<engine::Scene> boot = engine::Scene::create();
    engine::RefPtr<BootLayer> layer = BootLayer::create();
    if (layer) boot->addChild(layer.get());
    d->runWithScene(boot.get());
    return true;
}

void GameApp::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::getInstance()->pauseMusic();
}

void GameApp::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine::getInstance()->resumeMusic();
    engine::AudioEngine::getInstance()->resumeAllEffects();
}

void GameApp::onKeyDown(engine::Key key) {
    if (key != engine::Key::Space) return;
    engine::Director* d = engine::Director::getInstance();
    engine::Size s = d->getVisibleSize();
    engine::Vec2 centre(s.x * 0.5f, s.y * 0.5f);
    // A key has no finger; use an id no touch screen hands out.
    constexpr int kKeyTouchId = 999;
    d->getTouchDispatcher()->queue(engine::TouchPhase::Began, kKeyTouchId, centre);
    d->getTouchDispatcher()->queue(engine::TouchPhase::Ended, kKeyTouchId, centre);
}

bool BootLayer::init() {
    if (!engine::Layer::init()) return false;
    setTouchEnabled(true);
    schedule(&BootLayer::updateGame);
    return true;
}

void BootLayer::updateGame(float) {
    // Runs once: it unschedules itself at the end, whatever the first frame took.
    lib::Sound::loadSound();
    lib::Sound::loadBGM();
    engine::Director* d = engine::Director::getInstance();
    d->setDepthTest(false);
    d->setProjection(engine::Projection::_2D);

    int version = getRead()->readIntegerData(data::CommonDataKey::DATAKEY_INT_VERSION);
    engine::RefPtr<lib::InitBaseSaveData> initialiser = lib::InitBaseSaveData::create();
    if (initialiser) {
        addChild(initialiser.get());
        // A first launch writes a score of initial values: one commit, and a crash half-way leaves the
        // version unwritten, so the next launch starts the initialisation over.
        lib::WriteSaveData::Batch batch;
        initialiser->updateData(version);
        initialiser->initData();
    }
    removeAllChildren();

    engine::random::seed(static_cast<uint32_t>(std::time(nullptr)));
    getChangeScene()->changeScene(data::ChangeSceneData::SCENE_KIND_LOGO, 0.5f);
    unschedule(&BootLayer::updateGame);
}
