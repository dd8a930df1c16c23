// The leaderboard client's pure parts: the --board URL, the standing line's text, and the install id kept
// in the data folder (the sending itself is tested against a live board in tests/board).
#include "engine/board_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(BoardUrl, TakesHostPortAndPathPrefixAndRefusesTheRest) {
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        int port;
        const char* prefix;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8787", true, "127.0.0.1", 8787, ""},
        {"http://board.example:8787/board", true, "board.example", 8787, "/board"},
        {"http://localhost/", true, "localhost", 80, ""},
        {"http://h:1/a/b//", true, "h", 1, "/a/b"},
        {"http://h:65535", true, "h", 65535, ""},
        {"https://h", false, "", 0, ""},
        {"ftp://h", false, "", 0, ""},
        {"127.0.0.1:8787", false, "", 0, ""},
        {"http://", false, "", 0, ""},
        {"http://:8787", false, "", 0, ""},
        {"http://h:", false, "", 0, ""},
        {"http://h:0", false, "", 0, ""},
        {"http://h:65536", false, "", 0, ""},
        {"http://h:80x", false, "", 0, ""},
        {"http://user@h", false, "", 0, ""},
        {"http://h/x?y=1", false, "", 0, ""},
        {"http://h/x#y", false, "", 0, ""},
        {"http://h/a b", false, "", 0, ""},
        {"http://h_h", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        std::string why;
        const std::optional<engine::BoardEndpoint> e = engine::parseBoardUrl(c.url, why);
        ASSERT_EQ(e.has_value(), c.ok) << c.url << ": " << why;
        if (!c.ok) {
            EXPECT_FALSE(why.empty()) << c.url;
            continue;
        }
        EXPECT_EQ(e->host, c.host) << c.url;
        EXPECT_EQ(e->port, c.port) << c.url;
        EXPECT_EQ(e->prefix, c.prefix) << c.url;
    }
}

TEST(BoardStandingLine, RankAndPlayersWithCommasAndTheTopShareRoundedUp) {
    struct Case {
        long long rank, players;
        const char* line;
    };
    const Case cases[] = {
        {12, 1204, "Today #12 of 1,204 \u00b7 top 1 %"},
        {1, 1, "Today #1 of 1 \u00b7 top 100 %"},
        {3, 140, "Today #3 of 140 \u00b7 top 3 %"},            // 2.14 rounds up
        {7, 700, "Today #7 of 700 \u00b7 top 1 %"},            // exactly 1
        {8, 700, "Today #8 of 700 \u00b7 top 2 %"},            // just over 1
        {1, 1000000, "Today #1 of 1,000,000 \u00b7 top 1 %"},  // at least 1
        {999, 1000, "Today #999 of 1,000 \u00b7 top 100 %"},
        {123456, 1234567, "Today #123,456 of 1,234,567 \u00b7 top 10 %"},  // 9.99 rounds up
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::boardStandingLine(c.rank, c.players), c.line) << c.rank << " of " << c.players;
}

TEST(BoardInstallId, MadeOnceKeptAcrossStartsAndABrokenOneMovedAsideAndReplaced) {
    testing_support::TempDir dir("board-install");
    const fs::path board = dir / "board";
    const std::string first = engine::loadInstallId(board.string());
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
    EXPECT_EQ(readText(board / "install"), first + "\n");
    EXPECT_EQ(engine::loadInstallId(board.string()), first);

    // Another install draws another id.
    testing_support::TempDir other("board-install");
    EXPECT_NE(engine::loadInstallId(other.str()), first);

    for (const char* broken : {"", "not an id\n", "ABCDEF0123456789ABCDEF0123456789\n",
                               "0123456789abcdef0123456789abcde\n", "0123456789abcdef0123456789abcdef0\n"}) {
        std::ofstream(board / "install", std::ios::trunc) << broken;
        engine::clearLogs();
        const std::string made = engine::loadInstallId(board.string());
        EXPECT_TRUE(std::regex_match(made, std::regex("[0-9a-f]{32}"))) << made;
        EXPECT_EQ(engine::countLog("is not 32 lowercase hex characters; kept as"), 1) << broken;
        EXPECT_EQ(readText(board / "install"), made + "\n");
        // The broken file is kept beside it as it was.
        bool kept = false;
        for (const auto& e : fs::directory_iterator(board)) {
            if (e.path().filename().string().rfind("install.broken-", 0) != 0) continue;
            kept = kept || readText(e.path()) == broken;
            fs::remove(e.path());
        }
        EXPECT_TRUE(kept) << broken;
    }
}

// Two copies of the game on one data folder: the first holds the outbox; the second sends its own runs
// from memory, writes nothing there and leaves the first's queue alone.
TEST(BoardOutbox, OneCopyOfTheGameHoldsAFoldersQueue) {
    testing_support::TempDir dir("board-outbox");
    // Nothing listens on port 1 of loopback: every send fails at once and the runs wait.
    auto options = [&] {
        engine::BoardClient::Options o;
        o.endpoint = {"127.0.0.1", 1, ""};
        o.dir = (dir / "board").string();
        o.board = "cvaltrim_highscore";
        return o;
    };
    auto queued = [&] {
        size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir / "board" / "outbox", ec))
            n += e.path().extension() == ".rec";
        return n;
    };
    {
        engine::BoardClient first(options());
        first.start();
        EXPECT_TRUE(first.ownsOutbox());
        first.submit("first's run");
        {
            engine::clearLogs();
            engine::BoardClient second(options());
            second.start();
            EXPECT_FALSE(second.ownsOutbox());
            EXPECT_EQ(engine::countLog("another copy of the game sends the runs of"), 1);
            EXPECT_EQ(second.installId(), first.installId());
            second.submit("second's run");
        }  // the second has stopped: whatever it would write is written by now
        EXPECT_LE(queued(), 1u);
    }
    EXPECT_EQ(queued(), 1u);  // the first wrote its run before it stopped
    engine::BoardClient later(options());
    later.start();
    EXPECT_TRUE(later.ownsOutbox());
}

}  // namespace
