// The leaderboard server: replays a second through one worker process (one core), and rank and board
// reads with 1,000,000 installs stored, on SQLite and on PostgreSQL (HOOPSTREAK_BOARD_BENCH_POSTGRES, a
// connection URL, which scripts/board-load.sh sets for a server of its own; without it those are skipped).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <pqxx/pqxx>
#include <random>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "server/periods.h"
#include "server/service.h"
#include "server/store.h"
#include "server/verify_pool.h"

namespace {

namespace fs = std::filesystem;
// Bounds both the rows the populate scripts insert and the random picks of the read benchmarks, so
// every install read has a stored best.
constexpr int kInstalls = 1000000;

// A folder for this run, removed at the program's exit.
fs::path scratch() {
    // Being a function-local static, the folder is made on the first call, shared by all later
    // ones, and deleted by the destructor at exit. mkdtemp rewrites the X characters in place, so
    // the pattern must be a writable string.
    static const struct Scratch {
        Scratch() {
            std::string pattern = "/tmp/board-bench-XXXXXX";
            if (mkdtemp(pattern.data())) path = pattern;
        }
        ~Scratch() {
            // The error_code overload keeps a failed removal from throwing out of a destructor.
            std::error_code ec;
            if (!path.empty()) fs::remove_all(path, ec);
        }
        fs::path path;
    } dir;
    return dir.path;
}

// Real records of a few lengths, made by the game's bot.
std::vector<std::string> records() {
    // The lambda runs once per process and its result is kept, an empty one included, so a failed
    // maker is not run again when the benchmark function is called repeatedly.
    static std::vector<std::string> made = [] {
        const fs::path dir = scratch() / "records";
        const std::string cmd =
            std::string(BOARD_RECORD_MAKER) + " " + dir.string() + " 3 5 8 12 20 >/dev/null";
        std::vector<std::string> out;
        if (std::system(cmd.c_str()) != 0) return out;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::ifstream in(e.path(), std::ios::binary);
            out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return out;
    }();
    return made;
}

void BM_BoardVerifyOneWorker(benchmark::State& state) {
    const std::vector<std::string> recs = records();
    if (recs.empty()) {
        state.SkipWithError("no records (board_record_maker failed)");
        return;
    }
    board::PoolOptions o;
    o.program = HOOPSTREAK_BOARD_BINARY;
    // The assets are looked up from the server binary's path, not from this program's.
    o.assetDir = app::Runtime::findAssetDir(HOOPSTREAK_BOARD_BINARY);
    o.workers = 1;
    // Built before the timed loop, so constructing the pool is not counted in the cost per replay.
    board::VerifyPool pool(o);
    size_t i = 0, frames = 0;
    for (auto _ : state) {
        // Takes the records in turn: with five of them, the sixth iteration replays the first
        // again. The frames_per_run counter is therefore a mean over the mix of lengths.
        const board::Verdict v = pool.verify(recs[i++ % recs.size()]);
        if (v.kind != board::Verdict::Kind::Verified) {
            state.SkipWithError(("a record did not verify: " + v.reason).c_str());
            return;
        }
        frames += v.frames;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["frames_per_run"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}
// Wall time: the replay's work is the worker's, not this thread's.
BENCHMARK(BM_BoardVerifyOneWorker)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// 1,000,000 installs with a best each in all three windows (streaks spread over 0..100) and a run each,
// written in one transaction of SQL: as if the board had taken them one by one.
const char* const kSqlitePopulate = R"sql(
WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < %d),
w(win, period) AS (VALUES (0, 0), (1, %lld), (2, %lld))
INSERT INTO bests(win, period, install, best, ord)
SELECT win, period, printf('%%032x', i), (i * 7919) %% 101,
       (2097151 - (i * 7919) %% 101) * 1099511627776 + 1799064000 + i FROM seq, w;
INSERT INTO score_counts SELECT win, period, best, COUNT(*) FROM bests GROUP BY win, period, best;
INSERT INTO runs SELECT randomblob(32), install, best, (ord %% 1099511627776) * 1000, %lld, %lld
  FROM bests WHERE win = 0;
)sql";

// Must store the same rows as the SQLite script, so both backends answer the same reads. BIGINT is
// needed because i * 7919 reaches 7,919,000,000, past 32 bits. For i = 1 the best is 7919 % 101 =
// 41 and ord is (2097151 - 41) * 2^40 + 1799064001: a higher best gives a smaller ord, equal bests
// sort by i, and ord % 2^40 gets the low part back for the runs table.
const char* const kPostgresPopulate = R"sql(
INSERT INTO bests(win, period, install, best, ord)
SELECT w.win, w.period, lpad(to_hex(i), 32, '0'), (i * 7919) %% 101,
       (2097151 - (i * 7919) %% 101) * 1099511627776 + 1799064000 + i
FROM generate_series(1::BIGINT, %d) AS i, (VALUES (0, 0::BIGINT), (1, %lld), (2, %lld)) AS w(win, period);
INSERT INTO score_counts SELECT win, period, best, COUNT(*) FROM bests GROUP BY win, period, best;
INSERT INTO runs SELECT md5(install) || md5(install || 'x'), install, best, (ord %% 1099511627776) * 1000,
  %lld, %lld FROM bests WHERE win = 0;
ANALYZE;
)sql";

