// The board on one SQLite file: write-ahead log, every commit synced (synchronous FULL), so a run that was
// answered survives a crash of the process or the machine.
#include <sqlite3.h>

#include <stdexcept>

#include "pool.h"
#include "store_common.h"

namespace board {

namespace {

// bests has one row per window, period and install; score_counts holds how many of those rows
// stand at each score. WITHOUT ROWID keeps a table in primary key order, so the rows of one window
// and period lie together. IF NOT EXISTS lets this run at each start.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS runs(
  hash BLOB PRIMARY KEY, install TEXT NOT NULL, count INTEGER NOT NULL, received_ms INTEGER NOT NULL,
  day INTEGER NOT NULL, week INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS bests(
  win INTEGER NOT NULL, period INTEGER NOT NULL, install TEXT NOT NULL, best INTEGER NOT NULL,
  ord INTEGER NOT NULL, PRIMARY KEY(win, period, install)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS bests_order ON bests(win, period, ord, install);
CREATE TABLE IF NOT EXISTS score_counts(
  win INTEGER NOT NULL, period INTEGER NOT NULL, score INTEGER NOT NULL, n INTEGER NOT NULL,
  PRIMARY KEY(win, period, score)) WITHOUT ROWID;
)sql";

// One connection with its cache of prepared statements. NOMUTEX means SQLite does not guard the
// connection itself: one thread at a time may use it, which the pool's leases provide.
class Db {
  public:
    explicit Db(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open usually still leaves a handle, which has the message and must be
            // closed. The text is copied first because it goes with the handle.
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open " + path + ": " + why);
        }
        // In milliseconds: a statement that meets another connection's lock keeps trying for about
        // 10 seconds before it fails.
        sqlite3_busy_timeout(db_, 10000);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
    }
    // Statements first: sqlite3_close refuses to close a connection that still has some.
    ~Db() {
        for (auto& [sql, st] : statements_)
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string why = err ? err : sqlite3_errmsg(db_);
            sqlite3_free(err);
            throw std::runtime_error(std::string("sqlite: ") + why);
        }
    }
    // A prepared statement, kept for the connection's life and reset for each use.
    class Statement {
      public:
        Statement(Db& db, sqlite3_stmt* st) : db_(db), st_(st) {}
        // The reset ends the statement's read even when the caller stopped before the last row, as
        // the one-row lookups do. Clearing the bindings leaves no value behind for the next use.
        ~Statement() {
            sqlite3_reset(st_);
            sqlite3_clear_bindings(st_);
        }
        // Each bind fills the next ?, counted from 1, so the calls must follow the order of the
        // question marks in the SQL.
        Statement& bind(int64_t v) {
            check(sqlite3_bind_int64(st_, ++n_, v));
            return *this;
        }
        Statement& bind(const std::string& v) {
            // SQLITE_TRANSIENT has SQLite copy the bytes, so v may be gone before step runs.
            check(sqlite3_bind_text(st_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
            return *this;
        }
        Statement& bindBlob(const std::string& v) {
            check(sqlite3_bind_blob(st_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
            return *this;
        }
        // True while there is a row.
        bool step() {
            const int rc = sqlite3_step(st_);
            if (rc == SQLITE_ROW) return true;
            if (rc == SQLITE_DONE) return false;
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_.db_));
        }
        int64_t integer(int col) { return sqlite3_column_int64(st_, col); }
        bool isNull(int col) { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
        // Reads text and blobs alike, by length, so a hash with zero bytes comes back whole.
        // SQLite gives a null pointer for NULL and for an empty blob; both become an empty string.
        std::string text(int col) {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(st_, col));
            return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st_, col))) : std::string();
        }

      private:
        void check(int rc) {
            if (rc != SQLITE_OK) throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_.db_));
        }
        Db& db_;
        sqlite3_stmt* st_;
        int n_ = 0;
    };
    // The cache is keyed by the pointer, not the text, so sql must be a string literal or live as
    // long as the Db. Two live Statements from one literal would share a sqlite3_stmt and disturb
    // each other's rows.
    Statement prepare(const char* sql) {
        sqlite3_stmt*& st = statements_[sql];
        if (!st && sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
        return Statement(*this, st);
    }
    // Counts the rows of the last finished INSERT, UPDATE or DELETE, so it must be read before
    // another one runs.
    int changes() const { return sqlite3_changes(db_); }

  private:
    sqlite3* db_ = nullptr;
    std::map<const char*, sqlite3_stmt*> statements_;
};

