// The desktop program with --board against a live board on SQLite: a run played through the driver reaches
// the board once and its standing is logged; with the board down the run waits in the outbox and arrives
// once when a later start finds the board back; a 429 keeps a run for later; a run the board refuses is
// dropped with a log line.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "board_fixture.h"
#include "tests/process/driven_process.h"

namespace board_testing {
namespace {

namespace fs = std::filesystem;
using process_testing::DrivenProcess;

constexpr int kTitle = 12, kPlay = 23, kResult = 25;

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::vector<fs::path> outbox(const fs::path& data) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data / "board" / "outbox", ec))
        files.push_back(e.path());
    return files;
}

// The game headless on `data`, sending to `url`, driven command by command.
class Game {
  public:
    Game(const fs::path& data, const std::string& url)
        : p_({"--data-dir", data.string(), "--seed", "11", "--board", url, "--assets",
              HOOPSTREAK_TEST_ASSET_DIR}) {}

    bool started() const { return p_.started(); }
    int state() {
        const std::string line = p_.command("state").front();
        return line.rfind("state ", 0) == 0 ? std::atoi(line.c_str() + 6) : -1;
    }
    void step(int n = 1) { p_.command("step " + std::to_string(n)); }
    void tap(int x, int y) {
        p_.command("touch begin " + std::to_string(x) + " " + std::to_string(y));
        p_.command("touch end " + std::to_string(x) + " " + std::to_string(y));
    }
    // From the start to a run's result: the title's start button, then taps now and then until one misses.
    bool playRun() {
        for (int i = 0; i < 600 && state() != kTitle; ++i)
            step();
        step(40);
        tap(320, 448);
        for (int i = 0; i < 6000; ++i) {
            const int s = state();
            if (s == kResult) return true;
            if (s == kPlay && i % 37 == 0) tap(320, 300);
            step();
        }
        return false;
    }
    // Steps frames (the sender's lines are printed on the game's thread) until a log line holds `needle`,
    // for at most `limit`; the line, or "".
    std::string waitForLog(const std::string& needle, std::chrono::seconds limit = std::chrono::seconds(30)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            step();
            for (const std::string& line : p_.command("log")) {
                seen_.push_back(line);
                if (line.find(needle) != std::string::npos) return line;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }
    const std::vector<std::string>& seen() const { return seen_; }
    int quit() {
        p_.command("quit");
        return p_.finish();
    }

  private:
    DrivenProcess p_;
    std::vector<std::string> seen_;
};

std::string urlOf(const BoardProcess& b) {
    return "http://127.0.0.1:" + std::to_string(b.port());
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

class DesktopBoardTest : public testing::Test {
  protected:
    testing_support::TempDir dir_{"desktop-board"};
    fs::path data_ = dir_ / "data";
    std::string db_ = (dir_ / "board.sqlite").string();
};

TEST_F(DesktopBoardTest, APlayedRunReachesTheBoardOnceAndItsStandingIsLogged) {
    BoardProcess board(db_);
    ASSERT_TRUE(board.started());
    {
        Game game(data_, urlOf(board));
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(game.playRun());
        EXPECT_EQ(game.waitForLog("board: Today #"), "board: Today #1 of 1 \u00b7 top 100 %")
            << joined(game.seen());
        // The result panel stays up: its frames hand the same run over no second time.
        game.step(600);
        EXPECT_TRUE(outbox(data_).empty());
        EXPECT_EQ(game.quit(), 0);
    }
    const std::string install = readText(data_ / "board" / "install");
    std::map<std::string, StoredRun> runs = storedRuns(db_);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.begin()->second.install + "\n", install);

    // A second start under the same install id sends nothing again.
    {
        Game game(data_, urlOf(board));
        ASSERT_TRUE(game.started());
        game.step(120);
        EXPECT_EQ(game.quit(), 0);
    }
    EXPECT_EQ(readText(data_ / "board" / "install"), install);
    EXPECT_EQ(storedRuns(db_).size(), 1u);
}

TEST_F(DesktopBoardTest, WithTheBoardDownTheRunWaitsAndArrivesOnceALaterStartFindsItBack) {
    std::string deadUrl;
    {
        BoardProcess gone(db_);
        ASSERT_TRUE(gone.started());
        deadUrl = urlOf(gone);
        gone.stop();  // nothing listens on its port now
    }
    {
        Game game(data_, deadUrl);
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(game.playRun());
        EXPECT_NE(game.waitForLog("waits and is sent again"), "") << joined(game.seen());
        EXPECT_EQ(game.quit(), 0);
    }
    const std::vector<fs::path> waiting = outbox(data_);
    ASSERT_EQ(waiting.size(), 1u);
    const std::string record = readText(waiting.front());
    ASSERT_FALSE(record.empty());

    BoardProcess board(db_);
    ASSERT_TRUE(board.started());
    {
        Game game(data_, urlOf(board));
        ASSERT_TRUE(game.started());
        EXPECT_NE(game.waitForLog("run(s) waiting from earlier sessions"), "") << joined(game.seen());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!outbox(data_).empty() && std::chrono::steady_clock::now() < until)
            game.step(10);
        EXPECT_TRUE(outbox(data_).empty());
        // Sent from an earlier session: no standing line, which is for the run just played.
        game.step(60);
        EXPECT_EQ(game.waitForLog("board: Today", std::chrono::seconds(1)), "");
        EXPECT_EQ(game.quit(), 0);
    }
    std::map<std::string, StoredRun> runs = storedRuns(db_);
    ASSERT_EQ(runs.size(), 1u);
    unsigned char hash[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(record.data()), record.size(), hash);
    EXPECT_EQ(runs.begin()->first, hexOf(std::string(reinterpret_cast<const char*>(hash), sizeof hash)));
}

