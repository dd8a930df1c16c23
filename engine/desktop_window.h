// The desktop host: an SDL window whose whole design area stays visible (letterbox), mouse and touch
// screen as touches, frames paced at the director's interval, and the loop that runs the game.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine/sdl_texture_loader.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class Application;
class SdlRenderer;

// Window points to design units. The drawable may have more pixels than the window has points (HiDPI);
// the director's viewport places the design area in those pixels.
struct WindowMapping {
    Size windowPoints;
    Size drawablePixels;

    // A point in window coordinates (origin top left) to design units (origin bottom left); unclamped, so
    // a point in a border lies outside the design area.
    Vec2 pointToDesign(Vec2 windowPoint, const Viewport& viewport, Size designSize) const;
    // A touch-screen position as fractions of the window (0..1, origin top left).
    Vec2 fractionToDesign(Vec2 fraction, const Viewport& viewport, Size designSize) const;
};

// The window size (points) that fits the design area's aspect in about 80 % of the screen's height.
Size defaultWindowSize(Size screenPoints, Size designSize);

// Touch ids for touch-screen fingers. SDL's ids are 64-bit and per device; the game's are small ints.
// The mouse is 0, so fingers take the smallest free id from 1, reused once their finger is up.
class FingerIds {
  public:
    static constexpr int kMouseId = 0;

    // The id of a finger going down (a finger already down keeps its id).
    int press(int64_t device, int64_t finger);
    // The id of a finger that is down, or -1.
    int find(int64_t device, int64_t finger) const;
    // The id of a finger going up (free again afterwards), or -1 when it was not down.
    int release(int64_t device, int64_t finger);
    size_t size() const { return ids_.size(); }
    void clear() { ids_.clear(); }
    // Every finger that is down (all free again afterwards), for cancelling them.
    std::vector<int> releaseAll();

  private:
    std::map<std::pair<int64_t, int64_t>, int> ids_;
};

// Paces frames at a fixed interval from a steady clock, whatever the display's refresh rate.
class FramePacer {
  public:
    static constexpr double kMaxDt = 0.25;  // a stall (debugger, dragged window) is not a jump in the game

    explicit FramePacer(double interval) : interval_(interval) {}
    void setInterval(double seconds) { interval_ = seconds; }
    // A frame starts at `now` (seconds): the time since the last frame's start, clamped to [0, kMaxDt];
    // 0 for the first frame after a restart.
    double beginFrame(double now);
    // When the next frame should start. A frame that runs late moves the schedule instead of making the
    // frames after it bunch up; a clock that went back starts it afresh.
    double nextFrameTime() const { return next_; }
    // How long to wait from `now` for the next frame: never more than one interval, so a clock that jumps
    // cannot stop the loop (and its events) for longer than a frame.
    double waitFrom(double now) const { return std::clamp(next_ - now, 0.0, interval_); }
    void restart() { started_ = false; }

  private:
    double interval_;
    double last_ = 0.0;
    double next_ = 0.0;
    bool started_ = false;
};

struct DesktopOptions {
    std::string title;
    // Window size in points; 0 fits the screen (about 80 % of its height, the design's aspect).
    int width = 0;
    int height = 0;
    // The design area a window of size 0 is shaped for (the application's); empty: the director's.
    Size designSize;
    bool fullscreen = false;
    // SDL video driver chosen in code ("" lets SDL pick; "dummy" for tests without a display).
    std::string videoDriver;
    // Stop after this many frames (0: until the window closes or the director ends).
    uint64_t maxFrames = 0;
    Color4B clearColor{0, 0, 0, 255};
    // Run once the application has started (run): what it does there comes first, this next.
    std::function<void()> afterLaunch;
};

class DesktopWindow {
  public:
    explicit DesktopWindow(DesktopOptions options = {});
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Video, the window, its renderer and the image loader. False (logged) when there is no display.
    bool open();
    bool isOpen() const { return window_ != nullptr; }

    // Starts the application and runs paced frames until the window is closed, the director ends or
    // maxFrames have run. The exit code: 0, or 1 when the window or the application did not start.
    int run(Application& app);
    // One frame: read events (touches queued), the director's frame of `dt`, draw and present.
    void runFrame(float dt);
    // The application that gets background, foreground and keys (run sets it).
    void setApplication(Application* app) { app_ = app; }

    // The window was closed (or SDL asked to quit).
    bool isCloseRequested() const { return closeRequested_; }
    bool isInBackground() const { return background_; }
    void setFullscreen(bool on);
    bool isFullscreen() const { return fullscreen_; }
    WindowMapping getMapping() const;
    SdlRenderer* getRenderer() const { return renderer_.get(); }
    SDL_Window* getSdlWindow() const { return window_; }

  private:
    void pumpEvents();
    // One event, handed to its family: the application's lifecycle, the window, the mouse, fingers, keys.
    void handleEvent(const SDL_Event& e);
    void handleWindowEvent(const SDL_Event& e);
    void handleMouseEvent(const SDL_Event& e);
    void handleFingerEvent(const SDL_Event& e);
    void handleKeyEvent(const SDL_Event& e);
    // Every finger and the mouse let go, as cancelled touches.
    void releaseAllTouches();
    void queueTouch(TouchPhase phase, int id, Vec2 design);
    void enterBackground();
    void enterForeground();
    void draw();
    // The viewport follows the drawable's real size; called after every size, fullscreen or display change.
    void updateFrameSize();

    DesktopOptions options_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    SdlTextureLoader loader_;
    Application* app_ = nullptr;
    bool videoStarted_ = false;
    bool closeRequested_ = false;
    bool background_ = false;
    bool minimized_ = false;
    bool fullscreen_ = false;
    // No window manager to carry out fullscreen (a bare X server): the window is sized to the display and
    // back by hand, from this rectangle.
    bool sizeFullscreenByHand_ = false;
    int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;
    bool mouseDown_ = false;
    Vec2 mouseLast_;
    // Where the last press went down, and whether the window has come back to the front since with no
    // press in it: its first click may then arrive as a release alone.
    Vec2 mousePressedAt_;
    bool clickRefocuses_ = false;
    static constexpr float kRefocusTapSlop = 12.0f;  // design units
    FingerIds fingers_;
};

// Opens the window and runs the application in it; the program's exit code.
int runDesktop(Application& app, const DesktopOptions& options = {});

}  // namespace engine
