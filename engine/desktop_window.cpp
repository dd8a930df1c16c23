#include "engine/desktop_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/quit_signals.h"
#include "engine/save_notice.h"
#include "engine/sdl_renderer.h"
#include "engine/texture.h"
#include "engine/x11_window.h"

namespace engine {

// --- mapping ----------------------------------------------------------------------------------------

Vec2 WindowMapping::pointToDesign(Vec2 windowPoint, const Viewport& viewport, Size designSize) const {
    // Events count in window points, the viewport in pixels. A window 800 points wide with 1600
    // pixels gives a scale of 2, so point 100 is pixel 200. A size of zero takes the scale 1
    // instead of dividing by it.
    const float sx = windowPoints.x > 0 ? drawablePixels.x / windowPoints.x : 1.0f;
    const float sy = windowPoints.y > 0 ? drawablePixels.y / windowPoints.y : 1.0f;
    return viewport.pixelToDesign(Vec2(windowPoint.x * sx, windowPoint.y * sy), designSize);
}

// SDL gives a finger's place as a fraction of the window, 0 to 1, so it goes to pixels without
// passing through points.
Vec2 WindowMapping::fractionToDesign(Vec2 fraction, const Viewport& viewport, Size designSize) const {
    return viewport.pixelToDesign(Vec2(fraction.x * drawablePixels.x, fraction.y * drawablePixels.y),
                                  designSize);
}

Size defaultWindowSize(Size screen, Size design) {
    if (screen.x <= 0 || screen.y <= 0 || design.x <= 0 || design.y <= 0) return design;
    // Four fifths of the screen's height, with the width following from the design's shape. A
    // 320x480 design on a 1920x1080 screen gives 576x864. On a 500x1000 screen the width would be
    // 533, over the limit of 450, so the window becomes 450x675.
    float h = screen.y * 0.8f;
    float w = h * design.x / design.y;
    if (w > screen.x * 0.9f) {  // a portrait screen narrower than the design's aspect
        w = screen.x * 0.9f;
        h = w * design.y / design.x;
    }
    return Size(std::round(w), std::round(h));
}

// --- fingers ----------------------------------------------------------------------------------------

int FingerIds::press(int64_t device, int64_t finger) {
    // A second press of a finger already down keeps its id, so one finger never holds two.
    if (int id = find(device, finger); id >= 0) return id;
    int id = kMouseId + 1;
    // The lowest id above the mouse's that no finger holds: with kMouseId + 1 and kMouseId + 3
    // taken, the next finger gets kMouseId + 2. Ids are used again after a release, so they stay
    // small.
    while (std::any_of(ids_.begin(), ids_.end(), [id](const auto& kv) { return kv.second == id; }))
        ++id;
    ids_[{device, finger}] = id;
    return id;
}

int FingerIds::find(int64_t device, int64_t finger) const {
    auto it = ids_.find({device, finger});
    return it == ids_.end() ? -1 : it->second;
}

int FingerIds::release(int64_t device, int64_t finger) {
    auto it = ids_.find({device, finger});
    // A finger that is not held, for instance one that releaseAll already let go, gives -1, and
    // the caller then sends no touch for it.
    if (it == ids_.end()) return -1;
    int id = it->second;
    ids_.erase(it);
    return id;
}

std::vector<int> FingerIds::releaseAll() {
    std::vector<int> ids;
    for (const auto& kv : ids_)
        ids.push_back(kv.second);
    ids_.clear();
    return ids;
}

// --- pacing -----------------------------------------------------------------------------------------

double FramePacer::beginFrame(double now) {
    // The first frame has no earlier one to measure from, so it advances time by nothing.
    if (!started_) {
        started_ = true;
        last_ = now;
        next_ = now + interval_;
        return 0.0;
    }
    // A clock that went back gives 0 and a long stall at most kMaxDt, so the game never jumps. The
    // next due time is reckoned apart from this: with an interval of 0.1 and a frame due at 1.0,
    // starting at 1.03 makes the next due at 1.1, but starting at 1.25 makes it 1.35, with no
    // burst of frames to catch up.
    const double dt = std::clamp(now - last_, 0.0, kMaxDt);
    // On time (or a little late, as sleeps are): keep the cadence. More than a frame late, or a clock that
    // went back: start afresh.
    next_ = now - next_ > interval_ || now < last_ ? now + interval_ : next_ + interval_;
    // Only now, as both the step and the check for a clock that went back compare with the
    // previous frame's time.
    last_ = now;
    return dt;
}

// --- window -----------------------------------------------------------------------------------------

namespace {

// Both Enter keys count as Return. A key not listed becomes Unknown, which handleKeyEvent does not
// pass on.
Key keyFromSdl(SDL_Keycode k) {
    switch (k) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_AC_BACK:
            return Key::Back;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_F11:
            return Key::F11;
        default:
            return Key::Unknown;
    }
}

}  // namespace

