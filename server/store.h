// Where the board keeps its runs: every verified run once (by the SHA-256 of its record), each install's
// best per window and period, and how many installs hold each best, from which a rank is a sum over
// the scores above it (streaks are small integers, so that is a handful of rows whatever the number of
// players). SQLite for one machine, PostgreSQL for several board processes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "periods.h"
#include "request.h"

namespace board {

// Streaks are kept below this, so a best and the time it was reached sort as one integer.
inline constexpr int64_t kMaxCount = (int64_t{1} << 21) - 1;

struct Run {
    std::string hash;     // 32 raw bytes
    std::string install;  // as isInstallId has it
    int32_t count = 0;
    int64_t receivedMs = 0;  // when the board received it (Unix milliseconds, UTC)
    Periods periods;
};

struct Standing {
    int64_t period = 0;
    std::optional<int32_t> best;  // none: no run in this period
    int64_t rank = 0;             // 1 + installs with a better best
    int64_t players = 0;
};

struct Entry {
    std::string install;
    int32_t best = 0;
    int64_t rank = 0;
};

struct Page {
    int64_t period = 0;
    int64_t players = 0;
    std::vector<Entry> top;     // the first ten
    std::vector<Entry> around;  // up to five either side of the install, and the install itself
    std::optional<Entry> you;
};

class Store {
  public:
    virtual ~Store() = default;
    virtual std::optional<Run> findRun(const std::string& hash) = 0;
    // Stores the run with its bests, committed before it returns, unless a run of the same hash is
    // stored already: that one is returned, and nothing changes. Throws on a database failure.
    virtual Run submit(const Run& run) = 0;
    virtual Standing standing(Window w, int64_t period, const std::string& install) = 0;
    virtual Page page(Window w, int64_t period, const std::string& install) = 0;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is a SQLite file.
// `connections` is how many the store may hold open at once.
std::unique_ptr<Store> openStore(const std::string& where, int connections);
std::unique_ptr<Store> openSqliteStore(const std::string& path, int connections);
std::unique_ptr<Store> openPostgresStore(const std::string& url, int connections);
// A read replica's: reads only (a replica takes no writes, so no tables are made there either).
std::unique_ptr<Store> openPostgresReplica(const std::string& url, int connections);

// The order a board lists its entries in, as one integer: better bests first, then who reached it first
// (to the second; the install id breaks a tie after that).
inline int64_t orderKey(int32_t best, int64_t atMs) {
    return (kMaxCount - best) * (int64_t{1} << 40) + atMs / 1000;
}

// Ranks for a page from the counts of bests by score (highest score first).
int64_t rankFrom(const std::vector<std::pair<int32_t, int64_t>>& histogram, int32_t best);

}  // namespace board