// Rolls back what was not committed when a step throws.
class Transaction {
  public:
    Transaction(Db& db, const char* begin) : db_(db) { db_.exec(begin); }
    ~Transaction() {
        // Also reached when COMMIT itself threw, as done_ is set only after it succeeded. A
        // failing ROLLBACK is swallowed because this destructor may run during another exception,
        // where a second one would end the process.
        if (!done_) {
            try {
                db_.exec("ROLLBACK");
            } catch (const std::exception&) {
            }
        }
    }
    void commit() {
        db_.exec("COMMIT");
        done_ = true;
    }

  private:
    Db& db_;
    bool done_ = false;
};

// Takes columns by position, as the SELECT in find lists them; st must stand on a row.
Run readRun(Db::Statement& st) {
    Run r;
    r.hash = st.text(0);
    r.install = st.text(1);
    r.count = static_cast<int32_t>(st.integer(2));
    r.receivedMs = st.integer(3);
    r.periods.day = st.integer(4);
    r.periods.week = st.integer(5);
    return r;
}

class SqliteStore final : public Store {
  public:
    SqliteStore(const std::string& path, int connections)
        : pool_(connections, [&path] { return std::make_unique<Db>(path); }) {
        auto db = pool_.take();
        db->exec(kSchema);
    }

    std::optional<Run> findRun(const std::string& hash) override {
        auto db = pool_.take();
        return find(*db, hash);
    }

    // The writer lock is taken before the lease, so submissions waiting their turn hold no
    // connection and reads can still get one. On the way out the order is reversed: the
    // transaction ends, the connection goes back, then the next writer starts.
    Run submit(const Run& run) override {
        // One writer at a time in this process: SQLite's own wait for its write lock sleeps in steps of up
        // to 100 ms, which would be the board's answer time under load.
        std::lock_guard writing(writer_);
        auto db = pool_.take();
        // IMMEDIATE: the write lock from the start, so two writers never both read a best and both move it.
        Transaction t(*db, "BEGIN IMMEDIATE");
        {
            auto ins = db->prepare(
                "INSERT INTO runs(hash, install, count, received_ms, day, week) VALUES(?,?,?,?,?,?) "
                "ON CONFLICT(hash) DO NOTHING");
            ins.bindBlob(run.hash).bind(run.install).bind(run.count).bind(run.receivedMs);
            ins.bind(run.periods.day).bind(run.periods.week).step();
        }
        // No row changed means the hash was there already: the stored run goes back as it is, and
        // no best or count moves.
        if (db->changes() == 0) {
            std::optional<Run> stored = find(*db, run.hash);
            t.commit();
            if (!stored) throw std::runtime_error("sqlite: a stored run went missing");
            return *stored;
        }
        std::optional<int32_t> before[3];
        for (int i = 0; i < 3; ++i) {
            auto q = db->prepare("SELECT best FROM bests WHERE win = ? AND period = ? AND install = ?");
            q.bind(static_cast<int64_t>(kWindows[i])).bind(run.periods.of(kWindows[i])).bind(run.install);
            if (q.step()) before[i] = static_cast<int32_t>(q.integer(0));
        }
        const RunChanges changes = changesFor(run, before);
        const int64_t ord = orderKey(run.count, run.receivedMs);
        for (const BestChange& b : changes.bests) {
            // Both texts put best and ord first and the key after them, so one bind chain fits
            // either.
            auto q =
                db->prepare(b.insert ? "INSERT INTO bests(best, ord, win, period, install) VALUES(?,?,?,?,?)"
                                     : "UPDATE bests SET best = ?, ord = ? WHERE win = ? AND period = ? AND "
                                       "install = ?");
            q.bind(run.count).bind(ord).bind(static_cast<int64_t>(b.window)).bind(b.period).bind(run.install);
            q.step();
        }
        // The bare n is the stored count and excluded.n the delta: 5 with a delta of -1 becomes 4,
        // and a score without a row starts at its delta.
        for (const auto& [key, delta] : changes.counts) {
            auto q = db->prepare(
                "INSERT INTO score_counts(win, period, score, n) VALUES(?,?,?,?) "
                "ON CONFLICT(win, period, score) DO UPDATE SET n = n + excluded.n");
            q.bind(std::get<0>(key)).bind(std::get<1>(key)).bind(std::get<2>(key)).bind(delta).step();
        }
        t.commit();
        return run;
    }

    Standing standing(Window w, int64_t period, const std::string& install) override {
        auto db = pool_.take();
        // A plain BEGIN takes no write lock. The first SELECT fixes the snapshot that later ones
        // read, and in WAL mode a writer may go on meanwhile.
        Transaction t(*db, "BEGIN");
        Standing s = standingIn(*db, w, period, install);
        t.commit();
        return s;
    }

