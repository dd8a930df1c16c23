#include "engine/web_loop.h"

#include <emscripten.h>

#include <memory>

#include "engine/application.h"
#include "engine/audio_engine.h"
#include "engine/desktop_window.h"
#include "engine/director.h"
#include "engine/log.h"

namespace engine {
namespace {

// A frame callback that comes up to this much before its slot still runs: the browser's callbacks
// jitter around the display's refresh, and skipping one at 60 Hz would halve the frame rate.
constexpr double kEarlyTolerance = 0.25;

struct WebLoop {
    explicit WebLoop(Application& a, WebLoopHooks h) : app(a), hooks(std::move(h)) {}

    Application& app;
    WebLoopHooks hooks;
    DesktopWindow window;
    FramePacer pacer{1.0 / 60.0};
    bool hidden = false;
    bool held = false;
    bool soundOpened = false;
    bool carrying = false;  // the sound device takes over the game's sounds a piece a frame
};

WebLoop* g_loop = nullptr;  // the page has one game; the browser's callbacks find it here

double seconds() {
    return emscripten_get_now() / 1000.0;
}

void endIfDone() {
    if (!Director::getInstance()->isEnded()) return;
    log("web: the game ended; the page stops its frames");
    emscripten_cancel_main_loop();
}

void frame(void*) {
    WebLoop& loop = *g_loop;
    if (loop.held) return;
    Director* director = Director::getInstance();
    const double interval = director->getAnimationInterval();
    loop.pacer.setInterval(interval);
    const double now = seconds();
    // A display faster than the game's rate: wait for our slot, as the desktop loop sleeps.
    if (now < loop.pacer.nextFrameTime() - interval * kEarlyTolerance) return;
    loop.window.runFrame(static_cast<float>(loop.pacer.beginFrame(now)));
    // A sound device opened on the title takes what the game has asked of it a piece a frame.
    if (loop.carrying) loop.carrying = AudioEngine::getInstance()->carryOverStep();
    if (loop.hooks.afterFrame) loop.hooks.afterFrame();
    endIfDone();
}

}  // namespace

bool runInBrowser(Application& app, WebLoopHooks hooks) {
    if (g_loop) return false;
    g_loop = new WebLoop(app, std::move(hooks));  // lives as long as the page
    if (!g_loop->window.open()) return false;
    g_loop->window.setApplication(&app);
    if (!app.applicationDidFinishLaunching()) {
        log("web: the application did not start");
        return false;
    }
    // 0: the browser's own frame callback, whatever the display's rate; the pacer keeps the game's.
    emscripten_set_main_loop_arg(frame, nullptr, 0, false);
    return true;
}

namespace {

void openSound(bool inSteps) {
    if (!g_loop || g_loop->soundOpened) return;
    g_loop->soundOpened = true;
    // What the game already started (the title's music) carries over to the device.
    g_loop->carrying = AudioEngine::getInstance()->init(true, inSteps) && inSteps;
}

}  // namespace

void webOpenSound() {
    openSound(true);
}

void webGesture() {
    // Inside the page's gesture handler, so the browser lets the audio context run: at once, all of it.
    openSound(false);
}

void webVisibility(bool hidden) {
    if (!g_loop || g_loop->hidden == hidden) return;
    g_loop->hidden = hidden;
    // Straight away, not at the next frame: a hidden page gets no frames until it is shown again.
    if (hidden) {
        g_loop->app.applicationDidEnterBackground();
    } else {
        g_loop->pacer.restart();  // the first frame back has dt 0, as after the desktop's loop restarts
        g_loop->app.applicationWillEnterForeground();
    }
}

void webHold(bool held) {
    if (!g_loop || g_loop->held == held) return;
    g_loop->held = held;
    if (!held) g_loop->pacer.restart();
}

bool webStep(int frames) {
    if (!g_loop || !g_loop->held || frames < 0) return false;
    const auto dt = static_cast<float>(Director::getInstance()->getAnimationInterval());
    for (int i = 0; i < frames && !Director::getInstance()->isEnded(); ++i) {
        g_loop->window.runFrame(dt);
        if (g_loop->hooks.afterFrame) g_loop->hooks.afterFrame();
    }
    endIfDone();
    return true;
}

}  // namespace engine
