/*
 * Compares the engine's drawing with plain SDL calls that draw the same quads. The running scene
 * is drawn once into a NullRenderer, and the quads it collects become pixel vertices with SDL
 * textures; the timed loop then alternates an engine frame with a replay of that list on the same
 * renderer. Because the list is taken once, the scene must hold still during the loop. A fixed,
 * heavy scene can also be built here to be measured this way.
 */
#include "plain_sdl.h"

#include <chrono>
#include <cmath>

#include "engine/director.h"
#include "engine/sdl_texture_loader.h"
#include "engine/sprite.h"

namespace bench {

using namespace engine;

namespace {

// Design y grows upwards and SDL's downwards, so the top left pixel comes from minX and maxY.
// Edges are rounded, not the size, so rectangles that share an edge still meet in pixels: edges
// 10.4 and 20.6 become 10 and 21, a width of 11, where rounding the width 10.2 would give 10.
SDL_Rect pixelRect(const Rect& design, const Viewport& vp, Size designSize) {
    const Vec2 a = vp.designToPixel(Vec2(design.getMinX(), design.getMaxY()), designSize);
    const Vec2 b = vp.designToPixel(Vec2(design.getMaxX(), design.getMinY()), designSize);
    const int x0 = static_cast<int>(std::lround(a.x)), y0 = static_cast<int>(std::lround(a.y));
    return SDL_Rect{x0, y0, static_cast<int>(std::lround(b.x)) - x0, static_cast<int>(std::lround(b.y)) - y0};
}

RefPtr<Texture> makeTexture(const char* name, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    // A translucent frame, so blending is part of the work as it is with the game's art.
    SDL_Rect inner{2, 2, w - 4, h - 4};
    // SDL_FillRect overwrites pixels without blending, so the inside really holds alpha 200,
    // within an opaque border two pixels wide.
    SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, b, r, g, 200));
    return createTextureFromSurface(name, s);
}

}  // namespace

// Uses the viewport the director holds at this moment; after a change of output size the quads
// must be recorded again.
void PlainSdlFrame::record(SdlRenderer& renderer) {
    Director* d = Director::getInstance();
    NullRenderer recorder;
    recorder.beginFrame(Color4B());
    d->drawScene(recorder);
    recorder.endFrame();
    const Viewport& vp = d->getViewport();
    const Size design = d->getDesignResolutionSize();
    const SDL_Rect area = pixelRect(Rect(0, 0, design.x, design.y), vp, design);
    quads_.clear();
    for (const auto& q : recorder.getQuads()) {
        // A quad without a clip gets the whole design area as its clip, so the replay needs no
        // special case for it.
        Quad p{renderer.sdlTextureFor(q.texture), {}, q.clipped ? pixelRect(q.clip, vp, design) : area};
        for (int i = 0; i < 4; ++i) {
            const Vertex& c = q.corners[i];
            const Vec2 px = vp.designToPixel(c.pos, design);
            p.v[i] = SDL_Vertex{{px.x, px.y}, {c.color.r, c.color.g, c.color.b, c.color.a}, {c.u, c.v}};
        }
        quads_.push_back(p);
    }
}

int PlainSdlFrame::draw(SdlRenderer& renderer) const {
    SDL_Renderer* r = renderer.getSdlRenderer();
    // Two triangles sharing the edge between corners 1 and 2, so the corners run in zigzag order,
    // not around the outline.
    static const int indices[6] = {0, 1, 2, 2, 1, 3};
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    int calls = 0;
    const SDL_Rect* clip = nullptr;
    for (const Quad& q : quads_) {
        // The clip is set only when it differs from the previous quad's: clips A, A, B cost two
        // changes. The null start makes the first quad set its own.
        if (!clip || !SDL_RectEquals(clip, &q.clip)) {
            clip = &q.clip;
            SDL_RenderSetClipRect(r, clip);
        }
        // One call per quad, with no batching; SDL returns 0 on success, so only calls that
        // succeeded are counted.
        calls += SDL_RenderGeometry(r, q.texture, q.v, 4, indices, 6) == 0;
    }
    SDL_RenderPresent(r);
    return calls;
}