DesktopWindow::DesktopWindow(DesktopOptions options) : options_(std::move(options)) {}

DesktopWindow::~DesktopWindow() {
    TextureCache* cache = TextureCache::getInstance();
    // The cache may outlive this window and must not keep a pointer to its loader; a loader that
    // someone else has set since is left alone. After that the order is the reverse of open(): the
    // renderer before the window it draws to, and SDL's video last.
    if (cache->getLoader() == &loader_) cache->setLoader(nullptr);
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DesktopWindow::open() {
    if (window_) return true;
    // Each touch arrives once: no mouse events made from fingers, no touches made from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The click that focuses the window is a tap like any other (the release-alone case below is the same
    // idea). Without this, SDL's X11 driver drops a press it thinks came within 10 ms of the focus, which,
    // once the monotonic clock has stepped back, is the next press whenever it comes.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The driver is chosen here, not left over from an earlier window of this process.
    if (options_.videoDriver.empty())
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    else
        SDL_SetHint(SDL_HINT_VIDEODRIVER, options_.videoDriver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("window: no display (%s); the window cannot open", SDL_GetError());
        return false;
    }
    videoStarted_ = true;

    // The application sets its design resolution only once the window runs it, so it may say it here.
    const Size design = options_.designSize.x > 0 && options_.designSize.y > 0
                            ? options_.designSize
                            : Director::getInstance()->getDesignResolutionSize();
    Size size(static_cast<float>(options_.width), static_cast<float>(options_.height));
    if (options_.width <= 0 || options_.height <= 0) {
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
        size = defaultWindowSize(Size(static_cast<float>(usable.w), static_cast<float>(usable.h)), design);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef __EMSCRIPTEN__
    // The page's renderer is WebGL's: a window made without it is made again for the renderer, and the
    // canvas reallocated twice more on the way.
    flags |= SDL_WINDOW_OPENGL;
#endif
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               static_cast<int>(size.x), static_cast<int>(size.y), flags);
    if (!window_) {
        log("window: cannot create a %gx%g window: %s", size.x, size.y, SDL_GetError());
        return false;
    }
    fullscreen_ = options_.fullscreen;
    sizeFullscreenByHand_ = x11::lacksWindowManager(window_);
    if (sizeFullscreenByHand_) {
        log("window: no window manager; fullscreen sizes the window to the display");
        if (fullscreen_) {
            // SDL's own request would never be carried out: the window goes to the display's size instead.
            SDL_SetWindowFullscreen(window_, 0);
            fullscreen_ = false;
            setFullscreen(true);
        }
    }
    SDL_SetWindowMinimumSize(window_, 64, 64);
    renderer_ = SdlRenderer::createForWindow(window_);
    if (!renderer_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    // A still screen (the title, idle) draws nothing after its first frame: the window keeps showing it.
    renderer_->setSkipUnchanged(true);
    TextureCache::getInstance()->setLoader(&loader_);
    updateFrameSize();
    WindowMapping m = getMapping();
    log("window: %gx%g points, %gx%g pixels, renderer %s", m.windowPoints.x, m.windowPoints.y,
        m.drawablePixels.x, m.drawablePixels.y, renderer_->getName().c_str());
    return true;
}

WindowMapping DesktopWindow::getMapping() const {
    WindowMapping m;
    if (!window_) return m;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    m.windowPoints = Size(static_cast<float>(w), static_cast<float>(h));
    // Until there is a renderer to ask, a pixel counts as a point.
    m.drawablePixels = renderer_ ? renderer_->getOutputSize() : m.windowPoints;
    return m;
}

void DesktopWindow::updateFrameSize() {
    if (!renderer_) return;
    Size px = renderer_->getOutputSize();
    Director::getInstance()->setFrameSize(px.x, px.y);  // ignores the 0 x 0 of a minimised window
}

void DesktopWindow::setFullscreen(bool on) {
    if (!window_) return;
    if (sizeFullscreenByHand_) {
        // Entering twice would save the fullscreen place and size as the windowed ones, and
        // leaving could not bring the window back.
        if (on == fullscreen_) return;
        if (on) {
            SDL_Rect display{0, 0, 0, 0};
            // The display index is negative when SDL cannot tell it; the first display is used
            // then.
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0) {
                log("window: cannot enter fullscreen: %s", SDL_GetError());
                return;
            }
            // Saved before the window moves, as these are what leaving fullscreen restores.
            SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
            SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
            SDL_SetWindowPosition(window_, display.x, display.y);
            SDL_SetWindowSize(window_, display.w, display.h);
        } else {
            SDL_SetWindowPosition(window_, windowedX_, windowedY_);
            SDL_SetWindowSize(window_, windowedW_, windowedH_);
        }
        fullscreen_ = on;
        updateFrameSize();
        return;
    }
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log("window: cannot %s fullscreen: %s", on ? "enter" : "leave", SDL_GetError());
        return;
    }
    // Changed only after SDL has accepted the switch, so after a refusal F11 asks for the same
    // switch again.
    fullscreen_ = on;
    updateFrameSize();
}