// Populating and reading both take their periods from here, so reads find the stored rows as long
// as the day and week have not turned in between.
board::Periods today() {
    return board::periodsAt(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

// Both patterns must take their values in this order: the install count, day and week for windows
// 1 and 2, then day and week again for the runs. A literal percent sign is doubled in them, so
// %%032x reaches SQLite as %032x. The filled text has to fit the 2048 bytes, since snprintf cuts
// off the rest.
std::string format(const char* pattern, const board::Periods& p) {
    char sql[2048];
    std::snprintf(sql, sizeof sql, pattern, kInstalls, static_cast<long long>(p.day),
                  static_cast<long long>(p.week), static_cast<long long>(p.day),
                  static_cast<long long>(p.week));
    return sql;
}

// The store with a million installs, made once per process, or why there is none.
board::Store* millionStore(bool postgres, std::string& why) {
    static std::unique_ptr<board::Store> stores[2];
    static std::string failures[2];
    static bool tried[2] = {false, false};
    const int k = postgres ? 1 : 0;
    if (!tried[k]) {
        // Set before the attempt, so a failure is remembered and reported again instead of
        // repeating a slow populate on each call.
        tried[k] = true;
        try {
            const board::Periods p = today();
            if (postgres) {
                const char* url = std::getenv("HOOPSTREAK_BOARD_BENCH_POSTGRES");
                if (!url || !*url) throw std::runtime_error("HOOPSTREAK_BOARD_BENCH_POSTGRES is not set");
                {
                    // Old tables go before the store is opened, so rows left by an earlier run
                    // cannot collide with the new ones. The inner block closes this connection
                    // first.
                    pqxx::connection c(url);
                    pqxx::work t(c);
                    t.exec("DROP TABLE IF EXISTS runs, bests, score_counts");
                    t.commit();
                }
                stores[k] = board::openPostgresStore(url, 1);
                pqxx::connection c(url);
                pqxx::work t(c);
                t.exec(format(kPostgresPopulate, p));
                t.commit();
            } else {
                const std::string path = (scratch() / "million.sqlite").string();
                stores[k] = board::openSqliteStore(path, 1);
                sqlite3* db = nullptr;
                sqlite3_open(path.c_str(), &db);
                char* err = nullptr;
                // ANALYZE comes after the commit, so the planner's statistics cover the full
                // tables.
                const std::string sql = "BEGIN;" + format(kSqlitePopulate, p) + "COMMIT; ANALYZE;";
                if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
                    // The message is copied before sqlite3_free releases it.
                    const std::string e = err ? err : "?";
                    sqlite3_free(err);
                    sqlite3_close(db);
                    throw std::runtime_error(e);
                }
                sqlite3_close(db);
            }
        } catch (const std::exception& e) {
            failures[k] = e.what();
            // A store that opened but failed to fill is dropped, so callers get null and the
            // reason, not a partly filled board.
            stores[k].reset();
        }
    }
    why = failures[k];
    return stores[k].get();
}

// Must match the ids the populate scripts write: 32 lowercase hex digits padded with zeros, so 255
// becomes thirty zeros and ff.
std::string install(int i) {
    char text[40];
    std::snprintf(text, sizeof text, "%032x", i);
    return text;
}

// range(0): 0 SQLite, 1 PostgreSQL; range(1): the window.
void BM_BoardRankRead(benchmark::State& state) {
    std::string why;
    board::Store* store = millionStore(state.range(0) == 1, why);
    if (!store) {
        state.SkipWithError(why.c_str());
        return;
    }
    const auto w = static_cast<board::Window>(state.range(1));
    const board::Periods p = today();
    // A fixed seed makes each call read the same sequence of installs, which keeps runs
    // comparable.
    std::mt19937 rng(1);
    int64_t players = 0;
    for (auto _ : state) {
        // The remainder is 0 to 999,999, and adding 1 moves it onto the stored ids, which start at
        // 1.
        const board::Standing s =
            store->standing(w, p.of(w), install(1 + static_cast<int>(rng() % kInstalls)));
        players = s.players;
        benchmark::DoNotOptimize(s.rank);
    }
    state.counters["players"] = static_cast<double>(players);
}
BENCHMARK(BM_BoardRankRead)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"postgres", "window"})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

