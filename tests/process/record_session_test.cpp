// Runs played through the driver by a bot with a player's timing (reaction gaps, uneven frame times, a
// hitch now and then, pauses, a trip to the background), each saved with `record save` and replayed with
// `record verify`: the replay's count is the count the run stored. HOOPSTREAK_RECORD_RUNS sets how many
// runs (200 unless told, 50 in a sanitizer build).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "data/data_key.h"
#include "data/state.h"
#include "driven_process.h"
#include "game/game_tags.h"
#include "result/result_tags.h"
#include "tests/support/temp_dir.h"

namespace process_testing {
namespace {

using data::State;
using GT = data::GameTag;

float field(const std::string& line, const char* name) {
    const std::string key = std::string(" ") + name + "=";
    const size_t at = line.find(key);
    return at == std::string::npos ? NAN : std::strtof(line.c_str() + at + key.size(), nullptr);
}

class RecordBot {
  public:
    RecordBot(DrivenProcess& p, uint32_t seed) : p_(p), rng_(seed) {}

    int state() {
        const std::string line = p_.command("state").front();
        return line.rfind("state ", 0) == 0 ? std::atoi(line.c_str() + 6) : -1;
    }
    std::string node(const std::string& path) { return p_.command("node " + path).front(); }
    // One frame of a player's uneven clock: mostly about 1/60 s, now and then a hitch.
    void frame() {
        std::uniform_real_distribution<float> jitter(-0.0015f, 0.0015f);
        float dt = 1.0f / 60.0f + jitter(rng_);
        if (rng_() % 200 == 0) dt = 0.05f + jitter(rng_) * 20.0f;
        p_.command("step 1 " + std::to_string(dt));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    void tap(float x, float y, int hold = 0) {
        p_.command("touch begin " + std::to_string(x) + " " + std::to_string(y));
        if (hold > 0) frames(hold);
        p_.command("touch end " + std::to_string(x) + " " + std::to_string(y));
    }
    bool tapNode(const std::string& path) {
        const std::string line = node(path);
        if (line.rfind("node ", 0) != 0) return false;
        tap(field(line, "wx"), field(line, "wy"));
        return true;
    }
    bool until(int wanted, int maxFrames) {
        for (int f = 0; f < maxFrames; ++f) {
            if (state() == wanted) return true;
            frame();
        }
        return state() == wanted;
    }

    // From the title or a result to the count-down of a new run.
    bool startRun() {
        for (int attempt = 0; attempt < 4; ++attempt) {
            const int s = state();
            if (s == State::FLOW_GAME_START) return true;
            if (s == State::FLOW_GAME_RESULT) {
                frames(100);  // the panel has dropped in
                // A review question may stand over the buttons.
                tapNode(std::to_string(GT::GAME_CLASS_SCENE_RESULT) + "/" +
                        std::to_string(data::ResultTag::RESULT_CLASS_BUTTON_REVIEW_CLOSE));
                frames(20);
                tapNode(std::to_string(GT::GAME_CLASS_SCENE_RESULT) + "/" +
                        std::to_string(data::ResultTag::RESULT_CLASS_BUTTON_RETRY));
            } else if (until(State::FLOW_TITLE_START, 600)) {
                frames(40);
                tap(320, 448);
            }
            if (until(State::FLOW_GAME_START, 200)) return true;
        }
        return false;
    }

    // One run: `hits` shots made, then a miss. True when it reached its result.
    bool playRun(int hits) {
        const bool pause = rng_() % 5 == 0, background = rng_() % 4 == 0;
        const int pauseAt = hits > 0 ? static_cast<int>(rng_() % static_cast<uint32_t>(hits + 1)) : 0;
        int made = 0;
        float lastBall = NAN;
        bool paused = false, wentAway = false;
        for (int f = 0; f < 60 * 600; ++f) {
            const int s = state();
            if (s == State::FLOW_GAME_RESULT) return true;
            if (s == State::FLOW_GAME_START && background && !wentAway) {
                wentAway = true;
                p_.command("background");
                p_.command("step 30");  // frames that do not run while away
                p_.command("foreground");
            }
            if (s == State::FLOW_GAME_PLAY) {
                if (pause && !paused && made == pauseAt) {
                    paused = true;
                    tapNode(std::to_string(GT::GAME_CLASS_BUTTON_PAUSE));
                    until(State::FLOW_GAME_PAUSE, 120);
                    frames(20 + static_cast<int>(rng_() % 60));
                    tapNode(std::to_string(GT::GAME_CLASS_CONTENT_MENU_BACK) + "/" +
                            std::to_string(GT::GAME_CLASS_BUTTON_MENU_CONTINUE));
                    until(State::FLOW_GAME_PLAY, 120);
                    continue;
                }
                if (aim(made < hits, lastBall)) {
                    ++made;
                    // A player's pause before the next shot.
                    frames(5 + static_cast<int>(rng_() % 40));
                    continue;
                }
            }
            frame();
        }
        return false;
    }

  private:
    // Taps when the marker's overlap with the band gives the outcome wanted, while it moves.
    bool aim(bool wantHit, float& lastBall) {
        const std::string gauge = std::to_string(GT::GAME_CLASS_UI_POWER_GAUGE);
        const std::string band = node(gauge + "/" + std::to_string(GT::GAME_CLASS_UI_GAUGE_ENABLE_AREA));
        const std::string area =
            node(gauge + "/" + std::to_string(GT::GAME_CLASS_UI_GAUGE_ENABLE_AREA) + "/-1");
        const std::string ball = node(gauge + "/" + std::to_string(GT::GAME_CLASS_UI_GAUGE_BALL_CONTENT));
        const float ballY = field(ball, "y"), bandY = field(band, "y"), areaSy = field(area, "sy");
        const bool moving = ballY != lastBall;
        lastBall = ballY;
        if (std::isnan(ballY) || std::isnan(bandY) || std::isnan(areaSy) || !moving) return false;
        const float halfBand = areaSy * 375.0f, halfBall = 62.0f;
        const bool onBand = bandY + halfBand >= ballY - halfBall && bandY - halfBand <= ballY + halfBall;
        if (onBand != wantHit) return false;
        // A finger held a few frames, a few units off the centre of the shot area.
        tap(320.0f + static_cast<float>(rng_() % 41) - 20.0f,
            300.0f + static_cast<float>(rng_() % 41) - 20.0f, static_cast<int>(rng_() % 3));
        return true;
    }

    DrivenProcess& p_;
    std::mt19937 rng_;
};

// 200 in a normal build; a sanitizer build plays each run several times slower, and plays 50.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultRuns = 50;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kDefaultRuns = 50;
#else
constexpr int kDefaultRuns = 200;
#endif
#else
constexpr int kDefaultRuns = 200;
#endif

int runsWanted() {
    const char* v = getenv("HOOPSTREAK_RECORD_RUNS");
    const int n = v ? std::atoi(v) : kDefaultRuns;
    return n > 0 ? n : kDefaultRuns;
}

TEST(RecordSession, EveryRecordedRunVerifiesToItsStoredCount) {
    const int runs = runsWanted();
    constexpr int kRunsPerProcess = 10;
    testing_support::TempDir temp("hoopstreak-records");
    int verified = 0, zeroRuns = 0, longRuns = 0;
    for (int first = 0; first < runs; first += kRunsPerProcess) {
        const uint32_t seed = 1000 + static_cast<uint32_t>(first);
        DrivenProcess p({"--data-dir", temp.str() + "/data" + std::to_string(first), "--seed",
                         std::to_string(seed), "--assets", HOOPSTREAK_TEST_ASSET_DIR});
        ASSERT_TRUE(p.started());
        RecordBot bot(p, seed);
        std::mt19937 pick(seed);
        for (int run = first; run < std::min(runs, first + kRunsPerProcess); ++run) {
            // Mostly short runs, as players make them, and some long ones up to 60 shots.
            const int hits = pick() % 4 == 0 ? static_cast<int>(pick() % 61) : static_cast<int>(pick() % 8);
            ASSERT_TRUE(bot.startRun()) << "run " << run;
            ASSERT_TRUE(bot.playRun(hits)) << "run " << run;
            // A count of 0 over a missing key writes nothing: the key reads as 0.
            const std::string key = data::DataKey::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK;
            const std::string saved = p.command("save " + key).front();
            ASSERT_TRUE(saved.rfind("save " + key + "=", 0) == 0 || saved == "save " + key + " missing")
                << "run " << run << ": " << saved;
            const int stored = saved.ends_with(" missing") ? 0 : std::atoi(saved.c_str() + key.size() + 6);
            const std::string file = temp.str() + "/run" + std::to_string(run) + ".rec";
            ASSERT_EQ(p.reply("record save " + file), "ok") << "run " << run;
            const std::vector<std::string> answer = p.command("record verify " + file);
            ASSERT_EQ(answer.back(), "ok") << "run " << run << ": " << answer.back();
            EXPECT_EQ(answer.front(), "record count=" + std::to_string(stored))
                << "run " << run << " of " << hits << " hits";
            ++verified;
            zeroRuns += stored == 0;
            longRuns += stored >= 20;
        }
        EXPECT_EQ(p.reply("quit"), "ok");
    }
    EXPECT_EQ(verified, runs);
    std::printf("record session: %d runs verified (%d of count 0, %d of 20 or more)\n", verified, zeroRuns,
                longRuns);
}

// What a shell gets from `--verify`: the exit status and the first line of standard output or error.
struct Outcome {
    int status;
    std::string out, err;
};
Outcome runVerify(const std::string& path, const std::string& dir, const std::string& more = "") {
    const std::string out = dir + "/out", err = dir + "/err";
    const std::string cmd = std::string(HOOPSTREAK_BINARY) + " --verify '" + path + "' --assets '" +
                            HOOPSTREAK_TEST_ASSET_DIR + "' " + more + " >" + out + " 2>" + err;
    const int status = std::system(cmd.c_str());
    auto firstLine = [](const std::string& file) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        return line;
    };
    return {WEXITSTATUS(status), firstLine(out), firstLine(err)};
}

TEST(RecordSession, VerifyAnswersACountOrWhyAndTheDriverSaysWhenThereIsNoRecord) {
    testing_support::TempDir temp("hoopstreak-records");
    const std::string good = temp.str() + "/good.rec";
    {
        DrivenProcess p(
            {"--data-dir", temp.str() + "/data", "--seed", "3", "--assets", HOOPSTREAK_TEST_ASSET_DIR});
        ASSERT_TRUE(p.started());
        EXPECT_EQ(p.reply("record save " + good), "error: record save: no run has finished");
        EXPECT_EQ(p.reply("record verify " + temp.str() + "/none.rec"),
                  "error: record refused: cannot read " + temp.str() + "/none.rec");
        EXPECT_EQ(p.reply("record"), "error: usage: record save|verify PATH");
        RecordBot bot(p, 3);
        ASSERT_TRUE(bot.startRun());
        ASSERT_TRUE(bot.playRun(2));
        ASSERT_EQ(p.reply("record save " + temp.str()), "error: record save: could not write " + temp.str());
        ASSERT_EQ(p.reply("record save " + good), "ok");
        EXPECT_EQ(p.reply("quit"), "ok");
    }
    const Outcome ok = runVerify(good, temp.str());
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "2");
    EXPECT_EQ(ok.err, "");

    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(temp.str() + "/" + name, std::ios::binary) << content;
        return temp.str() + "/" + name;
    };
    const std::pair<std::string, std::string> refusals[] = {
        {temp.str() + "/missing.rec", "cannot read " + temp.str() + "/missing.rec"},
        {temp.str(), "cannot read " + temp.str()},
        {write("cut.rec", bytes.substr(0, bytes.size() - 3)), "the record is cut short"},
        {write("garbage.rec", "not a record at all"), "not a run record"},
        {write("big.rec", std::string(2 * 1024 * 1024, 'x')), "the record is over the size limit"},
    };
    for (const auto& [path, why] : refusals) {
        const Outcome o = runVerify(path, temp.str());
        EXPECT_EQ(o.status, 1) << path;
        EXPECT_EQ(o.out, "") << path;
        EXPECT_EQ(o.err, "hoopstreak: record refused: " + why) << path;
    }
    // A replay's store, clock and generator are the record's: options that would say otherwise are refused.
    for (const char* more : {"--seed 4", "--data-dir /tmp", "--headless --frames 5", "--fullscreen"}) {
        const Outcome o = runVerify(good, temp.str(), more);
        EXPECT_EQ(o.status, 2) << more;
        EXPECT_EQ(o.err, "hoopstreak: --verify takes no option but --assets") << more;
    }
}

}  // namespace
}  // namespace process_testing
