// The game's heaviest frame drawn headless with SDL's software renderer: a full-screen background and
// 60 sprites, a third of them in one batch. Through our renderer (tree walk, transforms, batching) and
// through plain SDL calls (one SDL_RenderGeometry per quad, vertices made ahead) on the same target.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/director.h"
#include "engine/headless_host.h"
#include "engine/log.h"
#include "engine/sdl_renderer.h"
#include "engine/sdl_texture_loader.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace {

using namespace engine;

RefPtr<Texture> makeTexture(const char* name, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    // A translucent frame, so blending is part of the work as it is with the game's art.
    SDL_Rect inner{2, 2, w - 4, h - 4};
    SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, b, r, g, 200));
    return createTextureFromSurface(name, s);
}

struct HeaviestFrame {
    HeadlessHost host{640, 1136};
    std::vector<RefPtr<Texture>> textures;
    // The same frame as plain SDL draws it: per quad its SDL texture and four vertices in pixels.
    struct PlainQuad {
        SDL_Texture* texture;
        SDL_Vertex v[4];
    };
    std::vector<PlainQuad> plain;

    HeaviestFrame() {
        Director::resetInstance();
        setLogToStderr(false);
        host.init();
        Director* d = Director::getInstance();
        RefPtr<Scene> scene = Scene::create();
        d->runWithScene(scene.get());

        textures.push_back(makeTexture("background", 640, 1136, 30, 90, 160));
        RefPtr<Sprite> bg = Sprite::createWithTexture(textures[0].get());
        bg->setPosition(320, 568);
        scene->addChild(bg.get());

        // 40 sprites over 10 textures, no two neighbours alike: buttons, labels, effects.
        for (int i = 0; i < 10; ++i)
            textures.push_back(makeTexture("sprite", 96, 64, static_cast<Uint8>(20 * i), 200, 90));
        for (int i = 0; i < 40; ++i) {
            RefPtr<Sprite> s = Sprite::createWithTexture(textures[1 + i % 10].get());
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
            RefPtr<Sprite> digit =
                Sprite::createWithTexture(textures.back().get(), Rect((i % 10) * 40, 0, 40, 60));
            digit->setPosition(40.0f + (i % 10) * 60, 1000.0f - (i / 10) * 80);
            batch->addChild(digit.get());
        }
        scene->addChild(batch.get());

        // Record the quads once and turn them into what a plain SDL program would submit.
        NullRenderer record;
        record.beginFrame(Color4B());
        d->drawScene(record);
        record.endFrame();
        SdlRenderer& r = *host.getRenderer();
        const Viewport& vp = d->getViewport();
        const Size design = d->getDesignResolutionSize();
        for (const auto& q : record.getQuads()) {
            PlainQuad p{r.sdlTextureFor(q.texture), {}};
            for (int i = 0; i < 4; ++i) {
                const Vertex& c = q.corners[i];
                Vec2 px = vp.designToPixel(c.pos, design);
                p.v[i] = SDL_Vertex{{px.x, px.y}, {c.color.r, c.color.g, c.color.b, c.color.a}, {c.u, c.v}};
            }
            plain.push_back(p);
        }
    }
    ~HeaviestFrame() { Director::resetInstance(); }

    Renderer::Stats drawEngine() { return host.draw(); }

    int drawPlain() {
        SDL_Renderer* r = host.getRenderer()->getSdlRenderer();
        static const int indices[6] = {0, 1, 2, 2, 1, 3};
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        int calls = 0;
        for (const PlainQuad& q : plain)
            calls += SDL_RenderGeometry(r, q.texture, q.v, 4, indices, 6) == 0;
        SDL_RenderPresent(r);
        return calls;
    }
};

void BM_HeaviestFrameEngine(benchmark::State& state) {
    HeaviestFrame f;
    Renderer::Stats stats;
    for (auto _ : state)
        stats = f.drawEngine();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["quads"] = stats.quads;
}
BENCHMARK(BM_HeaviestFrameEngine)->Unit(benchmark::kMillisecond);

void BM_HeaviestFramePlainSdl(benchmark::State& state) {
    HeaviestFrame f;
    int calls = 0;
    for (auto _ : state)
        calls = f.drawPlain();
    state.counters["drawCalls"] = calls;
    state.counters["quads"] = static_cast<double>(f.plain.size());
}
BENCHMARK(BM_HeaviestFramePlainSdl)->Unit(benchmark::kMillisecond);

// Both in turn within each iteration, so the ratio is taken under the same conditions.
void BM_HeaviestFrameRatio(benchmark::State& state) {
    HeaviestFrame f;
    using Clock = std::chrono::steady_clock;
    double engine = 0, plain = 0;
    Renderer::Stats stats;
    int plainCalls = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        stats = f.drawEngine();
        auto t1 = Clock::now();
        plainCalls = f.drawPlain();
        auto t2 = Clock::now();
        engine += std::chrono::duration<double, std::milli>(t1 - t0).count();
        plain += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engine / n;
    state.counters["plain_ms"] = plain / n;
    state.counters["engine_per_plain"] = plain > 0 ? engine / plain : 0;
    state.counters["engine_calls"] = stats.drawCalls;
    state.counters["plain_calls"] = plainCalls;
}
BENCHMARK(BM_HeaviestFrameRatio)->Unit(benchmark::kMillisecond);

}  // namespace
