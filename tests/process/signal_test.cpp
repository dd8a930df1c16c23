// SIGTERM, SIGINT and SIGHUP end the program as closing the window does: status 0, the store committed and
// closed, whether it waits for a driver command, runs a long step or runs --frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "driven_process.h"
#include "tests/support/temp_dir.h"

namespace process_testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kMarker = "DKTypeIntegerSignalMarker";

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// What the store holds, read by the game itself.
std::string savedText(const std::string& dir, const std::string& key) {
    DrivenProcess p({"--data-dir", dir, "--seed", "1", "--assets", HOOPSTREAK_TEST_ASSET_DIR});
    if (!p.started()) return "(not started)";
    const std::vector<std::string> answer = p.command("save " + key);
    p.command("quit");
    p.finish();
    return answer.empty() ? "(no answer)" : answer.front();
}

// Ended cleanly: status 0, the log says why, and SQLite's write-ahead log was folded in and removed, which
// it is only when the store closes (a killed program leaves it behind).
void expectCleanEnd(DrivenProcess& p, const testing_support::TempDir& temp, const char* name) {
    EXPECT_EQ(p.waitExit(60s), 0);
    EXPECT_NE(readAll(temp / "stderr.log").find(std::string("signals: ") + name + "; quitting"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(temp / "data" / "settings.sqlite-wal"));
}

struct Signal {
    int number;
    const char* name;
};
const Signal kSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

TEST(QuitSignals, TheDriverEndsCleanlyWaitingForACommandOrInALongStep) {
    for (const bool busy : {false, true}) {
        for (const Signal& s : kSignals) {
            SCOPED_TRACE(std::string(s.name) + (busy ? " in a long step" : " waiting for a command"));
            const testing_support::TempDir temp("hoopstreak-signal");
            const std::string dir = (temp / "data").string();
            DrivenProcess p({"--data-dir", dir, "--seed", "2", "--assets", HOOPSTREAK_TEST_ASSET_DIR},
                            {{}, (temp / "stderr.log").string()});
            ASSERT_TRUE(p.started());
            ASSERT_EQ(p.reply("step 240"), "ok");
            ASSERT_EQ(p.reply("touch begin 320 448"), "ok");
            ASSERT_EQ(p.reply("touch end 320 448"), "ok");
            ASSERT_EQ(p.reply("step 300"), "ok");
            ASSERT_EQ(p.reply(std::string("save-set ") + kMarker + " int 41"), "ok");
            if (busy) {
                p.send("step 10000000");  // minutes of frames
                std::this_thread::sleep_for(300ms);
            }
            kill(p.pid(), s.number);
            expectCleanEnd(p, temp, s.name);
            EXPECT_EQ(savedText(dir, kMarker), std::string("save ") + kMarker + "=41");
            EXPECT_EQ(savedText(dir, "MyVersionInfo"), "save MyVersionInfo=100");
        }
    }
}

TEST(QuitSignals, FramesEndCleanlyWithOrWithoutRealTime) {
    for (const bool audio : {false, true}) {
        for (const Signal& s : kSignals) {
            SCOPED_TRACE(std::string(s.name) + (audio ? " with --audio" : ""));
            const testing_support::TempDir temp("hoopstreak-signal");
            const std::string dir = (temp / "data").string();
            {
                DrivenProcess first({"--data-dir", dir, "--assets", HOOPSTREAK_TEST_ASSET_DIR});
                ASSERT_EQ(first.reply(std::string("save-set ") + kMarker + " int 7"), "ok");
                ASSERT_EQ(first.reply("quit"), "ok");
                ASSERT_EQ(first.finish(), 0);
            }
            std::vector<std::string> args = {"--data-dir", dir,        "--assets", HOOPSTREAK_TEST_ASSET_DIR,
                                             "--frames",   "100000000"};
            if (audio) args.push_back("--audio");
            DrivenProcess p(args, {{"SDL_AUDIODRIVER=dummy"}, (temp / "stderr.log").string(), false});
            ASSERT_TRUE(p.started());
            // Well into its frames: the store is open once the game has launched.
            for (int i = 0; i < 200 && !fs::exists(temp / "data" / "settings.sqlite-wal"); ++i)
                std::this_thread::sleep_for(50ms);
            std::this_thread::sleep_for(500ms);
            kill(p.pid(), s.number);
            expectCleanEnd(p, temp, s.name);
            EXPECT_EQ(savedText(dir, kMarker), std::string("save ") + kMarker + "=7");
        }
    }
}

}  // namespace
}  // namespace process_testing
