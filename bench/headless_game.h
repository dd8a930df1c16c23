// The whole game booted headless, as the program runs it, with the steps the benchmarks take through it.
#pragma once

#include <stdlib.h>

#include <memory>
#include <string>

#include "app/bot.h"
#include "app/runtime.h"
#include "data/state.h"
#include "engine/director.h"
#include "engine/headless_host.h"
#include "engine/log.h"
#include "scene/game_state.h"
#include "scene/process_state.h"

namespace bench {

inline std::string makeTempDir() {
    char tmpl[] = "/tmp/hoopstreak-bench-XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "/tmp/hoopstreak-bench";
}

struct Game {
    std::string dir;
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<engine::HeadlessHost> host;

    explicit Game(const std::string& dataDir) : dir(dataDir) {
        engine::setLogToStderr(false);
        lib::resetProcessState();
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
    // From the title, past its fade, through one of its buttons (start at 448, goals at 268).
    bool pressOnTitle(float y) {
        if (!stepUntil(data::State::FLOW_TITLE_START)) return false;
        host->step(40);
        app::Bot::tap(engine::Vec2(320, y));
        return true;
    }
    bool startCountDown() { return pressOnTitle(448) && stepUntil(data::State::FLOW_GAME_START); }
    bool startPlay() { return startCountDown() && stepUntil(data::State::FLOW_GAME_PLAY); }
    // A run ended by a miss, with the result panel dropped in.
    bool toResult() {
        if (!startPlay()) return false;
        engine::Director* d = engine::Director::getInstance();
        for (int i = 0; i < 2000 && state() == data::State::FLOW_GAME_PLAY; ++i) {
            app::Bot::aim(d->getRunningScene()->getChildren().front().get(), false);
            host->step();
        }
        if (!stepUntil(data::State::FLOW_GAME_RESULT)) return false;
        host->step(120);
        return true;
    }
    bool toGoal() {
        if (!pressOnTitle(268) || !stepUntil(data::State::FLOW_GOAL_START)) return false;
        host->step(60);  // past the fade
        return true;
    }
};

}  // namespace bench
