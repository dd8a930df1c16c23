#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/application.h"
#include "engine/desktop_window.h"
#include "engine/node.h"
#include "engine/sdl_renderer.h"
#include "engine/touch.h"
#include "engine_fixture.h"

namespace engine {
namespace {

using testing::EngineTest;

TEST(FingerIds, FingersTakeSmallIdsFromOneAndGiveThemBack) {
    FingerIds ids;
    const int64_t big = 0x7fffffff12345678LL;
    EXPECT_EQ(ids.press(3, big), 1);
    EXPECT_EQ(ids.press(3, big + 1), 2);
    EXPECT_EQ(ids.press(4, big), 3);  // the same finger number on another device is another finger
    EXPECT_EQ(ids.press(3, big), 1);  // still down: keeps its id
    EXPECT_EQ(ids.find(3, big + 1), 2);

    EXPECT_EQ(ids.release(3, big), 1);
    EXPECT_EQ(ids.find(3, big), -1);
    EXPECT_EQ(ids.release(3, big), -1);
    // The smallest free id is reused; never the mouse's 0.
    EXPECT_EQ(ids.press(9, 1), 1);
    EXPECT_EQ(ids.press(9, 2), 4);
    EXPECT_EQ(ids.size(), 4u);
}

TEST(FramePacer, PacesAtTheIntervalWhateverTheFramesTake) {
    const double f = 1.0 / 60.0;
    FramePacer p(f);
    EXPECT_EQ(p.beginFrame(10.0), 0.0);  // the first frame has no previous one
    EXPECT_DOUBLE_EQ(p.nextFrameTime(), 10.0 + f);

    // Woken a little late each time (as sleeps are): the schedule keeps its cadence, dt is what passed.
    EXPECT_NEAR(p.beginFrame(10.0 + f + 0.001), f + 0.001, 1e-9);
    EXPECT_DOUBLE_EQ(p.nextFrameTime(), 10.0 + 2 * f);
    EXPECT_NEAR(p.beginFrame(10.0 + 2 * f + 0.0005), f - 0.0005, 1e-9);
    EXPECT_DOUBLE_EQ(p.nextFrameTime(), 10.0 + 3 * f);

    // A long stall: dt is clamped, and the next frame is one interval later, not a burst of catch-up frames.
    EXPECT_DOUBLE_EQ(p.beginFrame(12.0), FramePacer::kMaxDt);
    EXPECT_DOUBLE_EQ(p.nextFrameTime(), 12.0 + f);

    // A clock that went backwards gives 0, not a negative dt.
    EXPECT_EQ(p.beginFrame(11.0), 0.0);

    p.restart();
    EXPECT_EQ(p.beginFrame(20.0), 0.0);
}

// The loop waits what the pacer says after each frame. A monotonic clock stepped back an hour (as
// libfaketime can) must not make it wait an hour: no wait is longer than one frame, and the schedule starts
// afresh from the new time. A clock that leaps forward is a long frame, clamped as any stall.
TEST(FramePacer, NoWaitIsLongerThanOneFrameWhateverTheClockDoes) {
    const double f = 1.0 / 60.0;
    FramePacer p(f);
    p.beginFrame(5000.0);
    EXPECT_NEAR(p.waitFrom(5000.004), f - 0.004, 1e-9);
    EXPECT_EQ(p.waitFrom(5000.5), 0.0);  // late already

    const double back = 5000.0 + f - 3600.0;  // the next frame's time, an hour earlier
    EXPECT_EQ(p.beginFrame(back), 0.0);
    EXPECT_LE(p.waitFrom(back), f);
    EXPECT_DOUBLE_EQ(p.nextFrameTime(), back + f);
    EXPECT_NEAR(p.beginFrame(back + f + 0.001), f + 0.001, 1e-9);  // on cadence from the new time
    EXPECT_DOUBLE_EQ(p.nextFrameTime(), back + 2 * f);

    // Stepped back within one frame's work, between the frame's start and its wait: still at most a frame.
    EXPECT_LE(p.waitFrom(back - 3600.0), f);

    EXPECT_DOUBLE_EQ(p.beginFrame(back + 7200.0), FramePacer::kMaxDt);
    EXPECT_LE(p.waitFrom(back + 7200.0), f);
}

// Records what the window delivered to the game.
class TouchLog : public Layer {
  public:
    struct Entry {
        TouchPhase phase;
        int id;
        Vec2 at;
    };
    std::vector<Entry> entries;
    std::vector<float> dts;

