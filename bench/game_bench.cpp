// The game's own costs: one frame of a run in play (update alone), steady drawn frames of play, the
// count-down, the result and the goal screen (with what they allocate), and start-up to the first drawn logo
// frame on a cold and a warm data directory.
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
#include "headless_game.h"
#include "scene/game_state.h"

namespace {

using bench::Game;
using bench::makeTempDir;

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
        long long news = 0, deletes = 0;
        {
            bench::AllocationWatch watch;
            const long long news0 = bench::allocations(), deletes0 = bench::deallocations();
            for (auto _ : state)
                d->mainLoop(1.0f / 60.0f);
            news = bench::allocations() - news0;
            deletes = bench::deallocations() - deletes0;
        }
        reportAllocations(state, news, deletes);
        if (game.state() != data::State::FLOW_GAME_PLAY) state.SkipWithError("left play");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlayFrameUpdate)->Unit(benchmark::kMicrosecond);

// Steady drawn frames of one screen (update and drawing), with what they allocate: `screen` is the
// flow state the frames must stay in.
void measureDrawnFrames(benchmark::State& state, Game& game, int screen) {
    engine::Director* d = engine::Director::getInstance();
    // The first drawn frames grow the renderer's buffers to the screen's size; that is not steady.
    for (int i = 0; i < 3; ++i) {
        d->mainLoop(1.0f / 60.0f);
        game.host->draw();
    }
    engine::Renderer::Stats stats;
    long long news = 0, deletes = 0;
    {
        bench::AllocationWatch watch;
        const long long news0 = bench::allocations(), deletes0 = bench::deallocations();
        for (auto _ : state) {
            d->mainLoop(1.0f / 60.0f);
            stats = game.host->draw();
        }
        news = bench::allocations() - news0;
        deletes = bench::deallocations() - deletes0;
    }
    reportAllocations(state, news, deletes);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["quads"] = stats.quads;
    if (game.state() != screen) state.SkipWithError("left the screen while measuring");
}

void BM_PlayFrameUpdateAndDraw(benchmark::State& state) {
    std::string dir = makeTempDir();
    {
        Game game(dir);
        if (!game.startPlay()) state.SkipWithError("the run did not start");
        game.host->step(60);  // past the first frames of play
        measureDrawnFrames(state, game, data::State::FLOW_GAME_PLAY);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlayFrameUpdateAndDraw)->Unit(benchmark::kMicrosecond);

// The count-down changes its digit once a second; the frames measured lie between the first two changes.
void BM_CountDownFrameUpdateAndDraw(benchmark::State& state) {
    std::string dir = makeTempDir();
    {
        Game game(dir);
        if (!game.startCountDown()) state.SkipWithError("the count-down did not start");
        game.host->step(65);  // the first digit is up
        measureDrawnFrames(state, game, data::State::FLOW_GAME_START);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CountDownFrameUpdateAndDraw)
    ->Iterations(50)
    ->Repetitions(3)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMicrosecond);

void BM_ResultFrameUpdateAndDraw(benchmark::State& state) {
    std::string dir = makeTempDir();
    {
        Game game(dir);
        if (!game.toResult()) state.SkipWithError("no result screen");
        measureDrawnFrames(state, game, data::State::FLOW_GAME_RESULT);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ResultFrameUpdateAndDraw)->Unit(benchmark::kMicrosecond);

void BM_GoalFrameUpdateAndDraw(benchmark::State& state) {
    std::string dir = makeTempDir();
    {
        Game game(dir);
        if (!game.toGoal()) state.SkipWithError("no goal screen");
        measureDrawnFrames(state, game, data::State::FLOW_GOAL_START);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GoalFrameUpdateAndDraw)->Unit(benchmark::kMicrosecond);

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
