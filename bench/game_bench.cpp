// The game's own costs: one frame of a run in play (update alone), steady drawn frames of play, the
// count-down, the result and the goal screen (with what they allocate), and start-up to the first drawn logo
// frame on a cold and a warm data directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <SDL_image.h>

#include <chrono>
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

// A fresh game taken to a screen by `reach`, `settle` drawn frames on, then its steady drawn frames measured.
template <class Reach>
void measureScreen(benchmark::State& state, int screen, Reach reach, int settle) {
    std::string dir = makeTempDir();
    {
        Game game(dir);
        if (!reach(game)) {
            state.SkipWithError("the screen was not reached");
        } else {
            // Drawn, as the program draws them: the first frames grow the renderer's buffers to the screen
            // and decode each image when it first shows; neither is steady.
            for (int i = 0; i < settle; ++i) {
                game.host->step();
                game.host->draw();
            }
            measureDrawnFrames(state, game, screen);
        }
    }
    std::filesystem::remove_all(dir);
}

void BM_PlayFrameUpdateAndDraw(benchmark::State& state) {
    // Past the first frames of play.
    measureScreen(
        state, data::State::FLOW_GAME_PLAY, [](Game& g) { return g.startPlay(); }, 60);
}
BENCHMARK(BM_PlayFrameUpdateAndDraw)->Unit(benchmark::kMicrosecond);

// The count-down changes its digit once a second; the frames measured lie between the first two changes.
void BM_CountDownFrameUpdateAndDraw(benchmark::State& state) {
    measureScreen(
        state, data::State::FLOW_GAME_START, [](Game& g) { return g.startCountDown(); }, 65);
}
BENCHMARK(BM_CountDownFrameUpdateAndDraw)
    ->Iterations(50)
    ->Repetitions(3)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMicrosecond);

void BM_ResultFrameUpdateAndDraw(benchmark::State& state) {
    measureScreen(
        state, data::State::FLOW_GAME_RESULT, [](Game& g) { return g.toResult(); }, 60);
}
BENCHMARK(BM_ResultFrameUpdateAndDraw)->Unit(benchmark::kMicrosecond);

void BM_GoalFrameUpdateAndDraw(benchmark::State& state) {
    measureScreen(
        state, data::State::FLOW_GOAL_START, [](Game& g) { return g.toGoal(); }, 60);
}
BENCHMARK(BM_GoalFrameUpdateAndDraw)->Unit(benchmark::kMicrosecond);

using Clock = std::chrono::steady_clock;
double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Start-up to the first drawn frame of a screen, timed by hand so the game's teardown is left out. Cold:
// a fresh data directory each time; warm: one that has been through a start already (every start but
// the first). `after` runs untimed while the game is still up. The start-up time of all iterations, in ms.
template <class After>
double measureStartup(benchmark::State& state, int screen, After after) {
    const bool warm = state.range(0) == 1;
    const std::string warmDir = makeTempDir();
    if (warm) Game(warmDir).stepUntil(screen);
    double total = 0;
    for (auto _ : state) {
        const std::string dir = warm ? warmDir : makeTempDir();
        {
            const Clock::time_point t0 = Clock::now();
            Game game(dir);
            game.stepUntil(screen);
            // Past the fade in, so the frame drawn shows the screen itself, every image decoded.
            for (int i = 0; i < 100 && engine::Director::getInstance()->isInTransition(); ++i)
                game.host->step();
            game.host->draw();
            const double ms = msBetween(t0, Clock::now());
            state.SetIterationTime(ms / 1000.0);
            total += ms;
            after();
        }
        if (!warm) std::filesystem::remove_all(dir);
    }
    std::filesystem::remove_all(warmDir);
    state.SetLabel(warm ? "warm" : "cold");
    return total;
}

void BM_StartupToFirstLogoFrame(benchmark::State& state) {
    measureStartup(state, data::State::FLOW_LOGO_START, [] {});
}
BENCHMARK(BM_StartupToFirstLogoFrame)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// Start-up to the first drawn title frame against its floor, in the same iteration: decoding the images
// that frame shows, one after the other on one thread.
void BM_StartupToFirstTitleFrame(benchmark::State& state) {
    double decodeMs = 0;
    size_t images = 0;
    std::vector<std::string> paths;
    const double startupMs = measureStartup(state, data::State::FLOW_TITLE_START, [&] {
        paths.clear();
        // The files whose pixels the start-up decoded (a texture still pending was never drawn).
        engine::TextureCache* cache = engine::TextureCache::getInstance();
        for (const std::string& key : cache->getKeys()) {
            const engine::Texture* t = cache->getTextureForKey(key);
            if (t && !t->isPending() && !t->isPlaceholder())
                paths.push_back(engine::FileUtils::getInstance()->fullPathForFilename(key));
        }
        images = paths.size();
        const Clock::time_point t0 = Clock::now();
        for (const std::string& p : paths) {
            SDL_Surface* s = IMG_Load(p.c_str());
            benchmark::DoNotOptimize(s);
            if (s) SDL_FreeSurface(s);
        }
        decodeMs += msBetween(t0, Clock::now());
    });
    const double n = static_cast<double>(state.iterations());
    state.counters["decode_ms"] = decodeMs / n;
    state.counters["startup_per_decode"] = decodeMs > 0 ? startupMs / decodeMs : 0;
    state.counters["images"] = static_cast<double>(images);
}
BENCHMARK(BM_StartupToFirstTitleFrame)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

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
                // Looked up again: the frames just run may have replaced the layer.
                layer = d->getRunningScene()->getChildren().front().get();
                engine::Node* panel = layer->getChildByTag(430);
                if (!panel) {
                    state.SkipWithError("no result panel to retry from");
                    break;
                }
                app::Bot::tapNode(panel->getChildByTag(610));  // retry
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