    void record(TouchPhase phase, const std::vector<Touch*>& ts) {
        for (Touch* t : ts)
            entries.push_back({phase, t->getId(), t->getLocation()});
    }
    void onTouchesBegan(const std::vector<Touch*>& ts) override { record(TouchPhase::Began, ts); }
    void onTouchesMoved(const std::vector<Touch*>& ts) override { record(TouchPhase::Moved, ts); }
    void onTouchesEnded(const std::vector<Touch*>& ts) override { record(TouchPhase::Ended, ts); }
    void onTouchesCancelled(const std::vector<Touch*>& ts) override { record(TouchPhase::Cancelled, ts); }
    void tick(float dt) { dts.push_back(dt); }
};

class RecordingApp : public Application {
  public:
    bool applicationDidFinishLaunching() override {
        ++launches;
        return launchResult;
    }
    void applicationDidEnterBackground() override { journal.push_back("background"); }
    void applicationWillEnterForeground() override { journal.push_back("foreground"); }
    void onKeyDown(Key key) override { journal.push_back(keyName(key)); }
    int launches = 0;
    bool launchResult = true;
    std::vector<std::string> journal;
};

// A real SDL window on the dummy video driver: events are pushed into SDL's queue as a display would.
class DesktopWindowTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        DesktopOptions o;
        o.videoDriver = "dummy";
        o.width = 320;  // half the design size
        o.height = 568;
        window_ = std::make_unique<DesktopWindow>(o);
        ASSERT_TRUE(window_->open());
        window_->setApplication(&app_);
        Scene* scene = runScene();
        log_ = RefPtr<TouchLog>(new TouchLog());
        log_->setTouchEnabled(true);
        scene->addChild(log_.get());
    }
    void TearDown() override {
        window_.reset();
        log_.reset();
        EngineTest::TearDown();
    }

    void mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.which = which;
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 77;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    void key(SDL_Keycode k, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    }
    void frame() { window_->runFrame(1.0f / 60.0f); }

    std::unique_ptr<DesktopWindow> window_;
    RecordingApp app_;
    RefPtr<TouchLog> log_;
};

TEST_F(DesktopWindowTest, OpensAtItsSizeAndMapsTheDrawableOntoTheDesignArea) {
    WindowMapping m = window_->getMapping();
    EXPECT_EQ(m.windowPoints, Size(320, 568));
    EXPECT_EQ(m.drawablePixels, Size(320, 568));
    EXPECT_EQ(director()->getFrameSize(), Size(320, 568));
    EXPECT_FLOAT_EQ(director()->getViewport().scale, 0.5f);
    frame();
    EXPECT_EQ(window_->getRenderer()->getStats().drawCalls, 0);  // an empty scene: only the clear
}

TEST_F(DesktopWindowTest, AWindowOfNoSizeTakesTheShapeItIsGivenBeforeTheAppSetsOne) {
    window_.reset();
    Director::resetInstance();  // as at start-up: the application sets its design size only once run
    DesktopOptions o;
    o.videoDriver = "dummy";
    o.designSize = Size(640, 1136);
    window_ = std::make_unique<DesktopWindow>(o);
    ASSERT_TRUE(window_->open());
    const Size points = window_->getMapping().windowPoints;
    EXPECT_GT(points.y, 300);  // a window to play in, not a speck
    EXPECT_NEAR(points.x / points.y, 640.0f / 1136.0f, 0.01f);
}

