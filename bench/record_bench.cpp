// Run records: what verifying one costs (a whole run, and per 1,000 frames), and how many bytes a minute of
// play takes, on a steady clock and on a player's uneven one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "app/bot.h"
#include "app/run_verify.h"
#include "engine/director.h"
#include "engine/run_record.h"
#include "headless_game.h"

namespace {

// Plays a run of `hits` shots then a miss, a shot after a player's pause each; steady: every frame 1/60 s,
// else with a player's clock (jitter, a hitch now and then).
std::optional<engine::RunRecord> playRun(int hits, bool steady) {
    std::string dir = bench::makeTempDir();
    std::optional<engine::RunRecord> record;
    {
        bench::Game game(dir);
        std::mt19937 rng(static_cast<uint32_t>(hits));
        if (!game.startCountDown()) return std::nullopt;
        int made = 0, wait = 0;
        for (int f = 0; f < 60 * 600 && game.state() != data::State::FLOW_GAME_RESULT; ++f) {
            engine::Director* d = engine::Director::getInstance();
            engine::Scene* scene =
                d->isInTransition() ? d->getTransition()->getInScene() : d->getRunningScene();
            engine::Node* layer =
                scene && scene->getChildrenCount() ? scene->getChildren().front().get() : nullptr;
            if (wait > 0) {
                --wait;
            } else if (app::Bot::aim(layer, made < hits)) {
                ++made;
                wait = 10 + static_cast<int>(rng() % 50);
            }
            float dt = 1.0f / 60.0f;
            if (!steady) dt += static_cast<float>(rng() % 300) * 0.00001f - 0.0015f;
            if (!steady && rng() % 200 == 0) dt = 0.05f;
            game.host->step(1, dt);
        }
        record = engine::RunRecorder::instance().lastRecord();
    }
    std::filesystem::remove_all(dir);
    return record;
}

double seconds(const engine::RunRecord& r) {
    double s = 0;
    for (const auto& run : r.steps)
        s += run.count * static_cast<double>(run.dt);
    return s;
}

void BM_VerifyRun(benchmark::State& state) {
    const std::optional<engine::RunRecord> r = playRun(static_cast<int>(state.range(0)), false);
    if (!r) {
        state.SkipWithError("the run did not finish");
        return;
    }
    const std::string assets = app::Runtime::findAssetDir("/proc/self/exe");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const app::record::Verdict v = app::record::verify(*r, assets);
        if (!v.ok) state.SkipWithError(v.reason.c_str());
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["frames"] = r->frameCount();
    // Everything a verification does, the headless game's start included, over the frames it played.
    state.counters["ms_per_1000_frames"] =
        ms / static_cast<double>(state.iterations()) * 1000.0 / r->frameCount();
}
BENCHMARK(BM_VerifyRun)->Arg(0)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_RecordBytesPerMinute(benchmark::State& state) {
    const bool steady = state.range(1) != 0;
    const std::optional<engine::RunRecord> r = playRun(static_cast<int>(state.range(0)), steady);
    if (!r) {
        state.SkipWithError("the run did not finish");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes = engine::encodeRunRecord(*r).size());
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["play_seconds"] = seconds(*r);
    state.counters["bytes_per_minute"] = static_cast<double>(bytes) * 60.0 / seconds(*r);
    state.counters["touches"] = static_cast<double>(r->events.size());
}
BENCHMARK(BM_RecordBytesPerMinute)
    ->Args({60, 0})
    ->Args({60, 1})
    ->Args({12, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
