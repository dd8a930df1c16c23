// Boots the game in-process, headless, with a fresh data directory and the generated assets; steps
// frames, sends touches and reads the state, the nodes, the store, the logs and the host calls.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "engine/director.h"
#include "engine/headless_host.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "scene/game_state.h"
#include "tests/support/temp_dir.h"

namespace game_testing {

class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the game (again) on the same data directory, as a new launch would; with another asset
    // directory when one is given.
    void launch(const std::string& assetDir = HOOPSTREAK_TEST_ASSET_DIR);
    // Ends the running game without touching the data directory.
    void shutdown();

    void step(int frames = 1, float dt = 1.0f / 60.0f) { runtime_->step(frames, dt); }
    // Replaces the running scene with a bare white one holding only a touch dispatcher at its usual tag, so
    // a test's actors get the touches without the real screen's buttons taking them too.
    void runBareScene();
    // Steps until the flow state is `state`; false if it is not reached within `maxFrames`.
    bool stepUntilState(int state, int maxFrames = 600);
    void touch(engine::TouchPhase phase, float x, float y, int id = 0);
    void tap(float x, float y, int id = 0);

    int state() const { return lib::SingletonGameState::getInstance()->state(); }
    engine::Director* director() const { return engine::Director::getInstance(); }
    // The scene layer the game works in (the incoming one during a fade).
    engine::Node* layer() const;
    // A node by tags from the scene layer.
    engine::Node* node(std::initializer_list<int> tags) const;
    std::string sceneName() const;

    engine::SettingsStore* store() const { return engine::SettingsStore::getInstance(); }
    bool stored(const std::string& key) const;
    // Log lines captured so far that contain `needle`.
    int logCount(const std::string& needle) const { return engine::countLog(needle); }
    // Log lines captured so far that are exactly `line`.
    int logLineCount(const std::string& line) const {
        int n = 0;
        for (const std::string& l : engine::peekLog())
            n += l == line;
        return n;
    }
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