// Both sides run back to back in each iteration, so a change in machine load tends to touch both.
// `finish` may be empty; when given, it runs inside each side's time, so queued drawing is charged
// to the side that queued it.
void compareWithPlainSdl(benchmark::State& state, SdlRenderer& renderer,
                         const std::function<Renderer::Stats()>& drawEngine,
                         const std::function<void()>& finish) {
    PlainSdlFrame plain;
    plain.record(renderer);
    using Clock = std::chrono::steady_clock;
    double engineMs = 0, plainMs = 0;
    Renderer::Stats stats;
    int plainCalls = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        stats = drawEngine();
        if (finish) finish();
        const auto t1 = Clock::now();
        plainCalls = plain.draw(renderer);
        if (finish) finish();
        const auto t2 = Clock::now();
        engineMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        plainMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engineMs / n;
    state.counters["plain_ms"] = plainMs / n;
    // The ratio of the totals equals that of the averages: 30 ms against 20 ms gives 1.5. It is 0
    // when no plain time was measured.
    state.counters["engine_per_plain"] = plainMs > 0 ? engineMs / plainMs : 0;
    state.counters["engine_calls"] = stats.drawCalls;
    state.counters["plain_calls"] = plainCalls;
    state.counters["quads"] = static_cast<double>(plain.quads());
}

// Builds and runs a scene of 61 sprites: 1 background, 40 loose and 20 batched. The textures are
// returned for the caller to hold while the scene is drawn.
std::vector<RefPtr<Texture>> runHeaviestScene() {
    Director* d = Director::getInstance();
    RefPtr<Scene> scene = Scene::create();
    d->runWithScene(scene.get());
    std::vector<RefPtr<Texture>> textures;

    textures.push_back(makeTexture("background", 640, 1136, 30, 90, 160));
    RefPtr<Sprite> bg = Sprite::createWithTexture(textures[0].get());
    bg->setPosition(320, 568);
    scene->addChild(bg.get());

    // 40 sprites over 10 textures, no two neighbours alike: buttons, labels, effects.
    for (int i = 0; i < 10; ++i)
        textures.push_back(makeTexture("sprite", 96, 64, static_cast<Uint8>(20 * i), 200, 90));
    for (int i = 0; i < 40; ++i) {
        // Index 0 is the background, hence the 1: sprite 9 takes texture 10 and sprite 10 starts
        // again at 1.
        RefPtr<Sprite> s = Sprite::createWithTexture(textures[1 + i % 10].get());
        // Five columns and eight rows; the last sprite, i = 39, lands at 580, 990, with opacity
        // 238, still within a byte.
        s->setPosition(60.0f + (i % 5) * 130, 80.0f + (i / 5) * 130);
        s->setRotation(static_cast<float>(i * 9));
        s->setScale(0.8f + 0.05f * (i % 6));
        s->setOpacity(static_cast<uint8_t>(160 + i * 2));
        s->setColor(Color3B(255, static_cast<uint8_t>(180 + i), 200));
        scene->addChild(s.get());
    }

    // 20 digit cells cut from one strip, in one batch.
    textures.push_back(makeTexture("digits", 400, 60, 250, 220, 40));
    RefPtr<SpriteBatchNode> batch = SpriteBatchNode::createWithTexture(textures.back().get());
    for (int i = 0; i < 20; ++i) {
        // Ten cells of 40 fill the strip's width of 400, the last starting at 360. The second ten
        // digits reuse them one row lower, at y 920.
        RefPtr<Sprite> digit =
            Sprite::createWithTexture(textures.back().get(), Rect((i % 10) * 40, 0, 40, 60));
        digit->setPosition(40.0f + (i % 10) * 60, 1000.0f - (i / 10) * 80);
        batch->addChild(digit.get());
    }
    scene->addChild(batch.get());
    return textures;
}

}  // namespace bench
