/*
 * Replays a run record through the game scene and accepts it when the flow reaches the result on
 * the record's last frame with the count it claims. The file and byte entry points reduce their
 * input to a RunRecord; the overload taking one checks its version and limits, builds a
 * ReplayGame, restores generator and store, then feeds events and frame times to the director. The
 * replay runs on process-wide singletons, so two cannot overlap in one process.
 */
#include "app/run_verify.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "app/flow_table.h"
#include "app/game_app.h"
#include "app/run_recording.h"
#include "app/runtime.h"
#include "data/build_config.h"
#include "data/data_key.h"
#include "data/state.h"
#include "engine/audio_engine.h"
#include "engine/desktop_host.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/headless_host.h"
#include "engine/random.h"
#include "engine/settings_store.h"
#include "scene/game_state.h"
#include "scene/process_state.h"

namespace app::record {

namespace {

using engine::RunRecord;

// What a run's scene finds as it is made: the game's directories, screen and scene table, a store with
// the recorded values, and a scene for the run's to replace.
class ReplayGame {
  public:
    // The reset comes first because the lines below configure singletons it would clear. Recording
    // is off so that making the game scene does not start a record of the replay itself.
    explicit ReplayGame(const std::string& assetDir) : headless_(kScreenWidth, kScreenHeight) {
        lib::resetProcessState();
        engine::RunRecorder::instance().setEnabled(false);
        engine::FileUtils::getInstance()->setAssetPath(assetDir);
        engine::AudioEngine::getInstance()->init(false);
        engine::host::setHostClassPath(data::BuildConfig::HOST_CLASS);
        host_ = std::make_unique<engine::host::DesktopHost>();
        engine::host::setVM(host_.get());
        headless_.init();  // images decode to their real sizes even where nothing can be drawn
        engine::SettingsStore::getInstance()->open(":memory:");
        flow::registerScenes();
        engine::Director* d = engine::Director::getInstance();
        d->setAnimationInterval(1.0 / 60.0);
        d->setDesignResolutionSize(GameApp::BASE_WIDTH, GameApp::BASE_HEIGHT,
                                   engine::ResolutionPolicy::SHOW_ALL);
        engine::RefPtr<engine::Scene> before = engine::Scene::create();
        d->runWithScene(before.get());
    }
    // This body runs before the members are destroyed, so host_ is still alive during the reset
    // and is uninstalled before it is freed.
    ~ReplayGame() {
        lib::resetProcessState();
        engine::host::setVM(nullptr);
        engine::RunRecorder::instance().setEnabled(true);
    }
    GameApp& app() { return app_; }