int DesktopWindow::run(Application& app) {
    if (!isOpen()) return 1;
    app_ = &app;
    if (!app.applicationDidFinishLaunching()) {
        log("window: the application did not start");
        return 1;
    }
    if (options_.afterLaunch) options_.afterLaunch();
    Director* director = Director::getInstance();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point t0 = Clock::now();
    auto seconds = [t0] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
    FramePacer pacer(director->getAnimationInterval());
    uint64_t frames = 0;
    while (!closeRequested_ && !QuitSignals::received() && !director->isEnded() &&
           (options_.maxFrames == 0 || frames < options_.maxFrames)) {
        pacer.setInterval(director->getAnimationInterval());
        runFrame(static_cast<float>(pacer.beginFrame(seconds())));
        ++frames;
        if (const double wait = pacer.waitFrom(seconds()); wait > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    return 0;
}

void DesktopWindow::runFrame(float dt) {
    // Events come first, so a touch that arrived since the last frame is already queued when the
    // Director advances. A minimised window still advances but draws nothing.
    pumpEvents();
    Director::getInstance()->mainLoop(dt);
    if (!minimized_) draw();
}

void DesktopWindow::draw() {
    if (!renderer_) return;
    Director* d = Director::getInstance();
    renderer_->setViewport(d->getViewport(), d->getDesignResolutionSize());
    renderer_->beginFrame(options_.clearColor);
    d->drawScene(*renderer_);
    drawSaveNotice(*renderer_);
    renderer_->endFrame();
    renderer_->present();
    renderer_->uploadPrepared(SdlRenderer::kUploadBudgetBytes);
}

void DesktopWindow::pumpEvents() {
    if (!window_) return;
    // Touches map through the viewport of the window as it is now.
    updateFrameSize();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handleEvent(e);
}

void DesktopWindow::queueTouch(TouchPhase phase, int id, Vec2 design) {
    Director::getInstance()->getTouchDispatcher()->queue(phase, id, design);
}

void DesktopWindow::enterBackground() {
    // Minimising and SDL's own background event both lead here, and may both come for one change.
    // The flag lets the application hear of it once, and enterForeground answers only after it.
    if (background_) return;
    background_ = true;
    if (app_) app_->applicationDidEnterBackground();
}

void DesktopWindow::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (app_) app_->applicationWillEnterForeground();
}

void DesktopWindow::handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            enterBackground();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            enterForeground();
            break;
        case SDL_DISPLAYEVENT:
            updateFrameSize();
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(e);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // What the window showed is gone with the device's buffers.
            if (renderer_) renderer_->redrawNextFrame();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONUP:
            handleMouseEvent(e);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            handleFingerEvent(e);
            break;
        case SDL_KEYDOWN:
            handleKeyEvent(e);
            break;
        default:
            break;
    }
}

void DesktopWindow::handleWindowEvent(const SDL_Event& e) {
    switch (e.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            // The window's contents may be lost or stretched: the next frame draws in full.
            if (renderer_) renderer_->redrawNextFrame();
            break;
        default:
            break;
    }
    switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            // Another size or another screen: the pixels a point takes may have changed too.
            updateFrameSize();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimized_ = true;
            enterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (minimized_) {
                minimized_ = false;
                enterForeground();
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A release that happens elsewhere never comes back to us.
            releaseAllTouches();
            clickRefocuses_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // The click that brings the window back may reach us as its release alone.
            clickRefocuses_ = true;
            break;
        default:
            break;
    }
}

