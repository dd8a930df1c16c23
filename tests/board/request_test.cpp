// The board's request parsing and periods: pure functions, so every refusal is a row here.
#include <gtest/gtest.h>

#include <chrono>

#include "server/periods.h"
#include "server/rate_limit.h"
#include "server/request.h"

namespace board_testing {
namespace {

using board::parseRequest;

// Exactly 32 lowercase hex digits, the one install form the table accepts. The bad rows are cut
// from it, so each strays by one thing: substr(1) leaves 31 characters, an added "0" makes 33.
const std::string kInstall = "0123456789abcdef0123456789abcdef";

// Each row is one request with the status it must get. Most refusals differ from an accepted row
// in a single part, so a failing row points at the rule that broke. The wrong-method rows also fix
// an order: GET on the runs path has an empty body, which costs a POST a 400, yet it must answer
// 405.
TEST(BoardRequest, RoutesQueriesAndBodiesGetTheirStatus) {
    struct Case {
        const char* method;
        std::string path;
        std::string query;
        size_t body;
        int status;  // 0: goes on
    };
    const std::string runs = "/v1/boards/cvaltrim_highscore/runs";
    const std::string read = "/v1/boards/cvaltrim_highscore";
    const std::vector<Case> cases = {
        {"POST", runs, "install=" + kInstall, 100, 0},
        {"POST", runs, "a=1&install=" + kInstall + "&b", 100, 0},
        {"POST", runs, "", 100, 400},                                          // no install
        {"POST", runs, "install=", 100, 400},                                  // empty install
        {"POST", runs, "install=" + kInstall.substr(1), 100, 400},             // 31 characters
        {"POST", runs, "install=" + kInstall + "0", 100, 400},                 // 33
        {"POST", runs, "install=0123456789ABCDEF0123456789abcdef", 100, 400},  // upper case
        {"POST", runs, "install=0123456789abcdeg0123456789abcdef", 100, 400},  // not hex
        {"POST", runs, "install=" + kInstall + "&install=" + kInstall, 100, 400},
        {"POST", runs, "install=%30123456789abcdef0123456789abcdef", 100, 0},  // percent-encoded '0'
        {"POST", runs, "install=%3", 100, 400},                                // a cut escape
        {"POST", runs, "install=%zz23456789abcdef0123456789abcdef", 100, 400},
        {"POST", runs, "install=" + kInstall, 0, 400},          // no record
        {"POST", runs, "install=" + kInstall, 1024 * 1024, 0},  // at the limit
        {"POST", runs, "install=" + kInstall, 1024 * 1024 + 1, 413},
        {"GET", runs, "install=" + kInstall, 0, 405},
        {"POST", "/v1/boards/other/runs", "install=" + kInstall, 100, 404},
        {"POST", "/v1/boards/cvaltrim_highscore/run", "install=" + kInstall, 100, 404},
        {"POST", "/v1/boards//runs", "install=" + kInstall, 100, 404},
        {"POST", "/v2/boards/cvaltrim_highscore/runs", "install=" + kInstall, 100, 404},
        {"GET", read, "", 0, 0},
        {"GET", read, "window=day&install=" + kInstall, 0, 0},
        {"GET", read, "window=week", 0, 0},
        {"GET", read, "window=all", 0, 0},
        {"GET", read, "window=month", 0, 400},
        {"GET", read, "window=day&window=week", 0, 400},
        {"GET", read, "install=nothex", 0, 400},
        {"GET", read, "", 5, 400},
        {"POST", read, "", 5, 405},
        {"GET", "/v1/boards/other", "", 0, 404},
        {"GET", read + "/", "", 0, 404},
        {"GET", "/", "", 0, 404},
    };
    for (const Case& c : cases) {
        // The last argument is the body limit, and it is inclusive: 1048576 bytes pass, 1048577
        // give 413.
        const board::Request r = parseRequest(c.method, c.path, c.query, c.body, 1024 * 1024);
        EXPECT_EQ(r.status, c.status)
            << c.method << " " << c.path << "?" << c.query << " (" << c.body << " bytes)";
        // A refusal has to bring a text along with its status.
        if (r.status != 0) {
            EXPECT_FALSE(r.error.empty());
        }
    }
    // The table checks statuses only, so the parsed fields are checked here. Without a window
    // parameter the request falls back to All.
    const board::Request day = parseRequest("GET", read, "window=day&install=" + kInstall, 0, 1024);
    EXPECT_EQ(day.window, board::Window::Day);
    EXPECT_EQ(day.install, kInstall);
    EXPECT_EQ(parseRequest("GET", read, "", 0, 1024).window, board::Window::All);
}

// Goes from a calendar date to unix seconds, through periodsAt to period numbers, and back to
// names through periodName. The hours 0 and 23 sit at the edges of a day: 2027-01-03 at 23 is
// still Sunday in 2026-W53, and one hour later 2027-W01 begins.
TEST(BoardPeriods, DaysAndIsoWeeksInUtc) {
    struct Case {
        int y, m, d, hour;
        const char* day;
        const char* week;
    };
    // ISO weeks: week 1 holds the year's first Thursday, so early January can belong to the year before
    // and late December to the next.
    const std::vector<Case> cases = {
        {2027, 1, 4, 0, "2027-01-04", "2027-W01"},  {2027, 1, 3, 23, "2027-01-03", "2026-W53"},
        {2027, 1, 1, 12, "2027-01-01", "2026-W53"}, {2024, 12, 30, 0, "2024-12-30", "2025-W01"},
        {2021, 1, 3, 0, "2021-01-03", "2020-W53"},  {2020, 12, 31, 23, "2020-12-31", "2020-W53"},
        {2026, 6, 15, 6, "2026-06-15", "2026-W25"}, {2028, 2, 29, 0, "2028-02-29", "2028-W09"},
        {1970, 1, 1, 0, "1970-01-01", "1970-W01"},
    };
    using namespace std::chrono;
    for (const Case& c : cases) {
        const sys_days day = year(c.y) / c.m / c.d;
        // sys_days counts days from 1970-01-01, so 2027-01-03 is day 20821, and with hour 23 that
        // gives 20821 * 86400 + 82800 = 1799017200.
        const int64_t seconds = day.time_since_epoch().count() * 86400 + c.hour * 3600;
        const board::Periods p = board::periodsAt(seconds);
        EXPECT_EQ(board::periodName(board::Window::Day, p.day), c.day);
        EXPECT_EQ(board::periodName(board::Window::Week, p.week), c.week) << c.day;
    }
    // The last second of a day and the first of the next.
    EXPECT_EQ(board::periodsAt(86399).day + 1, board::periodsAt(86400).day);
}

// take returns 0 when the request may go on, otherwise the seconds to wait. The time is passed in,
// so the test moves the clock by adding to t0 and doesn't sleep.
TEST(BoardRateLimit, ABucketEmptiesRefillsAndSaysWhen) {
    board::RateLimiter limit(60, 3);  // one a second, three at once
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(limit.take("a", t0), 0);
    EXPECT_EQ(limit.take("a", t0), 1);  // a second until the next
    EXPECT_EQ(limit.take("b", t0), 0);  // another client is its own
    // After 1.1 s one token is back, which also shows that the refused take cost nothing. Spending
    // it leaves about 0.1, and 0.1 s later that is only 0.2, so the next take must wait.
    EXPECT_EQ(limit.take("a", t0 + std::chrono::milliseconds(1100)), 0);
    EXPECT_GT(limit.take("a", t0 + std::chrono::milliseconds(1200)), 0);
    // Idle clients are forgotten once their bucket is full again.
    EXPECT_EQ(limit.take("c", t0 + std::chrono::seconds(100)), 0);
    // By 100 s the buckets of "a" and "b", which hold three and gain one a second, have long been
    // full, so only "c" is still tracked.
    EXPECT_EQ(limit.tracked(), 1u);
    // A limiter made with zeros doesn't limit: a hundred takes at the same instant all pass.
    board::RateLimiter none(0, 0);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(none.take("a", t0), 0);
}

}  // namespace
}  // namespace board_testing
