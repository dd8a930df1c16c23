/*
 * Runs one headless game per test: SetUp launches it, the helpers step and query it, and TearDown
 * ends it. Launching first ends any game still running, so a test can relaunch midway on the same
 * data directory.
 */
#include "game_fixture.h"

#include <stdlib.h>

#include <filesystem>

#include "scene/process_state.h"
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

// Works with nothing running too, as on the first launch, since resetting an empty pointer does
// nothing.
void GameFixture::shutdown() {
    runtime_.reset();  // releases the textures before the renderer that made them goes
    host_.reset();
    engine::clearLogs();
}

void GameFixture::launch(const std::string& assetDir) {
    shutdown();
    lib::resetProcessState();
    app::RuntimeOptions options;
    options.dataDir = dataDir_;
    options.assetDir = assetDir;
    options.headless = true;
    options.seed = 1;
    runtime_ = std::make_unique<app::Runtime>(options);
    runtime_->open();
    host_ = std::make_unique<engine::HeadlessHost>(app::kScreenWidth, app::kScreenHeight);
    host_->init();
    ASSERT_TRUE(host_->start(runtime_->game()));
}

// Checks before stepping, so a state already reached costs no frame; the final check covers the
// last step.
bool GameFixture::stepUntilState(int wanted, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (state() == wanted) return true;
        step();
    }
    return state() == wanted;
}

std::string GameFixture::sceneName() const {
    engine::Node* l = layer();
    return l ? l->getDescription() : "";
}

}  // namespace game_testing