// The whole board read: the top ten, the runs around an install and its entry.
void BM_BoardPageRead(benchmark::State& state) {
    std::string why;
    board::Store* store = millionStore(state.range(0) == 1, why);
    if (!store) {
        state.SkipWithError(why.c_str());
        return;
    }
    const auto w = static_cast<board::Window>(state.range(1));
    const board::Periods p = today();
    std::mt19937 rng(2);
    for (auto _ : state) {
        const board::Page page = store->page(w, p.of(w), install(1 + static_cast<int>(rng() % kInstalls)));
        benchmark::DoNotOptimize(page.players);
    }
}
BENCHMARK(BM_BoardPageRead)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"postgres", "window"})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

// A new run stored and committed (synced) into the million, on one connection.
void BM_BoardStoreRun(benchmark::State& state) {
    std::string why;
    board::Store* store = millionStore(state.range(0) == 1, why);
    if (!store) {
        state.SkipWithError(why.c_str());
        return;
    }
    // Static, because the library may call this function several times against the same store: a
    // counter starting over would submit hashes already stored.
    static uint32_t n = 0;
    // Read once, so the clock call stays out of the loop and all runs of one call share a receive
    // time.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    for (auto _ : state) {
        board::Run r;
        // The last digit is the backend and the digits before it are n, so no two inputs are
        // equal: n = 1 gives "bench run 10" on SQLite and "bench run 11" on PostgreSQL.
        r.hash = board::sha256("bench run " + std::to_string(++n) + std::to_string(state.range(0)));
        // Scatters the writes over the stored installs: n = 1 goes to install 7920, n = 2 to
        // 15839. Unsigned arithmetic lets the product wrap harmlessly for large n.
        r.install = install(1 + static_cast<int>((n * 7919u) % kInstalls));
        // Counts run from 0 to 119 while populated bests stop at 100, so the mix has runs that
        // beat the install's best and runs that do not. For n = 1, a count of 1 falls short of
        // install 7920's populated 5.
        r.count = static_cast<int32_t>(n % 120);
        r.receivedMs = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
        r.periods = board::periodsAt(r.receivedMs / 1000);
        store->submit(r);
    }
}
BENCHMARK(BM_BoardStoreRun)->Arg(0)->Arg(1)->ArgName("postgres")->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
