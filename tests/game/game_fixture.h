// Boots the game in-process, headless, with a fresh data directory and the generated assets; steps
// frames, sends touches and reads the state, the nodes, the store, the logs and the host calls.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "engine/headless_host.h"
#include "tests/support/scene_test.h"
#include "tests/support/temp_dir.h"

namespace game_testing {

class GameFixture : public testing_support::SceneTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the game (again) on the same data directory, as a new launch would; with another asset
    // directory when one is given.
    void launch(const std::string& assetDir = HOOPSTREAK_TEST_ASSET_DIR);
    // Ends the running game without touching the data directory.
    void shutdown();

    void step(int frames = 1, float dt = 1.0f / 60.0f) { runtime_->step(frames, dt); }
    // Steps until the flow state is `state`; false if it is not reached within `maxFrames`.
    bool stepUntilState(int state, int maxFrames = 600);
    // The running screen's name.
    std::string sceneName() const;
    std::vector<std::string> hostCalls() { return runtime_->host().takeCalls(); }

    // Draws the current frame to a PNG (the real images, drawn offscreen).
    bool screenshot(const std::string& path) { return host_->screenshot(path); }
    engine::HeadlessHost& host() { return *host_; }

    const std::string& dataDir() const { return dataDir_; }
    app::Runtime& runtime() { return *runtime_; }

    testing_support::TempDir temp_{"hoopstreak-test"};
    std::string dataDir_ = temp_.str();
    std::unique_ptr<app::Runtime> runtime_;
    std::unique_ptr<engine::HeadlessHost> host_;
};

}  // namespace game_testing
