// What the board's tests share: real records made by the game's bot (and distinct copies of them that play
// the same), the board's program started as a child process, and a PostgreSQL server of the tests' own,
// made with initdb in a temporary folder and reached over a socket there.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/store_common.h"
#include "tests/support/temp_dir.h"

namespace board_testing {

// Records whose verified counts are the given ones, made once per test process (the bot plays fast).
const std::string& recordOf(int count);
// The same run as `record` with an unread stored value added: another record (another hash) that
// plays to the same count.
std::string variant(const std::string& record, uint32_t n);
// The counts recordOf can give.
const std::vector<int>& recordCounts();

std::string installId(uint32_t n);

// hoopstreak-board started on `db` at a free loopback port; SIGKILLed when it goes, unless stopped first.
class BoardProcess {
  public:
    BoardProcess(const std::string& db, std::vector<std::string> extra = {}, const std::string& logPath = "");
    ~BoardProcess();
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    void kill();
    // SIGTERM, and the exit status (-1 when it had to be killed).
    int stop();
    std::unique_ptr<httplib::Client> client() const;

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// One PostgreSQL server for this test process, started on first use and stopped at its exit. Unless
// HOOPSTREAK_SKIP_POSTGRES=1, a machine without PostgreSQL's binaries fails the tests that need it.
class Postgres {
  public:
    // A fresh database's URL, or why there is none.
    static std::optional<std::string> database(std::string& why);
    static bool skipped();
    // The server stopped (its clients' connections broken) and started again on the same data.
    static bool stop();
    static bool start();
};

// A store to test against: "sqlite" (a file in a temporary folder) or "postgres" (a fresh database).
struct Backend {
    std::string name;
};
inline void PrintTo(const Backend& b, std::ostream* os) {
    *os << b.name;
}
std::string backendName(const testing::TestParamInfo<Backend>& info);
// The --db argument for a backend, or why there is none (the test then fails, or skips when told to).
std::optional<std::string> databaseFor(const Backend& backend, const testing_support::TempDir& dir,
                                       std::string& why);

#define BOARD_DATABASE_OR_SKIP(var, backend, dir)                                    \
    std::string var##Why;                                                            \
    const std::optional<std::string> var##Opt = databaseFor(backend, dir, var##Why); \
    if (!var##Opt) {                                                                 \
        if (Postgres::skipped()) GTEST_SKIP() << var##Why;                           \
        FAIL() << var##Why;                                                          \
    }                                                                                \
    const std::string var = *var##Opt

}  // namespace board_testing

namespace board_testing {

// Every stored run by its hash (hex): its install and count.
struct StoredRun {
    std::string install;
    int count = 0;
};
std::map<std::string, StoredRun> storedRuns(const std::string& db);
// What differs between the stored bests and score counts and a recount of them from the stored runs
// ("" when nothing does).
std::string recountDifference(const std::string& db);
using board::hexOf;

}  // namespace board_testing
