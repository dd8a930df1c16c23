// A slow disk: every fsync takes 200 ms, and the writer's hang until the test lets them go. The frames go
// on meanwhile, the game shows the run, and the run lands on the disk once it takes it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "data/state.h"
#include "driven_process.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "tests/support/temp_dir.h"

namespace process_testing {
namespace {

namespace fs = std::filesystem;

struct Syncs {
    int main = 0, other = 0;
};

Syncs readSyncs(const std::string& path) {
    Syncs s;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        s.main += line == "main";
        s.other += line == "other";
    }
    return s;
}

// The answer's first line, "" when the program is gone.
std::string first(DrivenProcess& p, const std::string& line) {
    const std::vector<std::string> answer = p.command(line);
    return answer.empty() ? "" : answer.front();
}

int state(DrivenProcess& p) {
    const std::vector<std::string> answer = p.command("state");
    return !answer.empty() && answer.front().rfind("state ", 0) == 0 ? std::atoi(answer.front().c_str() + 6)
                                                                     : -1;
}

TEST(SlowDisk, FramesGoOnWhileTheDiskHangsAndTheRunLandsOnceItIsBack) {
    const testing_support::TempDir dir("hoopstreak-slow-disk");
    const std::string syncLog = dir.str() + "/syncs.txt", hold = dir.str() + "/hold",
                      data = dir.str() + "/data";
    const std::vector<std::string> args = {"--data-dir", data,       "--seed",
                                           "1",          "--assets", HOOPSTREAK_TEST_ASSET_DIR};
    DrivenProcess p(args, {{std::string("LD_PRELOAD=") + HOOPSTREAK_SLOW_FSYNC, "SLOW_FSYNC_MS=200",
                            "SLOW_FSYNC_LOG=" + syncLog, "SLOW_FSYNC_HOLD=" + hold}});
    ASSERT_TRUE(p.started());
    signal(SIGPIPE, SIG_IGN);  // a program ended by the watchdog is written to once more
    // A frame that waited for the hung disk would never answer: the program is ended after a minute.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) kill(p.pid(), SIGKILL);
    });

    // The store opens as the game launches, before the first screen; from the title on, no frame syncs.
    ASSERT_EQ(p.command("step 120"), std::vector<std::string>{"ok"});
    ASSERT_EQ(state(p), data::State::FLOW_TITLE_START);
    const Syncs atTitle = readSyncs(syncLog);
    std::ofstream(hold).put('h');
    p.command("touch begin 320 448");
    p.command("touch end 320 448");
    p.command("step 260");
    for (int i = 0; i < 200 && state(p) == data::State::FLOW_GAME_PLAY; ++i) {
        p.command("touch begin 320 300");
        p.command("touch end 320 300");
        p.command("step 13");
    }
    p.command("step 120");
    EXPECT_EQ(state(p), data::State::FLOW_GAME_RESULT) << "the frames stopped with the disk";
    EXPECT_EQ(first(p, "save DKTypeIntegerPlayerDataPlayNum"), "save DKTypeIntegerPlayerDataPlayNum=1");

    fs::remove(hold);
    // The writer catches up by itself: the run is on the disk, as a second copy reads it, with no frame.
    int onDisk = 0;
    for (int i = 0; i < 300 && onDisk != 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        engine::setLogToStderr(false);
        engine::SettingsStore reader;
        reader.open(data + "/" + engine::SettingsStore::kFileName);
        onDisk = reader.getIntegerForKey("DKTypeIntegerPlayerDataPlayNum");
        reader.close();
    }
    EXPECT_EQ(onDisk, 1);
    const Syncs played = readSyncs(syncLog);
    EXPECT_EQ(played.main, atTitle.main) << "a frame synced the disk itself";
    EXPECT_GT(played.other, atTitle.other) << "nothing was committed";
    p.killNow();
    done = true;
    watchdog.join();

    // What the game showed is on the disk.
    DrivenProcess later(args);
    ASSERT_TRUE(later.started());
    EXPECT_EQ(first(later, "save DKTypeIntegerPlayerDataPlayNum"), "save DKTypeIntegerPlayerDataPlayNum=1");
}

}  // namespace
}  // namespace process_testing
