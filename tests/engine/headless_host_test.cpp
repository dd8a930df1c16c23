/*
 * Runs an application through HeadlessHost with the display variables removed, and checks frame
 * counting, screenshots and background changes. The host is initialised, given an application with
 * start() and then stepped by hand. The last test takes the windowed path instead and expects it
 * to fail cleanly when there is no display.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "engine/application.h"
#include "engine/desktop_window.h"
#include "engine/headless_host.h"
#include "media_fixture.h"

namespace engine {
namespace {

using testing::MediaTest;
using testing::near;

// Takes the display variables away for one test and puts them back.
class NoDisplay {
  public:
    NoDisplay() {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            // The value is copied into saved_ before unsetenv, which may invalidate the pointer
            // from getenv. A variable that was not set is stored as nullopt, and the destructor
            // leaves it unset.
            const char* v = getenv(name);
            saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
            unsetenv(name);
        }
    }
    ~NoDisplay() {
        for (auto& [name, value] : saved_)
            if (value) setenv(name, value->c_str(), 1);
    }

  private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

class CountingApp : public Application {
  public:
    bool applicationDidFinishLaunching() override {
        // The temporary RefPtr is gone at the end of this statement; the director's own reference
        // keeps the scene alive for the next line. The scene is filled with one colour that the
        // screenshot test can look for.
        Director::getInstance()->runWithScene(Scene::create().get());
        Director::getInstance()->getRunningScene()->addChild(
            ColorLayer::create(Color4B(0, 128, 255, 255)).get());
        return true;
    }
    void applicationDidEnterBackground() override { journal.push_back("background"); }
    void applicationWillEnterForeground() override { journal.push_back("foreground"); }
    std::vector<std::string> journal;
};

class HeadlessHostTest : public MediaTest {};

TEST_F(HeadlessHostTest, RunsAndTakesScreenshotsWithNoDisplayAtAll) {
    NoDisplay none;
    HeadlessHost host(640, 1136);
    ASSERT_TRUE(host.init());
    CountingApp app;
    ASSERT_TRUE(host.start(app));
    host.step(3);
    // Exactly the three steps asked for: start() does not run a frame of its own.
    EXPECT_EQ(director()->getTotalFrames(), 3u);

    const std::string shot = path("shot.png");
    ASSERT_TRUE(host.screenshot(shot));
    SDL_Surface* png = IMG_Load(shot.c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 640);
    EXPECT_EQ(png->h, 1136);
    SDL_FreeSurface(png);
    // The middle of the 640 x 1136 design area, which the colour layer covers.
    EXPECT_TRUE(near(host.readDesignPixel(Vec2(320, 568)), Color4B(0, 128, 255, 255)));

    // A path that cannot be written: a log line and false, nothing thrown.
    clearLogs();
    EXPECT_FALSE(host.screenshot(path("no/such/dir/shot.png")));
    EXPECT_EQ(countLog("shot.png"), 1);
}

TEST_F(HeadlessHostTest, BackgroundAndForegroundReachTheAppOncePerChange) {
    HeadlessHost host(640, 1136);
    ASSERT_TRUE(host.init());
    CountingApp app;
    host.enterBackground();  // before start: no application yet
    ASSERT_TRUE(host.start(app));
    // Has no effect, which also shows that the enterBackground() before start was not remembered.
    host.enterForeground();  // not in the background
    host.enterBackground();
    host.enterBackground();
    host.enterForeground();
    EXPECT_EQ(app.journal, (std::vector<std::string>{"background", "foreground"}));
}

TEST_F(HeadlessHostTest, AWindowWithoutADisplaySaysSoAndTheProgramEnds) {
    NoDisplay none;
    DesktopOptions o;
    o.videoDriver = "x11";
    CountingApp app;
    // The x11 driver needs a display to connect to, so the window cannot open and the exit code is
    // 1.
    EXPECT_EQ(runDesktop(app, o), 1);
    EXPECT_EQ(countLog("window: no display"), 1);
    EXPECT_EQ(director()->getRunningScene(), nullptr);  // the application never started
}

}  // namespace
}  // namespace engine
