// Run records made by playing the game in-process and replayed by the verifier: the replay's count is the
// count the run stored, an altered record verifies to what its own inputs play to or is refused (and none
// crashes or runs on), and a record kept in the tree replays to a pinned end state.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "app/bot.h"
#include "app/run_recording.h"
#include "app/run_verify.h"
#include "data/data_key.h"
#include "engine/run_record.h"
#include "game/pause_menu.h"
#include "game_run_fixture.h"
#include "scene/process_state.h"

namespace game_testing {
namespace {

using data::State;
using engine::RunRecord;

class RunRecordTest : public GameRunFixture {
  protected:
    // Plays one run from the title: `hits` shots made, then a miss, with uneven frame times. The record it
    // left.
    RunRecord playRun(int hits, uint32_t seed, bool goAway = false) {
        std::mt19937 rng(seed);
        startRun();
        int made = 0;
        for (int f = 0; f < 60 * 300 && state() != State::FLOW_GAME_RESULT; ++f) {
            if (goAway && state() == State::FLOW_GAME_PLAY && made == hits / 2) {
                goAway = false;
                host().enterBackground();
                step(10);
                host().enterForeground();
            }
            if (app::Bot::aim(layer(), made < hits)) ++made;
            step(1, 1.0f / 60.0f + static_cast<float>(rng() % 100) * 0.00003f - 0.0015f);
        }
        EXPECT_EQ(state(), State::FLOW_GAME_RESULT);
        const auto& last = engine::RunRecorder::instance().lastRecord();
        EXPECT_TRUE(last.has_value());
        return last ? *last : RunRecord();
    }
    int storedCount() {
        return engine::SettingsStore::getInstance()->getIntegerForKey(
            data::DataKey::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK);
    }
    app::record::Verdict verify(const RunRecord& r) {
        return app::record::verify(r, HOOPSTREAK_TEST_ASSET_DIR);
    }
};

TEST_F(RunRecordTest, RunsOfEveryLengthVerifyToTheirStoredCount) {
    struct Case {
        int hits;
        bool goAway;
    };
    std::vector<std::pair<RunRecord, int>> played;
    for (const Case c : {Case{0, false}, Case{3, true}, Case{12, false}}) {
        RunRecord r = playRun(c.hits, 7 + static_cast<uint32_t>(c.hits), c.goAway);
        played.emplace_back(r, storedCount());
        EXPECT_EQ(r.count, storedCount());
        launch();  // the next run from a fresh start of the game
    }
    EXPECT_EQ(played[2].second, 12);
    for (const auto& [r, count] : played) {
        const app::record::Verdict v = verify(r);
        EXPECT_TRUE(v.ok) << v.reason;
        EXPECT_EQ(v.count, count);
        EXPECT_EQ(v.frames, r.frameCount());
        // Through the file form as well, and the same end both times.
        const app::record::Verdict again =
            app::record::verify(engine::encodeRunRecord(r), HOOPSTREAK_TEST_ASSET_DIR);
        EXPECT_TRUE(again.ok) << again.reason;
        EXPECT_EQ(again.endStateHash, v.endStateHash);
    }
}

TEST_F(RunRecordTest, ARunLeftForTheTitleKeepsNoRecord) {
    engine::RunRecorder::instance().clear();  // what another test's run left
    startPlay();
    ASSERT_TRUE(engine::RunRecorder::instance().isRecording());
    step(30);
    ASSERT_TRUE(app::Bot::tapNode(node({T::GAME_CLASS_BUTTON_PAUSE})));
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_PAUSE, 120));
    EXPECT_TRUE(engine::RunRecorder::instance().isRecording());
    step(40);
    ASSERT_TRUE(
        app::Bot::tapNode(node({T::GAME_CLASS_CONTENT_MENU_BACK, T::GAME_CLASS_BUTTON_MENU_TOTITLE})));
    ASSERT_TRUE(stepUntilState(State::FLOW_TITLE_START, 400));
    EXPECT_FALSE(engine::RunRecorder::instance().isRecording());
    EXPECT_FALSE(engine::RunRecorder::instance().lastRecord().has_value());
}

