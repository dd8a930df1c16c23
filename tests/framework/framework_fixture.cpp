#include "framework_fixture.h"

#include <filesystem>

#include "data/data_key.h"
#include "data/state.h"
#include "engine/audio_engine.h"
#include "engine/file_utils.h"
#include "engine/random.h"
#include "scene/base_scene.h"
#include "scene/process_state.h"

namespace framework_testing {

void FrameworkFixture::SetUp() {
    engine::setLogToStderr(false);
    lib::resetProcessState();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    ASSERT_TRUE(files->setWritablePath(temp_.str()));
    files->setAssetPath(HOOPSTREAK_TEST_ASSET_DIR);
    store()->open((std::filesystem::path(temp_.str()) / engine::SettingsStore::kFileName).string());
    engine::AudioEngine::getInstance()->init(false);
    engine::random::fixSeed(1);
    host_ = std::make_unique<engine::HeadlessHost>(kDesignWidth, kDesignHeight);
    host_->init();
    // Sound on, as a first launch leaves it.
    store()->setBoolForKey(data::CommonDataKey::DATAKEY_BOOL_SOUND, true);
    ASSERT_TRUE(host_->start(app_));
    for (int i = 0; i < 10 && state() != data::State::FLOW_TITLE_START; ++i)
        step();
    ASSERT_EQ(state(), data::State::FLOW_TITLE_START);
    engine::clearLogs();
}

void FrameworkFixture::TearDown() {
    lib::resetProcessState();  // releases the textures before the renderer that made them goes
    host_.reset();
    engine::clearLogs();
    engine::setLogToStderr(true);
}

namespace {

// A screen with nothing of its own: it builds the framework's actors (touch dispatcher, collision checker,
// timer) and goes through its states as every screen does, ending where the title's buttons work.
class BareScene : public BaseScene {
  public:
    bool init() override {
        if (!BaseScene::init()) return false;
        addInitPrepareState(data::State::FLOW_TITLE_CREATE_CLASS);
        addInitLoadState(data::State::FLOW_TITLE_LOAD);
        addInitFinishState(data::State::FLOW_TITLE_START);
        return true;
    }
    void createClasses() override {}
    std::string getDescription() const override { return "BareScene"; }
};

}  // namespace

bool FrameworkFixture::BareApp::applicationDidFinishLaunching() {
    engine::Director* d = engine::Director::getInstance();
    d->setAnimationInterval(1.0 / 60.0);
    d->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::SHOW_ALL);
    lib::SingletonGameState::getInstance()->changeState(data::State::FLOW_TITLE_CREATE_CLASS);
    engine::RefPtr<BareScene> layer = engine::createWithInit<BareScene>();
    if (!layer) return false;
    d->runWithScene(BaseScene::createScene(layer.get()).get());
    return true;
}

}  // namespace framework_testing
