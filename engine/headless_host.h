// The host without a window: SDL's software renderer on an offscreen surface (letterboxed like a window
// when its shape differs from the design's), frames stepped by the caller, drawing only when a frame is
// asked for or, for measuring, after every frame. Needs no display and no video driver.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/desktop_window.h"
#include "engine/geometry.h"
#include "engine/renderer.h"
#include "engine/sdl_texture_loader.h"

namespace engine {

class Application;
class SdlRenderer;

class HeadlessHost {
  public:
    explicit HeadlessHost(int widthPixels = 640, int heightPixels = 1136);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Makes the offscreen renderer and installs the image loader in the texture cache. False (logged) when
    // SDL cannot; the host then steps frames but draws nothing.
    bool init();
    bool isReady() const { return renderer_ != nullptr; }

    // The application's did-finish-launching; false when it refuses.
    bool start(Application& app);
    // The application's enter-background / enter-foreground (each only once per change).
    void enterBackground();
    void enterForeground();

    // Runs director frames of `dt` seconds, each drawn when drawing every frame, else without drawing; in
    // real time, each frame also waits for its dt.
    void step(int frames = 1, float dt = 1.0f / 60.0f);
    void setDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
    // Real time: what the sound device plays lines up with the frames, as a player would hear it.
    void setRealTime(bool on) {
        pacer_ = on ? std::optional<FramePacer>(FramePacer(1.0 / 60.0)) : std::nullopt;
    }
    // Draws the running scene into the surface; the stats of that frame.
    Renderer::Stats draw();

    // What the frames drawn since the last call cost and showed, and the most texture memory alive
    // meanwhile.
    struct RenderTally {
        int frames = 0;
        long long drawCalls = 0;
        long long quads = 0;
        float maxMagnification = 0.0f;
        size_t peakTextureBytes = 0;
    };
    RenderTally takeRenderTally();
    // Draws the current frame and writes it as a PNG; false (logged) when it cannot.
    bool screenshot(const std::string& path);
    // A pixel of the last drawn frame (origin top left); transparent black outside it or before init.
    Color4B readPixel(int x, int y) const;
    // The same at a point in design units (origin bottom left).
    Color4B readDesignPixel(Vec2 design) const;

    SdlRenderer* getRenderer() const { return renderer_.get(); }
    void setClearColor(Color4B c) { clear_ = c; }

  private:
    int width_, height_;
    std::unique_ptr<SdlRenderer> renderer_;
    SdlTextureLoader loader_;
    Application* app_ = nullptr;
    bool background_ = false;
    bool drawEveryFrame_ = false;
    RenderTally tally_;
    std::optional<FramePacer> pacer_;
    Color4B clear_{0, 0, 0, 255};
};

}  // namespace engine
