// What nodes draw through. The media layer implements it on SDL; NullRenderer counts and draws nothing.
#pragma once

#include <vector>

#include "engine/geometry.h"

namespace engine {

class Texture;

// One corner of a quad: position in design units (origin bottom left), straight (not premultiplied)
// colour, texture coordinates in [0, 1] with v = 0 at the top of the image.
struct Vertex {
    Vec2 pos;
    Color4B color;
    float u = 0.0f;
    float v = 0.0f;

    bool operator==(const Vertex&) const = default;
};

// Screen pixels per texel of a textured quad (bottom-left, bottom-right, top-left, top-right), the larger
// along its two edges; `texelsWide` and `texelsHigh` are what the texture coordinates span from 0 to 1 (the
// texture's pixels, or its stored design units), `pixelsPerUnit` the screen's pixels per design unit.
// 0 for a quad that spans no texels.
float screenPixelsPerTexel(const Vertex quad[4], float texelsWide, float texelsHigh, float pixelsPerUnit);

// Quads are four vertices each in the order bottom-left, bottom-right, top-left, top-right.
class Renderer {
  public:
    struct Stats {
        int drawCalls = 0;  // backend geometry calls this frame
        int quads = 0;
        // The most any textured quad that shows was enlarged: screen pixels per texture pixel.
        float maxMagnification = 0.0f;
    };

    virtual ~Renderer() = default;

    virtual void beginFrame(Color4B clear) = 0;
    // A null texture draws solid colour. Consecutive calls with the same texture and clip may be merged.
    virtual void drawQuads(const Texture* texture, const Vertex* vertices, int quadCount) = 0;
    // Clips what follows to a rectangle in design units, intersected with the current clip.
    virtual void pushClip(const Rect& designRect) = 0;
    virtual void popClip() = 0;
    virtual void endFrame() = 0;
    virtual Stats getStats() const = 0;
    // Screen pixels per design unit; sprites pick a denser copy of their texture from it.
    virtual float getPixelsPerUnit() const { return 1.0f; }
};

// Draws nothing; counts what it was given and merges like a real backend would, so tests can see the
// calls a frame makes.
class NullRenderer : public Renderer {
  public:
    void beginFrame(Color4B clear) override;
    void drawQuads(const Texture* texture, const Vertex* vertices, int quadCount) override;
    void pushClip(const Rect& designRect) override;
    void popClip() override;
    void endFrame() override;
    Stats getStats() const override { return stats_; }
    float getPixelsPerUnit() const override { return pixelsPerUnit_; }
    // As if the design area were shown this many pixels a unit (magnification is counted for it).
    void setPixelsPerUnit(float pixels) { pixelsPerUnit_ = pixels; }

    // Every quad drawn this frame, with its texture and the clip in force (tests read these).
    struct DrawnQuad {
        const Texture* texture;
        Vertex corners[4];
        bool clipped;
        Rect clip;
    };
    const std::vector<DrawnQuad>& getQuads() const { return quads_; }

  private:
    void flush();

    Stats stats_;
    std::vector<DrawnQuad> quads_;
    std::vector<Rect> clips_;
    const Texture* pendingTexture_ = nullptr;
    bool pending_ = false;
    float pixelsPerUnit_ = 1.0f;
};

}  // namespace engine
