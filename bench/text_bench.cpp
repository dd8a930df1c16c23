// Cost of rebuilding sprite-font texts, and what a rebuild leaves allocated: a text that shows a changing
// score is rebuilt every frame, so a rebuild must not leave anything behind.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "app/runtime.h"
#include "commongame/common_game_batch_node.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/sdl_texture_loader.h"
#include "engine/texture.h"
#include "text/text_sprite.h"

#include "alloc_counter.h"

namespace {

using commongame::CommonGameBatchNode;
using lib::tool::TextSprite;

// A running scene with the real digit strips, a façade and one text of `kind`.
struct TextScene {
    engine::SdlTextureLoader loader;
    CommonGameBatchNode* facade = nullptr;
    TextSprite* text = nullptr;

    explicit TextScene(int kind) {
        engine::Director::resetInstance();
        engine::setLogToStderr(false);
        engine::FileUtils::getInstance()->setAssetPath(app::Runtime::findAssetDir("/proc/self/exe"));
        engine::TextureCache::getInstance()->setLoader(&loader);
        engine::RefPtr<engine::Scene> scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene.get());
        engine::RefPtr<CommonGameBatchNode> f = CommonGameBatchNode::create();
        engine::RefPtr<TextSprite> t = TextSprite::create();
        scene->addChild(f.get());
        scene->addChild(t.get());
        facade = f.get();
        text = t.get();
        text->setBatchNodeKind(kind);
        text->setTextAlign(TextSprite::TEXT_ALIGN_RIGHT);
    }
    ~TextScene() {
        engine::Director::resetInstance();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::TextureCache::getInstance()->setLoader(nullptr);
        engine::clearLogs();
    }
};

// Allocations per rebuild, and allocations still alive after the loop per rebuild (0: nothing lasting).
void reportAllocations(benchmark::State& state, long long news, long long deletes) {
    const double n = static_cast<double>(state.iterations());
    state.counters["news_per_rebuild"] = static_cast<double>(news) / n;
    state.counters["live_per_rebuild"] = static_cast<double>(news - deletes) / n;
}

// A five-digit score rebuilt every frame, with the frame's update run too.
void BM_RebuildFiveGlyphsPerFrame(benchmark::State& state) {
    TextScene s(4);
    engine::Director* d = engine::Director::getInstance();
    // Warm up: containers reach their working capacity before counting.
    for (int i = 0; i < 10; ++i)
        s.facade->createText(s.text, 10000 + i);
    int value = 10000;
    const long long news0 = bench::allocations(), deletes0 = bench::deallocations();
    for (auto _ : state) {
        s.facade->createText(s.text, value);
        d->mainLoop(1.0f / 60.0f);
        value = value == 99999 ? 10000 : value + 1;
    }
    reportAllocations(state, bench::allocations() - news0, bench::deallocations() - deletes0);
    state.counters["glyphs"] = s.text->getTextCount();
    state.counters["strip_children"] =
        static_cast<double>(s.facade->getBatchNodeOfKind(4)->getChildrenCount());
}
BENCHMARK(BM_RebuildFiveGlyphsPerFrame)->Unit(benchmark::kMicrosecond);

// The longest texts the façade is made for: every glyph added lays the whole text out again.
void BM_RebuildString(benchmark::State& state) {
    TextScene s(3);
    const std::string digits = std::string("0123456789012345678901234567890").substr(0, state.range(0));
    s.facade->createText(s.text, digits);
    const long long news0 = bench::allocations(), deletes0 = bench::deallocations();
    for (auto _ : state)
        s.facade->createText(s.text, digits);
    reportAllocations(state, bench::allocations() - news0, bench::deallocations() - deletes0);
    state.counters["glyphs"] = s.text->getTextCount();
}
BENCHMARK(BM_RebuildString)->Arg(5)->Arg(13)->Arg(29)->Unit(benchmark::kMicrosecond);

}  // namespace