TEST_F(DesktopWindowTest, TheMouseIsTouchZeroAndFingersKeepTheirOwnIds) {
    mouse(SDL_MOUSEBUTTONDOWN, 160, 284);
    mouse(SDL_MOUSEMOTION, 170, 284);
    // The same press as SDL would make it from a finger: ignored, so nothing arrives twice.
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);
    mouse(SDL_MOUSEMOTION, 10, 10, SDL_TOUCH_MOUSEID);
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT);
    finger(SDL_FINGERDOWN, 0x1234567890LL, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 0x1234567891LL, 0.75f, 0.25f);
    frame();
    finger(SDL_FINGERUP, 0x1234567890LL, 0.25f, 0.75f);
    mouse(SDL_MOUSEBUTTONUP, 170, 0);
    mouse(SDL_MOUSEMOTION, 200, 200);  // not held any more
    finger(SDL_FINGERDOWN, 0x99LL, 0.5f, 0.5f);
    finger(SDL_FINGERMOTION, 0x4242LL, 0.5f, 0.5f);  // a finger that never went down
    frame();

    using P = TouchPhase;
    struct Want {
        P phase;
        int id;
        Vec2 at;
    } want[] = {
        {P::Began, 0, {320, 568}}, {P::Moved, 0, {340, 568}},  // in the order they came
        {P::Began, 1, {160, 568}}, {P::Began, 2, {480, 852}},  // fingers from 1
        {P::Ended, 1, {160, 284}}, {P::Ended, 0, {340, 1136}}, {P::Began, 1, {320, 568}},  // id 1 reused
    };
    ASSERT_EQ(log_->entries.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log_->entries[i].phase, want[i].phase);
        EXPECT_EQ(log_->entries[i].id, want[i].id);
        EXPECT_NEAR(log_->entries[i].at.x, want[i].at.x, 0.01f);
        EXPECT_NEAR(log_->entries[i].at.y, want[i].at.y, 0.01f);
    }
}

TEST_F(DesktopWindowTest, LosingFocusMidPressCancelsTheMouseTouch) {
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    mouse(SDL_MOUSEBUTTONUP, 100, 100);  // never delivered by a real display; ignored here
    frame();
    ASSERT_EQ(log_->entries.size(), 2u);
    EXPECT_EQ(log_->entries[1].phase, TouchPhase::Cancelled);
    EXPECT_EQ(director()->getTouchDispatcher()->activeTouchCount(), 0u);
}

// Pressed, the focus taken away mid-press, released in the other window: back in the game, the click that
// brings the window back may come as a release alone, and a press whose release was never told must not
// hold the mouse. Each case is a sequence of events; what reaches the game is the phases in order.
TEST_F(DesktopWindowTest, AfterTheFocusLeftMidPressTheNextClickStillCounts) {
    using P = TouchPhase;
    const Uint32 down = SDL_MOUSEBUTTONDOWN, up = SDL_MOUSEBUTTONUP;
    const Uint32 lost = SDL_WINDOWEVENT_FOCUS_LOST, gained = SDL_WINDOWEVENT_FOCUS_GAINED;
    struct Event {
        Uint32 type;  // a mouse button event, or a window event's kind
        int x = 0, y = 0;
    };
    const struct {
        const char* name;
        std::vector<Event> events;
        std::vector<P> phases;
        Vec2 last;  // where the last touch was, in design units
    } cases[] = {
        {"back with a release on the pressed spot: the tap",
         {{down, 100, 100}, {lost}, {gained}, {up, 102, 99}},
         {P::Began, P::Cancelled, P::Began, P::Ended},
         {204, 938}},
        {"back with a release elsewhere: nothing, and the next click works",
         {{down, 100, 100}, {lost}, {gained}, {up, 200, 400}, {down, 200, 400}, {up, 200, 400}},
         {P::Began, P::Cancelled, P::Began, P::Ended},
         {400, 336}},
        {"a lone release without the window coming back: nothing",
         {{down, 100, 100}, {lost}, {up, 100, 100}},
         {P::Began, P::Cancelled},
         {200, 936}},
        {"a press whose release was never told: the next press counts",
         {{down, 100, 100}, {down, 150, 150}, {up, 150, 150}},
         {P::Began, P::Cancelled, P::Began, P::Ended},
         {300, 836}},
        {"only once: a second lone release is not a tap",
         {{down, 100, 100}, {lost}, {gained}, {up, 100, 100}, {up, 100, 100}},
         {P::Began, P::Cancelled, P::Began, P::Ended},
         {200, 936}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log_->entries.clear();
        for (const Event& e : c.events) {
            if (e.type == down || e.type == up)
                mouse(e.type, e.x, e.y);
            else
                windowEvent(static_cast<Uint8>(e.type));
        }
        frame();
        std::vector<P> phases;
        for (const auto& entry : log_->entries)
            phases.push_back(entry.phase);
        EXPECT_EQ(phases, c.phases);
        ASSERT_FALSE(log_->entries.empty());
        EXPECT_NEAR(log_->entries.back().at.x, c.last.x, 0.01f);
        EXPECT_NEAR(log_->entries.back().at.y, c.last.y, 0.01f);
        EXPECT_EQ(director()->getTouchDispatcher()->activeTouchCount(), 0u);
    }
}

TEST_F(DesktopWindowTest, MinimisingSendsTheAppToTheBackgroundOnceAndRestoringBringsItBack) {
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;  // a system that says it too
    SDL_PushEvent(&e);
    frame();
    EXPECT_TRUE(window_->isInBackground());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    e.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&e);
    frame();
    EXPECT_FALSE(window_->isInBackground());
    EXPECT_EQ(app_.journal, (std::vector<std::string>{"background", "foreground"}));
}

