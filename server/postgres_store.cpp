// The board on PostgreSQL, for several board processes at once: a run's writes hold a lock on its
// install for the transaction (so two processes never both read one best and both move it), and the
// score counts are updated in one fixed order (so two writers never wait on each other in a circle).
#include <pqxx/pqxx>

#include <stdexcept>

#include "pool.h"
#include "store_common.h"

namespace board {

namespace {

// The hash is hex text here but raw bytes in Run. score_counts holds how many installs stand at
// each score of a window and period, so players and ranks are summed from it without reading
// bests. bests_order has the order in which the page queries read.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS runs(
  hash TEXT PRIMARY KEY, install TEXT NOT NULL, count INTEGER NOT NULL, received_ms BIGINT NOT NULL,
  day BIGINT NOT NULL, week BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS bests(
  win SMALLINT NOT NULL, period BIGINT NOT NULL, install TEXT NOT NULL, best INTEGER NOT NULL,
  ord BIGINT NOT NULL, PRIMARY KEY(win, period, install));
CREATE INDEX IF NOT EXISTS bests_order ON bests(win, period, ord, install);
CREATE TABLE IF NOT EXISTS score_counts(
  win SMALLINT NOT NULL, period BIGINT NOT NULL, score INTEGER NOT NULL, n BIGINT NOT NULL,
  PRIMARY KEY(win, period, score));
)sql";

// Each two hex digits become one byte, so "4f" gives 79. An odd last digit is left out.
std::string bytesOf(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Reads columns by position, so a SELECT passed here must list hash, install, count, received_ms,
// day, week in that order.
Run readRun(const pqxx::row& row) {
    Run r;
    r.hash = bytesOf(row[0].as<std::string>());
    r.install = row[1].as<std::string>();
    r.count = row[2].as<int32_t>();
    r.receivedMs = row[3].as<int64_t>();
    r.periods.day = row[4].as<int64_t>();
    r.periods.week = row[5].as<int64_t>();
    return r;
}

// A deadlock or a serialization failure is PostgreSQL's way of saying "again": the transaction is retried.
bool worthRetrying(const pqxx::sql_error& e) {
    const std::string state = e.sqlstate();
    return state == "40001" || state == "40P01";
}

// Each call leases one connection and opens its own transaction on it. The lease is declared first
// and so destroyed last: the transaction is closed before the connection goes back to the pool.
class PostgresStore final : public Store {
  public:
    PostgresStore(const std::string& url, int connections, bool replica)
        : pool_(connections, [&url] { return std::make_unique<pqxx::connection>(url); }), replica_(replica) {
        // A replica is read-only, so no tables are made through it; they have to come from the
        // primary.
        if (replica_) return;
        auto c = pool_.take();
        pqxx::work t(*c);
        // Two board processes starting together: one makes the tables, the other waits for it.
        t.exec("SELECT pg_advisory_xact_lock(4242)");
        t.exec(kSchema);
        // The advisory lock ends with the transaction, so the process that waited finds the tables
        // already committed.
        t.commit();
    }

    std::optional<Run> findRun(const std::string& hash) override {
        auto c = pool_.take();
        pqxx::read_transaction t(*c);
        const pqxx::result r = t.exec_params(
            "SELECT hash, install, count, received_ms, day, week FROM runs WHERE hash = $1", hexOf(hash));
        if (r.empty()) return std::nullopt;
        return readRun(r[0]);
    }

    // Runs submitOnce up to nine times (attempt 0 to 8) on the one connection. The exception
    // destroys the transaction inside submitOnce, which aborts it, so each try starts with nothing
    // left from the last.
    Run submit(const Run& run) override {
        if (replica_) throw std::logic_error("a read replica takes no runs");
        auto c = pool_.take();
        for (int attempt = 0;; ++attempt) {
            try {
                return submitOnce(*c, run);
            } catch (const pqxx::sql_error& e) {
                if (attempt >= 8 || !worthRetrying(e)) throw;
            }
        }
    }

    Standing standing(Window w, int64_t period, const std::string& install) override {
        auto c = pool_.take();
        // Repeatable read gives both queries one snapshot; otherwise a run committed between them
        // could move the best that the rank is counted from.
        pqxx::transaction<pqxx::repeatable_read, pqxx::read_only> t(*c);
        Standing s;
        s.period = period;
        const pqxx::result b =
            t.exec_params("SELECT best FROM bests WHERE win = $1 AND period = $2 AND install = $3",
                          static_cast<int>(w), period, install);
        if (!b.empty()) s.best = b[0][0].as<int32_t>();
        // The rank is one more than the number of players on a higher score: with counts 10:1,
        // 7:2, 3:1 and a best of 7, players is 4, one is above, and both at 7 share rank 2.
        // Without a best, -1 puts all scores above, so the rank is players + 1. SUM over no rows
        // is NULL, hence COALESCE.
        const pqxx::row r = t.exec_params1(
            "SELECT COALESCE(SUM(n), 0)::BIGINT, COALESCE(SUM(n) FILTER (WHERE score > $3), 0)::BIGINT "
            "FROM score_counts WHERE win = $1 AND period = $2",
            static_cast<int>(w), period, s.best.value_or(-1));
        s.players = r[0].as<int64_t>();
        s.rank = r[1].as<int64_t>() + 1;
        t.commit();
        return s;
    }

    Page page(Window w, int64_t period, const std::string& install) override {
        auto c = pool_.take();
        pqxx::transaction<pqxx::repeatable_read, pqxx::read_only> t(*c);
        Page p;
        p.period = period;
        const int win = static_cast<int>(w);
        std::vector<std::pair<int32_t, int64_t>> histogram;
        // No statement here deletes a count row, so one that has fallen to 0 stays in the table
        // and is filtered out.
        for (const pqxx::row& row : t.exec_params("SELECT score, n FROM score_counts WHERE win = $1 AND "
                                                  "period = $2 AND n > 0 ORDER BY score DESC",
                                                  win, period))
            histogram.emplace_back(row[0].as<int32_t>(), row[1].as<int64_t>());
        p.players = playersIn(histogram);
        // The smallest ord comes first on the board, and install settles equal ones. The 0 in each
        // entry is a rank filled in after the commit.
        for (const pqxx::row& row : t.exec_params(
                 "SELECT install, best FROM bests WHERE win = $1 AND period = $2 ORDER BY ord, install "
                 "LIMIT 10",
                 win, period))
            p.top.push_back({row[0].as<std::string>(), row[1].as<int32_t>(), 0});
        if (!install.empty()) {
            const pqxx::result me =
                t.exec_params("SELECT best, ord FROM bests WHERE win = $1 AND period = $2 AND install = $3",
                              win, period, install);
            if (!me.empty()) {
                const int32_t best = me[0][0].as<int32_t>();
                const int64_t ord = me[0][1].as<int64_t>();
                // The row comparison goes by ord, then by install on a tie, as the index does.
                // Descending order with LIMIT picks the five nearest above rather than the top
                // five; they are then walked backwards to go into around best first.
                const pqxx::result above = t.exec_params(
                    "SELECT install, best FROM bests WHERE win = $1 AND period = $2 AND (ord, install) < "
                    "($3, $4) "
                    "ORDER BY ord DESC, install DESC LIMIT 5",
                    win, period, ord, install);
                for (auto it = above.rbegin(); it != above.rend(); ++it)
                    p.around.push_back({(*it)[0].as<std::string>(), (*it)[1].as<int32_t>(), 0});
                p.you = Entry{install, best, 0};
                p.around.push_back(*p.you);
                for (const pqxx::row& row : t.exec_params("SELECT install, best FROM bests WHERE win = $1 "
                                                          "AND period = $2 AND (ord, install) > ($3, $4) "
                                                          "ORDER BY ord, install LIMIT 5",
                                                          win, period, ord, install))
                    p.around.push_back({row[0].as<std::string>(), row[1].as<int32_t>(), 0});
            }
        }
        t.commit();
        rankEntries(histogram, p.top);
        rankEntries(histogram, p.around);
        if (p.you) p.you->rank = rankFrom(histogram, p.you->best);
        return p;
    }

  private:
    Run submitOnce(pqxx::connection& c, const Run& run) {
        pqxx::work t(c);
        const std::string hash = hexOf(run.hash);
        // Held until commit or abort. Two installs whose hashes collide merely wait for each
        // other.
        t.exec_params("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", run.install);
        const pqxx::result inserted = t.exec_params(
            "INSERT INTO runs(hash, install, count, received_ms, day, week) VALUES($1, $2, $3, $4, $5, $6) "
            "ON CONFLICT(hash) DO NOTHING RETURNING hash",
            hash, run.install, run.count, run.receivedMs, run.periods.day, run.periods.week);
        // No row back means the hash is already there. The stored run is returned, not the one
        // passed in, so a repeat keeps the first install, time and periods and changes no best or
        // count.
        if (inserted.empty()) {
            const pqxx::result stored = t.exec_params(
                "SELECT hash, install, count, received_ms, day, week FROM runs WHERE hash = $1", hash);
            t.commit();
            if (stored.empty()) throw std::runtime_error("postgresql: a stored run went missing");
            return readRun(stored[0]);
        }
        std::optional<int32_t> before[3];
        for (int i = 0; i < 3; ++i) {
            const pqxx::result b =
                t.exec_params("SELECT best FROM bests WHERE win = $1 AND period = $2 AND install = $3",
                              static_cast<int>(kWindows[i]), run.periods.of(kWindows[i]), run.install);
            if (!b.empty()) before[i] = b[0][0].as<int32_t>();
        }
        const RunChanges changes = changesFor(run, before);
        const int64_t ord = orderKey(run.count, run.receivedMs);
        for (const BestChange& b : changes.bests) {
            t.exec_params(
                b.insert ? "INSERT INTO bests(best, ord, win, period, install) VALUES($1, $2, $3, $4, $5)"
                         : "UPDATE bests SET best = $1, ord = $2 WHERE win = $3 AND period = $4 AND "
                           "install = $5",
                run.count, ord, static_cast<int>(b.window), b.period, run.install);
        }
        for (const auto& [key, delta] : changes.counts) {
            // excluded.n is the delta: a row at 3 with a delta of -1 becomes 2. Adding within the
            // upsert, rather than reading first, lets runs of other installs change the same row
            // without losing a count.
            t.exec_params(
                "INSERT INTO score_counts(win, period, score, n) VALUES($1, $2, $3, $4) "
                "ON CONFLICT(win, period, score) DO UPDATE SET n = score_counts.n + excluded.n",
                std::get<0>(key), std::get<1>(key), std::get<2>(key), delta);
        }
        t.commit();
        return run;
    }

    ConnectionPool<pqxx::connection> pool_;
    bool replica_;
};

}  // namespace

// At least one connection: on an empty pool the first take() would wait forever.
std::unique_ptr<Store> openPostgresStore(const std::string& url, int connections) {
    return std::make_unique<PostgresStore>(url, connections < 1 ? 1 : connections, false);
}

std::unique_ptr<Store> openPostgresReplica(const std::string& url, int connections) {
    return std::make_unique<PostgresStore>(url, connections < 1 ? 1 : connections, true);
}

std::unique_ptr<Store> openStore(const std::string& where, int connections) {
    // rfind from position 0 matches only at the start. Anything without one of the two schemes is
    // taken as a SQLite path.
    if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0)
        return openPostgresStore(where, connections);
    return openSqliteStore(where, connections);
}

}  // namespace board
