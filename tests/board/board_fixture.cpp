/*
 * Starts real programs for the board tests and looks into the databases they leave behind. The
 * record maker supplies encoded runs, kept in memory for the whole process, and one PostgreSQL
 * server, started when first needed, supplies a new database for each request. A test first gets a
 * database, then starts a board on it, learns its port from the line the board prints, and talks
 * to it by HTTP. The checks at the end bypass the board: they read its tables directly and
 * recompute the bests and score counts from the stored runs.
 */
#include "board_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include <sqlite3.h>
#include <pqxx/pqxx>

#include <tuple>

#include "engine/run_record.h"

// POSIX leaves this declaration to the program. It is handed to each spawn, so the children get
// the test's own environment.
extern char** environ;

namespace board_testing {

namespace fs = std::filesystem;

namespace {

// Runs a program to its end; its exit status, or -1.
int run(const std::vector<std::string>& args, const std::string& outPath = "/dev/null") {
    // The actions run in the child in the order they are added, so standard error is joined to
    // standard output only after that has been opened. The file is opened to append, which lets
    // several commands write to one log.
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    // argv needs writable char pointers, and args is const. The copy must not change once the
    // pointers are taken.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Searches PATH for a bare name such as "setpriv". Failure comes back as an error number in
    // rc, not through errno.
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A program ended by a signal has no exit status and counts as -1, so callers need only
    // compare with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const fs::path& p) {
    // A file that cannot be opened reads as empty, which lets the error messages below quote logs
    // that may not exist yet.
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

const std::vector<int>& recordCounts() {
    // The counts made together on the first call to recordOf, so the usual tests start the record
    // maker only once.
    static const std::vector<int> counts = {0, 1, 2, 3, 5, 8, 12, 20};
    return counts;
}

const std::string& recordOf(int count) {
    // The cache lives as long as the process, and client threads ask for records at the same time,
    // so the lock covers making and lookup alike. Entries are never erased or replaced and map
    // nodes do not move, so the returned reference stays valid while other records are added.
    static std::mutex mutex;
    static std::map<int, std::string> records;
    static testing_support::TempDir dir("board-records");
    std::lock_guard lock(mutex);
    // The usual counts at once, any other when first asked for.
    std::vector<int> wanted;
    // A first call for 600 asks the maker for the eight usual counts and 600; a later call for
    // another new count asks for that one alone.
    if (records.empty()) wanted = recordCounts();
    if (!records.count(count)) wanted.push_back(count);
    if (!wanted.empty()) {
        std::vector<std::string> args = {BOARD_RECORD_MAKER, dir.str()};
        for (int c : wanted)
            args.push_back(std::to_string(c));
        EXPECT_EQ(run(args), 0) << "board_record_maker failed";
        // Reads the whole folder, older records included. atoi stops at the dot, so "12.rec" is
        // filed under 12, and try_emplace leaves a record already cached untouched.
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            if (e.path().extension() == ".rec")
                records.try_emplace(std::atoi(name.c_str()), readFile(e.path()));
        }
    }
    // Gives the failure path something to return by reference.
    static const std::string none;
    auto it = records.find(count);
    EXPECT_NE(it, records.end()) << "no record of " << count;
    return it == records.end() ? none : it->second;
}

std::string variant(const std::string& record, uint32_t n) {
    // Makes a run that plays the same but has other bytes, so the board stores it as a run of its
    // own. The same record and n give the same bytes again, which a test uses to resend a run.
    std::string why;
    std::optional<engine::RunRecord> r = engine::decodeRunRecord(record, why);
    EXPECT_TRUE(r) << why;
    if (!r) return record;
    // A key the game never reads, last in byte order: the replay sets it and plays on as before.
    r->values.emplace_back("~board-test-variant", std::to_string(n));
    return engine::encodeRunRecord(*r);
}

std::string installId(uint32_t n) {
    // Room for 32 hex digits and the closing zero. For n = 1 the four parts are 00000001,
    // 9e3779b1, fffffffe and 5eed0001. The first part is n itself, so different numbers cannot
    // give the same id; the others wrap around as unsigned values.
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", n, n * 2654435761u, ~n, 0x5eed0000u + n);
    return text;
}

BoardProcess::BoardProcess(const std::string& db, std::vector<std::string> extra,
                           const std::string& logPath) {
    // The board's standard output comes back through this pipe. Close-on-exec keeps both ends out
    // of other programs the test starts, while the copy made as descriptor 1 does stay open in the
    // board.
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, logPath.empty() ? "/dev/null" : logPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Port 0 lets the system pick a free one, so boards can run side by side. The test's own
    // options follow these.
    std::vector<std::string> args = {
        HOOPSTREAK_BOARD_BINARY, "--db", db, "--listen", "127.0.0.1:0", "--assets", HOOPSTREAK_TEST_ASSET_DIR,
        "--exit-with-parent"};  // a test that dies leaves no board behind
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, HOOPSTREAK_BOARD_BINARY, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The board holds its own copy. If this one stayed open, a board that exits without printing
    // would never bring the pipe to its end, and the read below would wait for good.
    close(out[1]);
    if (rc != 0) {
        pid_ = -1;
        close(out[0]);
        return;
    }
    // "hoopstreak-board: listening on 127.0.0.1:PORT with N workers", within a while.
    FILE* f = fdopen(out[0], "r");
    char line[256];
    // Waits for a first line or the end of the output. A board that refuses its options ends
    // without the line, and port_ is left as it was.
    if (f && fgets(line, sizeof line, f)) {
        // The last colon, because the program's name is followed by one too. From there atoi reads
        // the digits and stops at " with".
        const char* colon = std::strrchr(line, ':');
        if (std::strstr(line, "listening on") && colon) port_ = std::atoi(colon + 1);
    }
    // The rest of its standard output is not read: a thread drains it so the board never blocks on it.
    if (f)
        std::thread([f] {
            // The thread owns f from here on and touches nothing of the object, so it may outlive
            // it. It ends when the last holder of the pipe's write end is gone.
            char buf[256];
            while (fgets(buf, sizeof buf, f)) {
            }
            fclose(f);
        }).detach();
}

BoardProcess::~BoardProcess() {
    kill();
}

// Ends the board with no chance to tidy up. The wait reaps it, and pid_ = -1 makes a second call
// do nothing, so a number the system has since given to another process is never signalled.
void BoardProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// Asks the board to finish and gives its exit status. It polls 1000 times at 10 ms, about ten
// seconds, and then kills it and returns -1, as it does for a board that is not running or died of
// a signal.
int BoardProcess::stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        // With WNOHANG the call returns 0 while the board is still running, so only its own pid
        // means that it has ended.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill();
    return -1;
}

std::unique_ptr<httplib::Client> BoardProcess::client() const {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port_);
    // Long enough for a slow replay to be answered, yet a board that hangs fails the test instead
    // of stopping it.
    c->set_read_timeout(30, 0);
    c->set_connection_timeout(5, 0);
    return c;
}