TEST_F(DesktopWindowTest, AStillSceneDrawsOnceUntilSomethingMovesOrTheWindowLosesItsPicture) {
    Scene* scene = Director::getInstance()->getRunningScene();
    scene->addChild(ColorLayer::create(Color4B(20, 24, 48, 255)).get());
    RefPtr<ColorLayer> box = ColorLayer::create(Color4B(250, 210, 40, 255), 100, 100);
    scene->addChild(box.get());
    const SdlRenderer* r = window_->getRenderer();
    frame();
    const uint64_t first = r->getDrawnFrames();
    const Renderer::Stats stats = r->getStats();
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(r->getDrawnFrames(), first);
    EXPECT_EQ(r->getStats().quads, stats.quads);  // what the frame asked for, drawn or not

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a moved node", [&] { box->setPosition(10, 0); }},
        {"exposed", [&] { windowEvent(SDL_WINDOWEVENT_EXPOSED); }},
        {"restored", [&] { windowEvent(SDL_WINDOWEVENT_RESTORED); }},
        {"a reset device",
         [&] {
             SDL_Event e{};
             e.type = SDL_RENDER_DEVICE_RESET;
             SDL_PushEvent(&e);
         }},
        {"resized", [&] { SDL_SetWindowSize(window_->getSdlWindow(), 300, 600); }},
    };
    for (const Step& step : steps) {
        const uint64_t before = r->getDrawnFrames();
        step.change();
        frame();
        EXPECT_EQ(r->getDrawnFrames(), before + 1) << step.name;
        frame();
        EXPECT_EQ(r->getDrawnFrames(), before + 1) << step.name << ", then still";
    }
}

TEST_F(DesktopWindowTest, KeysReachTheAppAndF11TogglesFullscreen) {
    key(SDLK_SPACE);
    key(SDLK_SPACE, true);  // auto-repeat
    key(SDLK_a);            // not one of ours
    key(SDLK_F11);
    frame();
    EXPECT_EQ(app_.journal, (std::vector<std::string>{"Space", "F11"}));
    EXPECT_TRUE(window_->isFullscreen());
    key(SDLK_F11);
    frame();
    EXPECT_FALSE(window_->isFullscreen());
}

TEST_F(DesktopWindowTest, RunPacesFramesAndEndsWhenTheWindowCloses) {
    log_->schedule(&TouchLog::tick);
    DesktopOptions o;
    o.videoDriver = "dummy";
    o.width = 320;
    o.height = 568;
    o.maxFrames = 4;
    window_ = std::make_unique<DesktopWindow>(o);
    ASSERT_TRUE(window_->open());
    EXPECT_EQ(window_->run(app_), 0);
    EXPECT_EQ(app_.launches, 1);
    // The first frame has dt 0. A frame may start a little early to keep the cadence after a late one,
    // but the frames together never run faster than the interval.
    ASSERT_EQ(log_->dts.size(), 4u);
    EXPECT_EQ(log_->dts[0], 0.0f);
    EXPECT_GE(log_->dts[1] + log_->dts[2] + log_->dts[3], 3.0f / 60.0f - 1e-4f);

    // Closing the window ends the loop before maxFrames.
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    log_->dts.clear();
    EXPECT_EQ(window_->run(app_), 0);
    EXPECT_TRUE(window_->isCloseRequested());
    EXPECT_EQ(log_->dts.size(), 1u);

    app_.launchResult = false;
    EXPECT_EQ(DesktopWindow(o).run(app_), 1);  // never opened
}

}  // namespace
}  // namespace engine
