// The game's own costs: one frame of a run in play (update alone, and update plus drawing, with what a
// steady frame allocates), and start-up to the first drawn logo frame on a cold and a warm data directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <SDL_image.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "alloc_counter.h"
#include "app/bot.h"
#include "app/runtime.h"
#include "data/state.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/headless_host.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/texture.h"
#include "engine/touch.h"
#include "scene/game_state.h"

namespace {

std::string makeTempDir() {
    char tmpl[] = "/tmp/hoopstreak-bench-XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "/tmp/hoopstreak-bench";
}

// A headless game, as the program runs it.
struct Game {
    std::string dir;
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<engine::HeadlessHost> host;

    explicit Game(const std::string& dataDir) : dir(dataDir) {
        engine::setLogToStderr(false);
        app::Runtime::resetProcessState();
        app::RuntimeOptions o;
        o.dataDir = dir;
        o.assetDir = app::Runtime::findAssetDir("/proc/self/exe");
        o.headless = true;
        o.seed = 1;
        runtime = std::make_unique<app::Runtime>(o);
        runtime->open();
        host = std::make_unique<engine::HeadlessHost>(app::kScreenWidth, app::kScreenHeight);
        host->init();
        host->start(runtime->game());
    }
    ~Game() {
        runtime.reset();
        host.reset();
        engine::clearLogs();
    }
    int state() const { return lib::SingletonGameState::getInstance()->state(); }
    bool stepUntil(int wanted, int limit = 1000) {
        for (int i = 0; i < limit && state() != wanted; ++i)
            host->step();
        return state() == wanted;
    }
    // From the title into play.
    bool startPlay() {
        if (!stepUntil(data::State::FLOW_TITLE_START)) return false;
        host->step(40);
        auto* touches = engine::Director::getInstance()->getTouchDispatcher();
        touches->queue(engine::TouchPhase::Began, 0, engine::Vec2(320, 448));
        touches->queue(engine::TouchPhase::Ended, 0, engine::Vec2(320, 448));
        return stepUntil(data::State::FLOW_GAME_PLAY);
    }
};

void reportAllocations(benchmark::State& state, long long news, long long deletes) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(news) / frames;
    state.counters["kept_per_frame"] = static_cast<double>(news - deletes) / frames;
}

void BM_PlayFrameUpdate(benchmark::State& state) {
    std::string dir = makeTempDir();
    {
        Game game(dir);
        if (!game.startPlay()) state.SkipWithError("the run did not start");
        game.host->step(60);  // past the first frames of play
        engine::Director* d = engine::Director::getInstance();
        const long long news0 = bench::allocations(), deletes0 = bench::deallocations();
        for (auto _ : state)
            d->mainLoop(1.0f / 60.0f);
        reportAllocations(state, bench::allocations() - news0, bench::deallocations() - deletes0);
        if (game.state() != data::State::FLOW_GAME_PLAY) state.SkipWithError("left play");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlayFrameUpdate)->Unit(benchmark::kMicrosecond);

void BM_PlayFrameUpdateAndDraw(benchmark::State& state) {
    std::string dir = makeTempDir();
    {
        Game game(dir);
        if (!game.startPlay()) state.SkipWithError("the run did not start");
        game.host->step(60);
        engine::Director* d = engine::Director::getInstance();
        const long long news0 = bench::allocations(), deletes0 = bench::deallocations();
        engine::Renderer::Stats stats;
        for (auto _ : state) {
            d->mainLoop(1.0f / 60.0f);
            stats = game.host->draw();
        }
        reportAllocations(state, bench::allocations() - news0, bench::deallocations() - deletes0);
        state.counters["draw_calls"] = stats.drawCalls;
        state.counters["quads"] = stats.quads;
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlayFrameUpdateAndDraw)->Unit(benchmark::kMicrosecond);

// Start-up to the first drawn logo frame: a fresh data directory each time (cold), or one that has
// been through a start already (warm).
void BM_StartupToFirstLogoFrame(benchmark::State& state) {
    const bool warm = state.range(0) == 1;
    std::string warmDir = makeTempDir();
    if (warm) Game prime(warmDir);
    for (auto _ : state) {
        state.PauseTiming();
        std::string dir = warm ? warmDir : makeTempDir();
        state.ResumeTiming();
        {
            Game game(dir);
            game.stepUntil(data::State::FLOW_LOGO_START);
            game.host->draw();
        }
        state.PauseTiming();
        if (!warm) std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(warmDir);
    state.SetLabel(warm ? "warm" : "cold");
}
BENCHMARK(BM_StartupToFirstLogoFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// Start-up to the first drawn title frame, against the floor of decoding the images it loaded alone.
void BM_StartupToFirstTitleFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string dir = makeTempDir();
        state.ResumeTiming();
        {
            Game game(dir);
            game.stepUntil(data::State::FLOW_TITLE_START);
            game.host->draw();
        }
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstTitleFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_DecodeTitleImagesAlone(benchmark::State& state) {
    std::vector<std::string> paths;
    std::string dir = makeTempDir();
    {
        Game game(dir);
        game.stepUntil(data::State::FLOW_TITLE_START);
        for (const std::string& key : engine::TextureCache::getInstance()->getKeys())
            paths.push_back(engine::FileUtils::getInstance()->fullPathForFilename(key));
    }
    std::filesystem::remove_all(dir);
    for (auto _ : state) {
        for (const std::string& p : paths) {
            SDL_Surface* s = IMG_Load(p.c_str());
            benchmark::DoNotOptimize(s);
            if (s) SDL_FreeSurface(s);
        }
    }
    state.counters["images"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_DecodeTitleImagesAlone)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// Whole runs played by the bot headless, without drawing: frames simulated a second, store commits a run.
void BM_SimulatedRuns(benchmark::State& state) {
    std::string dir = makeTempDir();
    {
        Game game(dir);
        if (!game.startPlay()) state.SkipWithError("the run did not start");
        std::mt19937 rng(7);
        engine::Director* d = engine::Director::getInstance();
        engine::SettingsStore* store = engine::SettingsStore::getInstance();
        long long frames = 0, runs = 0;
        const uint64_t commits0 = store->getCommitCount();
        int hits = 10;
        int made = 0;
        for (auto _ : state) {
            engine::Node* layer = d->getRunningScene()->getChildren().front().get();
            const int s = game.state();
            if (s == data::State::FLOW_GAME_PLAY) {
                if (app::Bot::aim(layer, made < hits)) ++made;
            } else if (s == data::State::FLOW_GAME_RESULT && !d->isInTransition()) {
                game.host->step(100);  // the panel drops in
                frames += 100;
                app::Bot::tapNode(layer->getChildByTag(430)->getChildByTag(610));  // retry
                ++runs;
                hits = static_cast<int>(rng() % 30);
                made = 0;
            }
            d->mainLoop(1.0f / 60.0f);
            ++frames;
        }
        state.counters["frames_per_s"] =
            benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
        state.counters["runs"] = static_cast<double>(runs);
        if (runs > 0)
            state.counters["commits_per_run"] =
                static_cast<double>(store->getCommitCount() - commits0) / runs;
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SimulatedRuns)->Iterations(200000)->Unit(benchmark::kMicrosecond);

}  // namespace