TEST_F(RunRecordTest, AGameResetMidRunStopsItsRecordAndKeepsTheLastFinished) {
    startPlay();
    step(20);
    ASSERT_TRUE(engine::RunRecorder::instance().isRecording());
    const std::optional<engine::RunRecord> before = engine::RunRecorder::instance().lastRecord();
    lib::resetProcessState();
    EXPECT_FALSE(engine::RunRecorder::instance().isRecording());
    EXPECT_EQ(engine::RunRecorder::instance().lastRecord(), before);
}

TEST_F(RunRecordTest, AlteredRecordsVerifyToWhatTheyPlayOrAreRefused) {
    const RunRecord real = playRun(6, 3);
    const int trueCount = storedCount();
    ASSERT_EQ(trueCount, 6);
    ASSERT_FALSE(real.events.empty());

    struct Alteration {
        const char* what;
        std::function<void(RunRecord&)> change;
        bool mustRefuse;
    };
    auto firstTouch = [](RunRecord& r) -> RunRecord::Event& {
        for (RunRecord::Event& e : r.events)
            if (e.kind == RunRecord::EventKind::Began && e.frame > 300) return e;
        return r.events.back();
    };
    const std::vector<Alteration> alterations = {
        {"count claimed", [](RunRecord& r) { r.count += 5; }, true},
        {"tap a frame later", [&](RunRecord& r) { ++firstTouch(r).frame; }, false},
        {"tap a frame earlier", [&](RunRecord& r) { --firstTouch(r).frame; }, false},
        {"tap moved 3 units", [&](RunRecord& r) { firstTouch(r).x += 3; }, false},
        {"tap moved off the shot area", [&](RunRecord& r) { firstTouch(r).y = 1100; }, false},
        {"last frame dropped", [](RunRecord& r) { --r.steps.back().count; }, true},
        {"frames added",
         [](RunRecord& r) {
             r.steps.push_back({30, 1.0f / 60.0f});
         },
         true},
        {"a time step changed", [](RunRecord& r) { r.steps.front().dt *= 1.5f; }, false},
        {"generator changed", [](RunRecord& r) { r.generator[5] ^= 0x5a5a5a5a; }, false},
        {"generator cut short", [](RunRecord& r) { r.generator.pop_back(); }, true},
        {"rules version", [](RunRecord& r) { ++r.rulesVersion; }, true},
        {"every touch dropped", [](RunRecord& r) { r.events.clear(); }, true},
    };
    for (const Alteration& a : alterations) {
        RunRecord altered = real;
        a.change(altered);
        ASSERT_NE(altered, real) << a.what;
        const app::record::Verdict v = verify(altered);
        if (a.mustRefuse) {
            EXPECT_FALSE(v.ok) << a.what;
        }
        if (!v.ok) {
            EXPECT_FALSE(v.reason.empty()) << a.what;
            continue;
        }
        // Accepted: the count is what these inputs play to, the same on every replay, and the claim holds.
        EXPECT_EQ(v.count, altered.count) << a.what;
        const app::record::Verdict again = verify(altered);
        EXPECT_TRUE(again.ok && again.count == v.count && again.endStateHash == v.endStateHash) << a.what;
    }
    // The real one still verifies after all that.
    const app::record::Verdict v = verify(real);
    EXPECT_TRUE(v.ok) << v.reason;
    EXPECT_EQ(v.count, trueCount);
}

// A record kept in the tree: a change to anything a run's outcome depends on changes its end state, and
// must come with a new rules version (app/run_recording.h) and a new record here.
TEST(PinnedRunRecord, ReplaysToItsPinnedEndState) {
    std::ifstream in(HOOPSTREAK_SOURCE_DIR "/tests/game/records/pinned.rec", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    engine::setLogToStderr(false);
    const app::record::Verdict v = app::record::verify(std::string_view(bytes), HOOPSTREAK_TEST_ASSET_DIR);
    engine::setLogToStderr(true);
    ASSERT_TRUE(v.ok) << v.reason;
    EXPECT_EQ(v.count, 10);
    EXPECT_EQ(v.endStateHash, 0x0f1c3ce64c89b835ULL) << std::hex << v.endStateHash;
}

}  // namespace
}  // namespace game_testing