namespace {

const char* const kPgBin = "/usr/lib/postgresql/15/bin";

// One private server in a temporary folder. Any step that fails leaves running_ false and its
// reason in why_, which database() hands on, so the constructor never has to throw.
class PgServer {
  public:
    PgServer() {
        if (!fs::exists(fs::path(kPgBin) / "initdb") || !fs::exists(fs::path(kPgBin) / "pg_ctl")) {
            why_ = std::string("PostgreSQL's binaries are not in ") + kPgBin +
                   " (scripts/setup.sh test installs them; HOOPSTREAK_SKIP_POSTGRES=1 skips these tests)";
            return;
        }
        dir_ = std::make_unique<testing_support::TempDir>("board-pg");
        // PostgreSQL refuses to run as root: as root (CI), the server runs as nobody.
        if (geteuid() == 0) {
            // Put in front of each command that must run as the server's user. It stays empty when
            // the tests do not run as root.
            as_ = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
            chmod(dir_->path().c_str(), 0755);
            if (chown(dir_->path().c_str(), 65534, 65534) != 0) {
                why_ = "cannot give the PostgreSQL folder to nobody";
                return;
            }
        }
        data_ = (dir_->path() / "data").string();
        // Kept beside the data folder, not in it, because initdb wants that folder empty.
        const std::string log = (dir_->path() / "setup.log").string();
        // Trust means no password, so the connection strings below carry none. -N skips the flush
        // to disk, which a throwaway folder does not need.
        if (asServer({std::string(kPgBin) + "/initdb", "-D", data_, "-U", "postgres", "--auth=trust", "-N"},
                     log) != 0) {
            why_ = "initdb failed: " + readFile(log);
            return;
        }
        // A socket in the folder and no TCP at all; fsync off, since these tests stop the board, never the
        // machine.
        port_ = 20000 + static_cast<int>(getpid() % 20000);
        if (!start()) return;
        // Started once and enough for later restarts too, since it finds the server by its data
        // folder and not by a process id.
        watchdog();
    }
    ~PgServer() { stop(); }
    // Also used to bring the server back after stop(). Port and folder are the same as before, so
    // connection strings already given out work again.
    bool start() {
        const std::string log = (dir_->path() / "setup.log").string();
        const std::string serverLog = (dir_->path() / "data" / "server.log").string();
        const std::string options = "-k " + dir_->str() + " -c listen_addresses= -p " +
                                    std::to_string(port_) + " -c max_connections=200 -F";
        // -w returns only once the server accepts connections or 60 seconds have passed, so a
        // caller may connect straight away.
        if (asServer({std::string(kPgBin) + "/pg_ctl", "-D", data_, "-o", options, "-l", serverLog, "-w",
                      "-t", "60", "start"},
                     log) != 0) {
            why_ = "pg_ctl start failed: " + readFile(log) + readFile(serverLog);
            return false;
        }
        running_ = true;
        return true;
    }
    bool stop() {
        // A server that never started or is already stopped is left alone, so the destructor may
        // follow an explicit stop. The fast mode cuts off connected clients instead of waiting for
        // them, which a board still running would otherwise hold up.
        if (!running_) return false;
        running_ = false;
        return asServer({std::string(kPgBin) + "/pg_ctl", "-D", data_, "-m", "fast", "-w", "stop"}) == 0;
    }
    // A test process that dies without stopping its server (a crash, a time-out) must not leave it
    // running: a shell in a session of its own waits for this process to go, then stops it.
    void watchdog() {
        // After the script, sh takes the next argument as $0, here the pid to watch, and the rest
        // as "$@", here the stop command with its user prefix. kill -0 sends nothing and only
        // tells whether the process exists, once a second.
        std::vector<std::string> args = {"sh", "-c",
                                         "while kill -0 \"$0\" 2>/dev/null; do sleep 1; done; exec \"$@\"",
                                         std::to_string(getpid())};
        args.insert(args.end(), as_.begin(), as_.end());
        args.insert(args.end(), {std::string(kPgBin) + "/pg_ctl", "-D", data_, "-m", "immediate", "stop"});
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        // In a session of its own it is not hit by a signal meant for the test's terminal or
        // process group.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Otherwise it would hold the test's output open, and whoever reads that to its end would
        // wait for the watchdog as well.
        for (int fd : {0, 1, 2})
            posix_spawn_file_actions_addopen(&fa, fd, "/dev/null", O_RDWR, 0);
        pid_t pid = -1;
        posix_spawnp(&pid, "sh", &fa, &attr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        posix_spawnattr_destroy(&attr);
    }
    int asServer(const std::vector<std::string>& args, const std::string& log = "/dev/null") {
        std::vector<std::string> all = as_;
        all.insert(all.end(), args.begin(), args.end());
        return run(all, log);
    }
    // Each call makes a fresh database, board1, board2 and so on, so tests on the shared server do
    // not see each other's runs. They are not dropped one by one but go with the folder.
    std::optional<std::string> database(std::string& why) {
        if (!running_) {
            why = why_;
            return std::nullopt;
        }
        const std::string name = "board" + std::to_string(++made_);
        const std::string base = "postgresql://postgres@/";
        const std::string at = "?host=" + dir_->str() + "&port=" + std::to_string(port_);
        if (run({std::string(kPgBin) + "/psql", "-q", base + "postgres" + at, "-c",
                 "CREATE DATABASE " + name}) != 0) {
            why = "cannot make a database";
            return std::nullopt;
        }
        return base + name + at;
    }

  private:
    // Destroyed after the destructor's body has run, so the server is stopped before its folder
    // goes.
    std::unique_ptr<testing_support::TempDir> dir_;
    std::string why_;
    int port_ = 0;
    bool running_ = false;
    int made_ = 0;
    std::vector<std::string> as_;  // what runs a command as the server's user
    std::string data_;
};

PgServer& pg() {
    // Built on first use, so a run of the SQLite tests alone starts no server, and stopped when
    // the process exits normally.
    static PgServer server;
    return server;
}

}  // namespace

std::optional<std::string> Postgres::database(std::string& why) {
    return pg().database(why);
}
bool Postgres::stop() {
    return pg().stop();
}
bool Postgres::start() {
    return pg().start();
}

bool Postgres::skipped() {
    const char* v = std::getenv("HOOPSTREAK_SKIP_POSTGRES");
    // Only the exact value 1 skips; unset, empty or any other text does not.
    return v && std::string(v) == "1";
}

std::string backendName(const testing::TestParamInfo<Backend>& info) {
    return info.param.name;
}

std::optional<std::string> databaseFor(const Backend& backend, const testing_support::TempDir& dir,
                                       std::string& why) {
    // Only names the file; nothing is created here. Two calls with the same folder give the same
    // database, while PostgreSQL gives a new one each time.
    if (backend.name == "sqlite") return (dir.path() / "board.sqlite").string();
    // Asked before pg() is touched, so skipping does not start a server.
    if (Postgres::skipped()) {
        why = "HOOPSTREAK_SKIP_POSTGRES=1";
        return std::nullopt;
    }
    return Postgres::database(why);
}

}  // namespace board_testing

