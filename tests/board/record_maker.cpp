// Makes real run records for the board's tests, benchmarks and load script: the game played in-process
// by its bot, a run for each count asked for (that many shots made, then a miss, on a player's uneven
// clock), each written as COUNT-SEED.rec.
//   board_record_maker OUT_DIR COUNT...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/bot.h"
#include "app/runtime.h"
#include "data/state.h"
#include "engine/director.h"
#include "engine/headless_host.h"
#include "engine/log.h"
#include "engine/run_record.h"
#include "engine/settings_store.h"
#include "scene/game_state.h"
#include "scene/process_state.h"

namespace {

int state() {
    return lib::SingletonGameState::getInstance()->state();
}

// While a transition runs, the incoming scene is the one looked at, so the bot aims at what is
// being entered and not at what is leaving. Null when there is no scene yet or it has no children.
engine::Node* layer() {
    engine::Director* d = engine::Director::getInstance();
    engine::Scene* s = d->isInTransition() ? d->getTransition()->getInScene() : d->getRunningScene();
    if (!s || s->getChildrenCount() == 0) return nullptr;
    return s->getChildren().front().get();
}

// One launch of the game on a fresh data folder and one run in it; the record, or none.
std::optional<engine::RunRecord> play(const std::string& dataDir, const std::string& assetDir, int hits,
                                      uint32_t seed) {
    // Several runs are played one after another in this process, so state left by the previous one
    // is cleared before the runtime is built.
    lib::resetProcessState();
    app::RuntimeOptions options;
    options.dataDir = dataDir;
    options.assetDir = assetDir;
    options.headless = true;
    options.seed = seed;
    auto runtime = std::make_unique<app::Runtime>(options);
    runtime->open();
    auto host = std::make_unique<engine::HeadlessHost>(app::kScreenWidth, app::kScreenHeight);
    host->init();
    if (!host->start(runtime->game())) return std::nullopt;
    // Set on a process-wide store that outlives this run, hence the reset to kFrameWaitSeconds
    // further down; the early return above comes before the change.
    engine::SettingsStore::getInstance()->setFrameWait(3600);
    std::mt19937 rng(seed);
    // Frame times spread around 1/60 s: a draw of 0 gives about 15.2 ms, 50 gives 16.7 ms and 99
    // gives 18.1 ms. The same seed draws the same sequence.
    auto frame = [&] { host->step(1, 1.0f / 60.0f + static_cast<float>(rng() % 100) * 0.00003f - 0.0015f); };
    // The state is tested before each frame, so no frame is spent if it is already the wanted one,
    // and again at the end, so reaching it on the last frame counts.
    auto until = [&](int wanted, int frames) {
        for (int f = 0; f < frames && state() != wanted; ++f)
            frame();
        return state() == wanted;
    };
    std::optional<engine::RunRecord> out;
    if (until(data::State::FLOW_TITLE_START, 600)) {
        host->step(40);
        app::Bot::tap(engine::Vec2(320, 448));  // the start button
        if (until(data::State::FLOW_GAME_START, 600)) {
            int made = 0;
            for (uint32_t f = 0;
                 f < engine::RunRecord::kMaxFrames && state() != data::State::FLOW_GAME_RESULT; ++f) {
                // With hits at 3, the flag is true until aim has returned true three times, then
                // false for the rest of the run; with 0 it is false from the first frame.
                if (app::Bot::aim(layer(), made < hits)) ++made;
                frame();
            }
            if (state() == data::State::FLOW_GAME_RESULT) out = engine::RunRecorder::instance().lastRecord();
        }
    }
    engine::SettingsStore::getInstance()->setFrameWait(engine::SettingsStore::kFrameWaitSeconds);
    // Left to scope exit, the host would go first, being declared last; the explicit resets take
    // the runtime down before it.
    runtime.reset();
    host.reset();
    engine::clearLogs();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: board_record_maker OUT_DIR COUNT...\n");
        return 2;
    }
    engine::setLogToStderr(false);
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    const std::string assetDir = app::Runtime::findAssetDir(HOOPSTREAK_GAME_BINARY);
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        const int hits = std::atoi(argv[i]);
        // The seed follows the argument's position, so a count given twice makes two files: "5 5"
        // gives 5-1002.rec and 5-1003.rec.
        const uint32_t seed = 1000u + static_cast<uint32_t>(i);
        const std::filesystem::path data = out / ("data-" + std::to_string(i));
        std::filesystem::remove_all(data);
        const std::optional<engine::RunRecord> r = play(data.string(), assetDir, hits, seed);
        std::filesystem::remove_all(data);
        if (!r || r->count != hits) {
            std::fprintf(stderr, "board_record_maker: the run of %d did not come out as asked\n", hits);
            ++failed;
            continue;
        }
        std::ofstream file(out / (std::to_string(hits) + "-" + std::to_string(seed) + ".rec"),
                           std::ios::binary);
        file << engine::encodeRunRecord(*r);
        // Flushing here brings a write error out while it can still be counted; the destructor
        // would swallow it.
        if (!file.flush()) {
            std::fprintf(stderr, "board_record_maker: cannot write into %s\n", out.c_str());
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
