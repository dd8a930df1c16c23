// The engine and the framework with none of the game's screens: a fresh data directory and store (sound
// on), the generated assets, no sound device, and a bare white screen holding only the framework's actors
// (touch dispatcher, collision checker, timer) at their usual tags, settled in the title's finish state. A
// test adds its actors to `layer()`, steps frames, sends touches and reads the state, the store and the logs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/headless_host.h"
#include "tests/support/scene_test.h"
#include "tests/support/temp_dir.h"

namespace framework_testing {

class FrameworkFixture : public testing_support::SceneTest {
  protected:
    // The game's portrait design area, one pixel a unit.
    static constexpr int kDesignWidth = 640;
    static constexpr int kDesignHeight = 1136;

    void SetUp() override;
    void TearDown() override;

    void step(int frames = 1, float dt = 1.0f / 60.0f) { host_->step(frames, dt); }
    void setState(int s) { lib::SingletonGameState::getInstance()->changeState(s); }

    // Draws the current frame to a PNG (the real images, drawn offscreen).
    bool screenshot(const std::string& path) { return host_->screenshot(path); }
    engine::HeadlessHost& host() const { return *host_; }

  private:
    // Sets the director up and runs the bare screen, as a game's launch runs its first one.
    class BareApp : public engine::Application {
      public:
        bool applicationDidFinishLaunching() override;
    };

    testing_support::TempDir temp_{"hoopstreak-framework-test"};
    BareApp app_;
    std::unique_ptr<engine::HeadlessHost> host_;
};

}  // namespace framework_testing