TEST_F(DesktopBoardTest, ABoardBackWithinTheSessionGetsTheRunAtTheNextTryAndItsStandingShows) {
    int port = 0;
    {
        BoardProcess gone(db_);
        ASSERT_TRUE(gone.started());
        port = gone.port();
        gone.stop();
    }
    Game game(data_, "http://127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.playRun());
    ASSERT_NE(game.waitForLog("waits and is sent again"), "") << joined(game.seen());
    BoardProcess board(db_, {"--listen", "127.0.0.1:" + std::to_string(port)});
    ASSERT_TRUE(board.started());
    ASSERT_EQ(board.port(), port);
    // The first tries come 2 s, then 4 s apart.
    EXPECT_EQ(game.waitForLog("board: Today #"), "board: Today #1 of 1 \u00b7 top 100 %")
        << joined(game.seen());
    EXPECT_TRUE(outbox(data_).empty());
    EXPECT_EQ(game.quit(), 0);
    EXPECT_EQ(storedRuns(db_).size(), 1u);
}

TEST_F(DesktopBoardTest, ARunTheBoardRefusesIsDroppedWithALogLine) {
    BoardProcess board(db_);
    ASSERT_TRUE(board.started());
    fs::create_directories(data_ / "board" / "outbox");
    std::ofstream(data_ / "board" / "outbox" / "00000000000000000001-000001-0001.rec")
        << "not a run's record";
    {
        Game game(data_, urlOf(board));
        ASSERT_TRUE(game.started());
        const std::string line = game.waitForLog("refused");
        EXPECT_NE(line.find("(422: "), std::string::npos) << line;
        EXPECT_NE(line.find("dropped"), std::string::npos) << line;
        EXPECT_TRUE(outbox(data_).empty());
        EXPECT_EQ(game.quit(), 0);
    }
    EXPECT_TRUE(storedRuns(db_).empty());
}

TEST_F(DesktopBoardTest, A429KeepsTheRunForLaterAndSaysWhenItTriesAgain) {
    // Two runs waiting from an earlier session; the board takes one a minute from an install.
    fs::create_directories(data_ / "board" / "outbox");
    for (uint32_t n : {1u, 2u})
        std::ofstream(
            data_ / "board" / "outbox" / ("0000000000000000000" + std::to_string(n) + "-000001-0001.rec"),
            std::ios::binary)
            << variant(recordOf(1), n);
    {
        BoardProcess board(db_, {"--install-rate", "1", "--address-rate", "0"});
        ASSERT_TRUE(board.started());
        Game game(data_, urlOf(board));
        ASSERT_TRUE(game.started());
        const std::string line = game.waitForLog("answered 429");
        EXPECT_NE(line.find("it waits and is sent again in "), std::string::npos) << joined(game.seen());
        EXPECT_EQ(game.quit(), 0);
    }
    EXPECT_EQ(storedRuns(db_).size(), 1u);
    ASSERT_EQ(outbox(data_).size(), 1u);
    EXPECT_EQ(readText(outbox(data_).front()), variant(recordOf(1), 2));

    BoardProcess board(db_);
    ASSERT_TRUE(board.started());
    {
        Game game(data_, urlOf(board));
        ASSERT_TRUE(game.started());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!outbox(data_).empty() && std::chrono::steady_clock::now() < until)
            game.step(10);
        EXPECT_TRUE(outbox(data_).empty());
        EXPECT_EQ(game.quit(), 0);
    }
    EXPECT_EQ(storedRuns(db_).size(), 2u);
}

}  // namespace
}  // namespace board_testing
