/*
 * Kills the running game at random moments, round after round, and checks after each kill that the
 * settings store on disk still holds what was there before. The rounds share one data directory,
 * and the values read after one kill become the lower bounds for the next. A rising marker number,
 * written through the driver, shows which writes reached the store. A separate test runs the
 * program through the shell with good and bad arguments and compares exit statuses.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "driven_process.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "tests/support/temp_dir.h"

namespace process_testing {
namespace {

namespace fs = std::filesystem;

// Unset gives 200 rounds. Text that is not a number reads as 0 and is raised to 1, so the crash
// loop runs at least once.
int rounds() {
    const char* v = std::getenv("HOOPSTREAK_CRASH_ROUNDS");
    return v ? std::max(1, std::atoi(v)) : 200;
}

// The floor for the next check: the store may hold more than this after a kill, but not less.
struct Seen {
    int marker = 0;  // the last marker value the program acknowledged as flushed
    int playNum = 0;
    int totalShots = 0;
    int best = 0;
    float playTime = 0;
};

// Plays a little (boot, title, maybe a run with taps), marks the store, then is killed at a random moment.
void playAndKill(const std::string& dir, std::mt19937& rng, int round, int& lastSent, Seen& seen) {
    DrivenProcess p(
        {"--data-dir", dir, "--seed", std::to_string(round), "--assets", HOOPSTREAK_TEST_ASSET_DIR});
    ASSERT_TRUE(p.started());
    std::uniform_int_distribution<int> frames(1, 240), coin(0, 3), delayUs(0, 20000);
    p.command("step " + std::to_string(frames(rng)));
    // The coin gives 0 to 3, so about three rounds in four leave the title.
    if (coin(rng) > 0) {
        p.command("step 120");
        p.command("touch begin 320 448");
        p.command("touch end 320 448");
        p.command("step " + std::to_string(200 + frames(rng)));
        // Counting down to 0 inclusive makes one to four taps: a coin of 2 taps for shots 2, 1 and
        // 0.
        for (int shot = coin(rng); shot >= 0; --shot) {
            p.command("touch begin 320 300");
            p.command("touch end 320 300");
            p.command("step " + std::to_string(frames(rng)));
        }
    }
    // Counts on from the last number sent, not the last one acknowledged, so no number is used
    // twice and a stored value points to exactly one write.
    const int marker = lastSent + 1;
    auto ack = p.command("save-set DKTypeIntegerCrashMarker int " + std::to_string(marker));
    ASSERT_EQ(ack.back(), "ok");
    lastSent = marker;
    // Raised only once "ok" has been read; from here on, losing this marker is a failure.
    seen.marker = marker;
    // More work in flight, including one more marker that may or may not land, then the kill.
    p.send("step " + std::to_string(frames(rng) * 4));
    // Sent without reading an answer, so the kill can fall before, during or after the write. With
    // 5 acknowledged and 6 sent here, the store may hold 5 or 6, and the next round starts at 7.
    if (coin(rng) == 0) {
        p.send("save-set DKTypeIntegerCrashMarker int " + std::to_string(marker + 1));
        lastSent = marker + 1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    // Also waits for the process to end, so it no longer has the store's files open when the test
    // reads them.
    p.killNow();
}

TEST(CrashSafety, KilledAtRandomMomentsTheStoreKeepsEverythingFlushed) {
    engine::setLogToStderr(false);
    const testing_support::TempDir temp("hoopstreak-crash");
    const std::string dir = temp.str();
    // A fixed seed repeats the same draws on each run, though the exact instant of each kill still
    // depends on timing.
    std::mt19937 rng(12345);
    Seen seen;
    int lastSent = 0;
    const int n = rounds();
    for (int round = 1; round <= n; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        playAndKill(dir, rng, round, lastSent, seen);
        // A failed ASSERT in the helper returns only from the helper, so the loop has to stop
        // itself.
        if (HasFatalFailure()) break;

        // The store opens as it is: nothing was moved aside as unreadable.
        for (const auto& e : fs::directory_iterator(dir))
            ASSERT_EQ(e.path().filename().string().find("broken"), std::string::npos) << e.path();
        engine::SettingsStore store;
        ASSERT_TRUE(store.open(dir + "/" + engine::SettingsStore::kFileName));
        ASSERT_FALSE(store.isInMemory());
        // Every value is one the game had written, and nothing flushed is lost.
        const int marker = store.getIntegerForKey("DKTypeIntegerCrashMarker");
        EXPECT_GE(marker, seen.marker);
        EXPECT_LE(marker, lastSent);
        EXPECT_EQ(store.getIntegerForKey("MyVersionInfo"), 100);
        std::string sound;
        ASSERT_TRUE(store.getStoredText("Sound", sound));
        EXPECT_TRUE(sound == "true" || sound == "false") << sound;
        const int playNum = store.getIntegerForKey("DKTypeIntegerPlayerDataPlayNum");
        const float playTime = store.getFloatForKey("TotalPlayTime");
        const int totalShots = store.getIntegerForKey("DKTypeIntegerPlayerDataShotSuccessNum");
        const int best = store.getIntegerForKey("DKTypeIntegerPlayerDataShotSuccessStreak");
        EXPECT_GE(playNum, seen.playNum);
        EXPECT_GE(playTime, seen.playTime);
        // A result lands whole or not at all: no run in the total or the best that runs played lacks.
        if (playNum == seen.playNum) {
            EXPECT_EQ(totalShots, seen.totalShots) << "a run counted in the total but not in runs played";
            EXPECT_EQ(best, seen.best) << "a best kept without its run in runs played";
        }
        EXPECT_GE(totalShots, seen.totalShots);
        EXPECT_GE(best, seen.best);
        seen.totalShots = totalShots;
        seen.best = best;
        seen.playNum = playNum;
        seen.playTime = playTime;
        // Takes the value found, which may be the unacknowledged one: once seen on disk, it must
        // survive later kills too.
        seen.marker = marker;
        // Closed before the next round starts the game on the same directory.
        store.close();
    }
}

TEST(ProgramCommandLine, BadOptionsPrintTheUsageAndExitTwo) {
    const testing_support::TempDir data("hoopstreak-cli-test");
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--bogus"}, 2},
        {{"--seed", "abc"}, 2},
        {{"--seed"}, 2},
        {{"--headless"}, 2},
        {{"--headless", "--frames", "-3"}, 2},
        {{"--frames", "10"}, 2},
        {{"--size", "1080x1920"}, 2},
        {{"--headless", "--frames", "5", "--size", "1080"}, 2},
        {{"--headless", "--frames", "5", "--size", "1080x"}, 2},
        {{"--headless", "--frames", "5", "--size", "8x1920"}, 2},
        {{"--headless", "--frames", "5", "--size", "1080x99999"}, 2},
        {{"--headless", "--frames", "5", "--size", "-1080x1920"}, 2},
        {{"--audio"}, 2},
        {{"--board"}, 2},
        {{"--headless", "--frames", "5", "--board", "https://127.0.0.1:8787"}, 2},
        {{"--headless", "--frames", "5", "--board", "http://127.0.0.1:0"}, 2},
        {{"--headless", "--frames", "5", "--board", "127.0.0.1:8787"}, 2},
        {{"--verify", "x.rec", "--board", "http://127.0.0.1:8787"}, 2},
        {{"--help"}, 0},
        {{"--headless", "--frames", "5", "--data-dir", data.str()}, 0},
        {{"--headless", "--frames", "5", "--size", "360x640", "--data-dir", data.str()}, 0},
    };
    for (const Case& c : cases) {
        std::string cmd = std::string(HOOPSTREAK_BINARY);
        // The quotes keep each argument one word for the shell, so an argument must not contain a
        // single quote itself.
        for (const auto& a : c.args)
            cmd += " '" + a + "'";
        cmd += " >/dev/null 2>&1";
        int status = std::system(cmd.c_str());
        // system() returns a wait status, from which the exit code has to be extracted before
        // comparing.
        EXPECT_EQ(WEXITSTATUS(status), c.status) << cmd;
    }
}

}  // namespace
}  // namespace process_testing
