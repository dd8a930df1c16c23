// The game's heaviest frame drawn headless with SDL's software renderer: through our renderer (tree walk,
// transforms, batching) and through plain SDL calls (one SDL_RenderGeometry per quad, vertices made ahead)
// on the same target.
#include <benchmark/benchmark.h>

#include "engine/director.h"
#include "engine/headless_host.h"
#include "engine/log.h"
#include "plain_sdl.h"

namespace {

using namespace engine;

struct HeaviestFrame {
    HeadlessHost host{640, 1136};
    std::vector<RefPtr<Texture>> textures;
    bench::PlainSdlFrame plain;

    HeaviestFrame() {
        Director::resetInstance();
        setLogToStderr(false);
        host.init();
        textures = bench::runHeaviestScene();
        plain.record(*host.getRenderer());
    }
    ~HeaviestFrame() { Director::resetInstance(); }
};

void BM_HeaviestFrameEngine(benchmark::State& state) {
    HeaviestFrame f;
    Renderer::Stats stats;
    for (auto _ : state)
        stats = f.host.draw();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["quads"] = stats.quads;
}
BENCHMARK(BM_HeaviestFrameEngine)->Unit(benchmark::kMillisecond);

void BM_HeaviestFramePlainSdl(benchmark::State& state) {
    HeaviestFrame f;
    int calls = 0;
    for (auto _ : state)
        calls = f.plain.draw(*f.host.getRenderer());
    state.counters["drawCalls"] = calls;
    state.counters["quads"] = static_cast<double>(f.plain.quads());
}
BENCHMARK(BM_HeaviestFramePlainSdl)->Unit(benchmark::kMillisecond);

void BM_HeaviestFrameRatio(benchmark::State& state) {
    HeaviestFrame f;
    bench::compareWithPlainSdl(state, *f.host.getRenderer(), [&] { return f.host.draw(); });
}
BENCHMARK(BM_HeaviestFrameRatio)->Unit(benchmark::kMillisecond);

}  // namespace
