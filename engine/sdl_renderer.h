// The Renderer on SDL_Renderer: a window's (accelerated when there is one), or SDL's software renderer on
// an offscreen surface (headless). Quads go through SDL_RenderGeometry, consecutive quads of one texture
// and one clip in one call; design units are mapped to pixels through the director's viewport, the same
// mapping the window uses for the mouse.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
struct SDL_Vertex;
struct SDL_FRect;
struct SDL_Color;

namespace engine {

class SdlRenderer : public Renderer {
  public:
    // The window's renderer: accelerated if possible, else software; never vsynced (the host paces frames).
    // Null when SDL cannot make one (logged).
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window);
    // The software renderer on an RGBA surface of this size; needs no display. Null on failure (logged).
    static std::unique_ptr<SdlRenderer> createOffscreen(int widthPixels, int heightPixels);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Where the design area lies in the target's pixels; set before a frame (the default maps one design
    // unit to one pixel over the whole target).
    void setViewport(const Viewport& viewport, Size designSize);

    // Clears the target black (the letterbox) and the design area to `clear`. When the frame's first draw
    // is an opaque quad over the whole design area, the design area is not filled.
    void beginFrame(Color4B clear) override;
    void drawQuads(const Texture* texture, const Vertex* vertices, int quadCount) override;
    void pushClip(const Rect& designRect) override;
    void popClip() override;
    void endFrame() override;
    Stats getStats() const override { return stats_; }
    float getPixelsPerUnit() const override { return viewport_.scale; }
    // Shows the frame (a window) or finishes drawing it into the surface (offscreen). Nothing, when the
    // frame was the same as the last one shown.
    void present();

    // A frame the same as the last one drawn (the same quads, colours, clips, textures and their pixels,
    // viewport and output size) draws and presents nothing: the target keeps showing it. On for a window,
    // off for an offscreen surface. Drawing waits for endFrame then, which the textures drawn must outlive.
    void setSkipUnchanged(bool skip);
    // The target's contents are lost (a window exposed, resized or restored, a reset device): the next
    // frame draws whatever it is.
    void redrawNextFrame() { lastValid_ = false; }
    // Frames really drawn since the renderer was made (those skipped as unchanged do not count).
    uint64_t getDrawnFrames() const { return drawnFrames_; }

    // The target's size in pixels (a window's drawable, which is larger than its points on HiDPI screens).
    Size getOutputSize() const;
    // SDL's name for the renderer: "opengl", "software"...
    std::string getName() const;
    SDL_Renderer* getSdlRenderer() const { return renderer_; }
    // The offscreen target (null for a window).
    SDL_Surface* getSurface() const { return surface_; }
    // The SDL texture this renderer draws for `texture`, uploaded on first use; a texture without pixels
    // of its own (the core's bare placeholder) draws the checker.
    SDL_Texture* sdlTextureFor(const Texture* texture);

    // Puts the textures the cache prepares for screens to come on the device, up to `budgetBytes` of
    // pixels this frame (at least one row), after the frame is drawn.
    void uploadPrepared(size_t budgetBytes);
    // What a frame puts on the device ahead of need, so a large picture goes up over several frames.
    // The call's own time says little (a browser copies the pixels and uploads them later, in another
    // process): measured on the page with the CPU slowed six times, 1.5 MB a frame made late frames and
    // 512 KB none.
    static constexpr size_t kUploadBudgetBytes = size_t{512} << 10;

    // Offscreen only: a pixel of the last presented frame (origin top left), and the frame as a PNG.
    Color4B readPixel(int x, int y) const;
    bool savePng(const std::string& path) const;

  private:
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface);
    // What a frame asks for, kept to compare with the next one.
    struct Command {
        enum Kind : uint8_t { kQuads, kPushClip, kPopClip } kind;
        const Texture* texture;  // never read through: compared, and drawn with in its own frame
        uint64_t serial;
        uint32_t first, count;  // quads: vertices from `first`, `count` quads
        Rect clip;
        bool operator==(const Command&) const = default;
    };
    struct FrameRecord {
        Color4B clear;
        float scale, offsetX, offsetY;
        Size design, output;
        std::vector<Command> commands;
        std::vector<Vertex> vertices;
        bool operator==(const FrameRecord&) const = default;
    };
    // Drawing as it is asked for; a recorded frame is played through these at its end.
    void beginDrawing(Color4B clear);
    void drawQuadsNow(const Texture* texture, const Vertex* vertices, int quadCount);
    void pushClipNow(const Rect& designRect);
    void popClipNow();
    // The clear beginDrawing put off until the first draw shows whether it needs one: `first` is the first
    // quad drawn (null for anything else).
    void clearTarget(const Texture* texture, const Vertex* first);
    // An opaque quad over the whole design area, drawn under no clip but it.
    bool coversDesignArea(const Texture* texture, const Vertex* quad);
    void flush();
    // Puts the edges of an upright quad (screen pixels) on pixel boundaries; others stay as they are.
    static void snapUpright(SDL_Vertex* quad);
    // Draws an upright textured quad (screen pixels) far larger than the clip, which SDL's software
    // renderer would stretch whole before clipping: cut to the clip on whole texels and copied at once,
    // after the quads before it. False when it cannot be (its corners differ in colour): it is drawn with
    // the rest.
    bool drawFarLarger(const Texture* texture, const SDL_Vertex* quad);
    // Upright, with the texture upright in it (not turned a quarter).
    static bool isUpright(const SDL_Vertex* quad);
    // Upright and larger than kCutArea clips.
    bool isFarLarger(const SDL_Vertex* quad) const;
    // Draws the pending solid quads as filled rectangles when they all are upright ones of one colour each.
    bool fillRectangles();
    // Blends a translucent rectangle (pixels) straight into the offscreen surface; false for a window.
    bool blendOnSurface(const SDL_FRect& rect, SDL_Color color);
    void applyClip();
    int pixelX(float designX) const;
    int pixelY(float designY) const;

    SDL_Renderer* renderer_;
    SDL_Surface* surface_;               // owned; offscreen only
    std::shared_ptr<const void> alive_;  // textures check it before destroying their SDL textures
    RefPtr<Texture> checker_;

    Viewport viewport_;
    Size design_;

    struct Clip {
        int x0, y0, x1, y1;  // pixels, half-open
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    std::vector<Clip> clips_;  // the design area at the bottom

    std::vector<SDL_Vertex> pending_;
    std::vector<int> indices_;
    const Texture* pendingTexture_ = nullptr;
    bool geometryFailed_ = false;  // logged once
    Stats stats_;

    Color4B clear_;
    bool clearPending_ = false;
    bool software_ = false;  // SDL's software renderer, which clears pixel by pixel
    bool skipUnchanged_ = false;
    bool recording_ = false;
    bool lastValid_ = false;  // last_ is what the target shows
    bool skipPresent_ = false;
    FrameRecord frame_, last_;  // this frame's and the last one drawn; swapped, so their buffers are reused
    uint64_t drawnFrames_ = 0;
};

}  // namespace engine