namespace board_testing {

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Gives all values as text, with NULL and the empty string alike as "". It opens a connection of
// its own for each call, so it sees what is committed and nothing a board still holds open.
Rows query(const std::string& db, const std::string& sql) {
    Rows rows;
    if (db.rfind("postgresql://", 0) == 0) {
        pqxx::connection c(db);
        pqxx::read_transaction t(c);
        for (const pqxx::row& r : t.exec(sql)) {
            std::vector<std::string> row;
            for (const pqxx::field& f : r)
                row.push_back(f.is_null() ? "" : f.c_str());
            rows.push_back(row);
        }
        return rows;
    }
    sqlite3* s = nullptr;
    // Read-only also means that a missing file is a failure and not a new empty database.
    if (sqlite3_open_v2(db.c_str(), &s, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << db;
        // SQLite usually makes a handle even when opening fails, and that handle has to be closed
        // as well.
        sqlite3_close(s);
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(s, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(s);
    } else {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                // SQLite's text pointer is good only until the next step, so the value is copied
                // at once.
                row.push_back(p ? p : "");
            }
            rows.push_back(row);
        }
    }
    // The statement goes first, because sqlite3_close refuses while one is open. After a failed
    // prepare st is null, which finalize ignores.
    sqlite3_finalize(st);
    sqlite3_close(s);
    return rows;
}

bool isPostgres(const std::string& db) {
    return db.rfind("postgresql://", 0) == 0;
}

}  // namespace