    Page page(Window w, int64_t period, const std::string& install) override {
        auto db = pool_.take();
        Transaction t(*db, "BEGIN");
        Page p;
        p.period = period;
        // Pairs of score and players, highest score first. They are read in the same transaction
        // as the entries, so the ranks worked out from them after the commit agree with the page.
        std::vector<std::pair<int32_t, int64_t>> histogram;
        {
            auto q = db->prepare(
                "SELECT score, n FROM score_counts WHERE win = ? AND period = ? AND n > 0 ORDER BY score "
                "DESC");
            q.bind(static_cast<int64_t>(w)).bind(period);
            while (q.step())
                histogram.emplace_back(static_cast<int32_t>(q.integer(0)), q.integer(1));
        }
        p.players = playersIn(histogram);
        {
            auto q = db->prepare(
                "SELECT install, best FROM bests WHERE win = ? AND period = ? ORDER BY ord, install LIMIT "
                "10");
            q.bind(static_cast<int64_t>(w)).bind(period);
            while (q.step())
                p.top.push_back({q.text(0), static_cast<int32_t>(q.integer(1)), 0});
        }
        if (!install.empty()) {
            auto q = db->prepare("SELECT best, ord FROM bests WHERE win = ? AND period = ? AND install = ?");
            q.bind(static_cast<int64_t>(w)).bind(period).bind(install);
            if (q.step()) {
                const int32_t best = static_cast<int32_t>(q.integer(0));
                const int64_t ord = q.integer(1);
                std::vector<Entry> above;
                {
                    // Takes the nearest places above, going up from the install's own: from place
                    // 9 that is 8, 7, 6, 5, 4, which the reversed copy below turns into 4 to 8.
                    auto a = db->prepare(
                        "SELECT install, best FROM bests WHERE win = ? AND period = ? AND (ord, install) < "
                        "(?, ?) "
                        "ORDER BY ord DESC, install DESC LIMIT 5");
                    a.bind(static_cast<int64_t>(w)).bind(period).bind(ord).bind(install);
                    while (a.step())
                        above.push_back({a.text(0), static_cast<int32_t>(a.integer(1)), 0});
                }
                p.around.assign(above.rbegin(), above.rend());
                p.you = Entry{install, best, 0};
                p.around.push_back(*p.you);
                // With the install itself, around holds at most 11 entries; near either end of the
                // board it is shorter.
                auto b = db->prepare(
                    "SELECT install, best FROM bests WHERE win = ? AND period = ? AND (ord, install) > (?, "
                    "?) "
                    "ORDER BY ord, install LIMIT 5");
                b.bind(static_cast<int64_t>(w)).bind(period).bind(ord).bind(install);
                while (b.step())
                    p.around.push_back({b.text(0), static_cast<int32_t>(b.integer(1)), 0});
            }
        }
        t.commit();
        rankEntries(histogram, p.top);
        rankEntries(histogram, p.around);
        if (p.you) p.you->rank = rankFrom(histogram, p.you->best);
        return p;
    }

  private:
    static std::optional<Run> find(Db& db, const std::string& hash) {
        auto q = db.prepare("SELECT hash, install, count, received_ms, day, week FROM runs WHERE hash = ?");
        q.bindBlob(hash);
        if (!q.step()) return std::nullopt;
        return readRun(q);
    }
    // Runs two queries, so the caller has to open the transaction that keeps them on one state.
    static Standing standingIn(Db& db, Window w, int64_t period, const std::string& install) {
        Standing s;
        s.period = period;
        {
            auto q = db.prepare("SELECT best FROM bests WHERE win = ? AND period = ? AND install = ?");
            q.bind(static_cast<int64_t>(w)).bind(period).bind(install);
            if (q.step()) s.best = static_cast<int32_t>(q.integer(0));
        }
        // Players on a higher score count, equal ones do not: with counts 12:1, 9:1, 5:3 and a
        // best of 5, two are above and all three at 5 share rank 3.
        auto q = db.prepare(
            "SELECT COALESCE(SUM(n), 0), COALESCE(SUM(CASE WHEN score > ? THEN n ELSE 0 END), 0) "
            "FROM score_counts WHERE win = ? AND period = ?");
        // The score is bound first because its ? comes first in the text. Without a best it is -1,
        // which makes the rank players + 1.
        q.bind(s.best.value_or(-1)).bind(static_cast<int64_t>(w)).bind(period);
        q.step();
        s.players = q.integer(0);
        s.rank = q.integer(1) + 1;
        return s;
    }

    ConnectionPool<Db> pool_;
    std::mutex writer_;
};

}  // namespace

// A number below 1 becomes 1, since the constructor itself leases a connection and would wait
// forever on an empty pool.
std::unique_ptr<Store> openSqliteStore(const std::string& path, int connections) {
    return std::make_unique<SqliteStore>(path, connections < 1 ? 1 : connections);
}

}  // namespace board
