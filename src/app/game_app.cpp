#include "app/game_app.h"

#include <ctime>

#include "app/flow_table.h"
#include "data/data_key.h"
#include "engine/audio_engine.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "gamedata/init_save_data.h"
#include "save/init_save_data.h"
#include "scene/game_state.h"
#include "scene/logo_scene.h"
#include "sound/sound.h"
#include "title/title_scene.h"

namespace {

engine::RefPtr<lib::GameSaveInitialiser> makeGameInitialiser() {
    return data::InitSaveData::create();
}

// A stored version is a plain decimal number; anything else ("-1", "abc", "") was not written by a build
// of this game, so no step may take it for an old store and reset what it holds.
bool isKnownVersionText(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The version the upgrade is to start from: the stored one, or one that runs no step when the stored text
// is not a version, or when what the steps would overwrite cannot first be kept as a copy.
int versionToUpgrade(int version) {
    constexpr int kLeaveAlone = data::InitSaveData::VERSION;
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    std::string text;
    if (store->getStoredText(data::CommonDataKey::DATAKEY_INT_VERSION, text) && !isKnownVersionText(text)) {
        engine::log(
            "save: the stored version \"%s\" is not one this game wrote; the saved data is left as it is",
            text.c_str());
        return kLeaveAlone;
    }
    const bool resets = data::ConstData::INIT_DEBUG != 0 || version < data::InitSaveData::VERSION;
    if (resets && !store->keepCopy("before-upgrade")) {
        engine::log("save: no copy of the saved data could be kept; it is not upgraded");
        return kLeaveAlone;
    }
    return version;
}

}  // namespace

const std::vector<std::string>& GameApp::bootImages() {
    static const std::vector<std::string> images = [] {
        std::vector<std::string> all = {logo::LogoScene::IMAGE_LOGO};
        const std::vector<std::string>& title = title::TitleScene::bootImages();
        all.insert(all.end(), title.begin(), title.end());
        return all;
    }();
    return images;
}

const std::vector<std::string>& GameApp::runImages() {
    // In the order the run needs them: the count-down's screen, the player's frames, what a shot shows,
    // and the result's panel that waits above the screen.
    static const std::vector<std::string> images = [] {
        std::vector<std::string> all = {"back_game.jpg",
                                        "ui_game_countdown_3.png",
                                        "ui_game_countdown_2.png",
                                        "ui_game_countdown_1.png",
                                        "ui_game_gauge_back.png",
                                        "ui_game_gauge_enable.png",
                                        "ui_game_gauge_enable_partition.png",
                                        "ui_game_gauge_ball.png",
                                        "ui_game_gauge_ball_shine.png",
                                        "ui_game_time.png",
                                        "number_game_time.png",
                                        "number_game_score.png",
                                        "button_game_pause.png",
                                        "ui_game_message_tutorial_back.png",
                                        "ui_game_message_tutorial.png"};
        for (int frame = 1; frame <= 17; ++frame)
            all.push_back("content_game_player_" + std::to_string(frame) + ".png");
        all.insert(all.end(), {"effect_game_niceshot.png", "eyecatch_game_success_num.png", "back_result.png",
                               "number_result_score.png", "number_result_time.png", "button_result_retry.png",
                               "button_result_totitle.png", "button_title_goal.png"});
        return all;
    }();
    return images;
}

bool GameApp::applicationDidFinishLaunching() {
    app::flow::registerScenes();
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

    int version = versionToUpgrade(getRead()->readIntegerData(data::CommonDataKey::DATAKEY_INT_VERSION));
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