void DesktopWindow::releaseAllTouches() {
    if (mouseDown_) {
        // Cleared along with the cancel, so a release that does arrive later is not taken for the
        // end of this press.
        mouseDown_ = false;
        queueTouch(TouchPhase::Cancelled, FingerIds::kMouseId, mouseLast_);
    }
    // FingerIds keeps no positions, so cancelled fingers report the mouse's last one; what counts
    // is the id that ends.
    for (int id : fingers_.releaseAll())
        queueTouch(TouchPhase::Cancelled, id, mouseLast_);
}

void DesktopWindow::handleMouseEvent(const SDL_Event& e) {
    Director* d = Director::getInstance();
    auto toDesign = [&](int x, int y) {
        return getMapping().pointToDesign(Vec2(static_cast<float>(x), static_cast<float>(y)),
                                          d->getViewport(), d->getDesignResolutionSize());
    };
    // Touch screens arrive as fingers; their synthetic mouse events would count twice.
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            // Still down: the last press's release went elsewhere and was never told. That press is let go
            // of, and this one counts.
            if (mouseDown_) queueTouch(TouchPhase::Cancelled, FingerIds::kMouseId, mouseLast_);
            mouseDown_ = true;
            clickRefocuses_ = false;
            // The press position is kept apart from the last one, which follows the motion, so
            // that a release after a focus change can be compared with where the press began.
            mouseLast_ = mousePressedAt_ = toDesign(e.button.x, e.button.y);
            queueTouch(TouchPhase::Began, FingerIds::kMouseId, mouseLast_);
            break;
        case SDL_MOUSEMOTION:
            // Moving without the button held is hovering, which a touch does not have.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
            mouseLast_ = toDesign(e.motion.x, e.motion.y);
            queueTouch(TouchPhase::Moved, FingerIds::kMouseId, mouseLast_);
            break;
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            const Vec2 at = toDesign(e.button.x, e.button.y);
            if (!mouseDown_) {
                // Back in the window, a release with no press of its own is the click that came back: on the
                // spot of the press the focus change cut short, it is that tap again.
                if (!clickRefocuses_ || (at - mousePressedAt_).length() > kRefocusTapSlop) return;
                // Used up, so one return to the window gives at most one such tap.
                clickRefocuses_ = false;
                queueTouch(TouchPhase::Began, FingerIds::kMouseId, at);
            }
            mouseDown_ = false;
            mouseLast_ = at;
            queueTouch(TouchPhase::Ended, FingerIds::kMouseId, mouseLast_);
            break;
        }
        default:
            break;
    }
}

void DesktopWindow::handleFingerEvent(const SDL_Event& e) {
    Director* d = Director::getInstance();
    const Vec2 p = getMapping().fractionToDesign(Vec2(e.tfinger.x, e.tfinger.y), d->getViewport(),
                                                 d->getDesignResolutionSize());
    if (e.type == SDL_FINGERDOWN) {
        queueTouch(TouchPhase::Began, fingers_.press(e.tfinger.touchId, e.tfinger.fingerId), p);
    } else if (e.type == SDL_FINGERMOTION) {
        // Motion or release of a finger with no id is dropped. That happens when losing the focus
        // cancelled the touch while the finger stayed on the glass: its touch has ended already
        // and must not end twice.
        if (int id = fingers_.find(e.tfinger.touchId, e.tfinger.fingerId); id >= 0)
            queueTouch(TouchPhase::Moved, id, p);
    } else if (int id = fingers_.release(e.tfinger.touchId, e.tfinger.fingerId); id >= 0) {
        queueTouch(TouchPhase::Ended, id, p);
    }
}

void DesktopWindow::handleKeyEvent(const SDL_Event& e) {
    // A held key repeats its key-down events; without this check, holding F11 would flip
    // fullscreen back and forth.
    if (e.key.repeat) return;
    const Key key = keyFromSdl(e.key.keysym.sym);
    if (key == Key::F11) setFullscreen(!fullscreen_);
    // F11 reaches the application as well, after the window has switched.
    if (key != Key::Unknown && app_) app_->onKeyDown(key);
}

int runDesktop(Application& app, const DesktopOptions& options) {
    // The window is local, so it closes when this returns, before the caller can let the
    // application go. The result suits an exit code: 1 when the window or the application did not
    // start, otherwise 0.
    DesktopWindow window(options);
    if (!window.open()) return 1;
    return window.run(app);
}

}  // namespace engine
