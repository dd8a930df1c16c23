// Cost of one frame of the engine core: nodes that each run a per-frame callback and an action.
#include <benchmark/benchmark.h>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace {

using namespace engine;

class Ticker : public Node {
  public:
    float total = 0;
    void tick(float dt) { total += dt; }
};

// Leaves a scene running with `count` nodes in it. The director is reset first so that nodes of an
// earlier benchmark are not updated as well; the caller resets it again when done.
void buildScene(int count) {
    Director::resetInstance();
    setLogToStderr(false);
    RefPtr<Scene> scene = Scene::create();
    Director::getInstance()->runWithScene(scene.get());
    for (int i = 0; i < count; ++i) {
        RefPtr<Ticker> n(new Ticker());
        n->schedule(&Ticker::tick);
        // Ten units right in half a second, then ten back: a node ends each cycle where it began,
        // however many iterations run.
        n->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(-10, 0)))));
        scene->addChild(n.get(), i % 5);
    }
}

void BM_FrameUpdate(benchmark::State& state) {
    buildScene(static_cast<int>(state.range(0)));
    Director* d = Director::getInstance();
    // Simulated time advances by a fixed 1/60 s per iteration, so the work does not depend on how
    // fast the machine is.
    for (auto _ : state)
        d->mainLoop(1.0f / 60.0f);
    state.counters["nodes"] = static_cast<double>(state.range(0));
    Director::resetInstance();
}
BENCHMARK(BM_FrameUpdate)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Adds its own sprites to an empty scene, since drawing needs something visible. They share one
// texture, and the frame goes to a NullRenderer, so no SDL renderer is part of the time.
void BM_FrameUpdateAndVisit(benchmark::State& state) {
    buildScene(0);
    Director* d = Director::getInstance();
    TextureCache::getInstance()->addTexture("bench", RefPtr<Texture>(new Texture("bench", 64, 64)));
    Texture* tex = TextureCache::getInstance()->getTextureForKey("bench");
    for (int i = 0; i < state.range(0); ++i) {
        RefPtr<Sprite> s = Sprite::createWithTexture(tex);
        s->schedule([](float) {}, "tick");
        s->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
        d->getRunningScene()->addChild(s.get());
    }
    NullRenderer r;
    for (auto _ : state) {
        d->mainLoop(1.0f / 60.0f);
        r.beginFrame(Color4B());
        d->drawScene(r);
        r.endFrame();
    }
    state.counters["quads"] = r.getStats().quads;
    Director::resetInstance();
    // The texture was put in the cache, a singleton apart from the director, so it is removed
    // separately.
    TextureCache::getInstance()->removeAllTextures();
}
BENCHMARK(BM_FrameUpdateAndVisit)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