  private:
    engine::HeadlessHost headless_;
    std::unique_ptr<engine::host::DesktopHost> host_;
    GameApp app_;
};

uint64_t hashEndState(int state) {
    std::vector<std::pair<std::string, std::string>> values;
    engine::SettingsStore::getInstance()->copyValues(values);
    uint64_t h = 14695981039346656037ULL;
    auto add = [&h](std::string_view bytes) {
        // Unsigned, because a negative char such as 0xE9 would be sign-extended and flip the upper
        // 56 bits of h as well.
        for (unsigned char c : bytes) {
            h ^= c;
            h *= 1099511628211ULL;
        }
        h ^= 0xff;  // ends each field, so "ab","c" and "a","bc" differ
        h *= 1099511628211ULL;
    };
    // A store holding only a=1 at state 25 feeds the bytes 61 ff 31 ff 32 35 ff.
    for (const auto& [key, value] : values) {
        add(key);
        add(value);
    }
    add(std::to_string(state));
    return h;
}

Verdict refused(std::string reason, uint32_t frames = 0) {
    Verdict v;
    v.reason = std::move(reason);
    v.frames = frames;
    return v;
}

}  // namespace

Verdict verify(const RunRecord& r, const std::string& assetDir) {
    if (r.rulesVersion != kRulesVersion)
        return refused("the record was made under rules version " + std::to_string(r.rulesVersion) +
                       ", this game plays version " + std::to_string(kRulesVersion));
    const uint32_t total = r.frameCount();
    if (total == 0) return refused("the record holds no frame");
    if (total > RunRecord::kMaxFrames || r.events.size() > RunRecord::kMaxEvents ||
        r.values.size() > RunRecord::kMaxValues)
        return refused("the record is over a limit");

    // Built only after the checks above, so a record they refuse leaves the process's game alone;
    // from here on each return resets it.
    ReplayGame game(assetDir);
    // The generator and the values must be in place before changeScene makes the scene, which
    // reads the store.
    if (!engine::random::restoreState(r.generator))
        return refused("the generator state is not one this build's generator makes");
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    for (const auto& [key, value] : r.values)
        store->setStringForKey(key, value);

    engine::Director* d = engine::Director::getInstance();
    if (!lib::SingletonChangeScene::getInstance()->changeScene(data::ChangeSceneData::SCENE_KIND_GAME, 0.5f))
        return refused("the game scene could not be made");
    d->applyPendingChanges();

    engine::TouchDispatcher* touches = d->getTouchDispatcher();
    size_t next = 0;
    uint32_t frame = 0;
    for (const RunRecord::StepRun& run : r.steps) {
        for (uint32_t i = 0; i < run.count; ++i, ++frame) {
            // The cursor only moves forward, so events must be sorted by frame. With steps of 3
            // and 2 frames, an event of frame 3 goes in just before the second step's first
            // mainLoop.
            for (; next < r.events.size() && r.events[next].frame == frame; ++next) {
                const RunRecord::Event& e = r.events[next];
                switch (e.kind) {
                    case RunRecord::EventKind::Background:
                        game.app().applicationDidEnterBackground();
                        break;
                    case RunRecord::EventKind::Foreground:
                        game.app().applicationWillEnterForeground();
                        break;
                    default:
                        // The remaining kinds share their numbers with TouchPhase; renumbering
                        // either enum alone would replay the wrong phase.
                        touches->queue(static_cast<engine::TouchPhase>(e.kind), e.finger, {e.x, e.y});
                }
            }
            d->mainLoop(run.dt);
            if (lib::SingletonGameState::getInstance()->state() != data::State::FLOW_GAME_RESULT) continue;
            // frame counts from 0: with a total of 600 the result must come at frame 599. Reached
            // at 598, it is refused as frame 599 of 600.
            if (frame + 1 != total)
                return refused("the run reached its result at frame " + std::to_string(frame + 1) + " of " +
                                   std::to_string(total),
                               frame + 1);
            std::string text;
            store->getStoredText(data::DataKey::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK, text);
            Verdict v;
            v.count = engine::settingsTextToInteger(text);
            v.frames = total;
            v.endStateHash = hashEndState(data::State::FLOW_GAME_RESULT);
            // A mismatch returns a fresh verdict, so its count and hash stay 0 and the replayed
            // count appears only in the reason.
            if (v.count != r.count)
                return refused("the record claims a count of " + std::to_string(r.count) +
                                   ", the run plays to " + std::to_string(v.count),
                               total);
            v.ok = true;
            return v;
        }
    }
    return refused("the record ends before the run's result", total);
}

Verdict verify(std::string_view bytes, const std::string& assetDir) {
    std::string why;
    std::optional<RunRecord> r = engine::decodeRunRecord(bytes, why);
    if (!r) return refused(why);
    return verify(*r, assetDir);
}

Verdict verifyFile(const std::string& path, const std::string& assetDir) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return refused("cannot read " + path);
    std::string bytes;
    char buf[65536];
    // The last, short read sets the fail state but still leaves its bytes in gcount, so 70000
    // bytes arrive as 65536 and then 4464.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        bytes.append(buf, static_cast<size_t>(in.gcount()));
        if (bytes.size() > RunRecord::kMaxBytes) return refused("the record is over the size limit");
    }
    // The loop ends alike at end of file and on a read error; bad() tells them apart.
    if (in.bad()) return refused("cannot read " + path);
    return verify(std::string_view(bytes), assetDir);
}

}  // namespace app::record