std::map<std::string, StoredRun> storedRuns(const std::string& db) {
    std::map<std::string, StoredRun> runs;
    // Raw bytes read as a C string would end at the first zero byte, so SQLite is asked for hex
    // digits, made lower case.
    const std::string hash = isPostgres(db) ? "hash" : "lower(hex(hash))";
    for (const auto& r : query(db, "SELECT " + hash + ", install, count FROM runs")) {
        // Checked before the assignment, which would quietly replace the earlier run.
        EXPECT_EQ(runs.count(r[0]), 0u) << "run " << r[0] << " is stored twice";
        runs[r[0]] = {r[1], std::atoi(r[2].c_str())};
    }
    return runs;
}

// Returns an empty text when the stored totals agree with the runs. It rebuilds both tables from
// the runs and compares them whole, so missing, extra and wrong rows all show.
std::string recountDifference(const std::string& db) {
    // (window, period, install) -> best, from the runs alone.
    std::map<std::tuple<int, int64_t, std::string>, int> bests;
    for (const auto& r : query(db, "SELECT install, count, day, week FROM runs")) {
        const int count = std::atoi(r[1].c_str());
        // One run counts in three windows: 0 for all time with period 0, 1 for its day and 2 for
        // its week. A run of 5 on day 100 in week 14 goes under (0, 0), (1, 100) and (2, 14) for
        // its install.
        for (const auto& key : {std::tuple<int, int64_t, std::string>{0, 0, r[0]},
                                std::tuple<int, int64_t, std::string>{1, std::atoll(r[2].c_str()), r[0]},
                                std::tuple<int, int64_t, std::string>{2, std::atoll(r[3].c_str()), r[0]}}) {
            auto [it, made] = bests.try_emplace(key, count);
            // Keeps the highest: a later run of 3 leaves a best of 5 alone, and one of 8 replaces
            // it.
            if (!made && count > it->second) it->second = count;
        }
    }
    // How many installs have each best within a window and period. Bests of 12, 8 and 8 give one
    // at 12 and two at 8.
    std::map<std::tuple<int, int64_t, int>, int64_t> histogram;
    for (const auto& [key, best] : bests)
        ++histogram[{std::get<0>(key), std::get<1>(key), best}];

    std::map<std::tuple<int, int64_t, std::string>, int> storedBests;
    for (const auto& r : query(db, "SELECT win, period, install, best FROM bests"))
        storedBests[{std::atoi(r[0].c_str()), std::atoll(r[1].c_str()), r[2]}] = std::atoi(r[3].c_str());
    std::map<std::tuple<int, int64_t, int>, int64_t> storedCounts;
    // Rows at zero are left out, because the recount never makes one. They can remain when the
    // last install at a score moves on to a better one.
    for (const auto& r : query(db, "SELECT win, period, score, n FROM score_counts WHERE n <> 0"))
        storedCounts[{std::atoi(r[0].c_str()), std::atoll(r[1].c_str()), std::atoi(r[2].c_str())}] =
            std::atoll(r[3].c_str());
    // The sizes only help to read a failure; they may be equal while the contents differ.
    std::string diff;
    if (storedBests != bests)
        diff += "bests: " + std::to_string(storedBests.size()) + " stored, " + std::to_string(bests.size()) +
                " recounted, not the same; ";
    if (storedCounts != histogram)
        diff += "score counts: " + std::to_string(storedCounts.size()) + " stored, " +
                std::to_string(histogram.size()) + " recounted, not the same";
    return diff;
}

}  // namespace board_testing
