#include "engine/settings_store.h"

#include <fcntl.h>
#include <locale.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/file_utils.h"
#include "engine/float_text.h"
#include "engine/log.h"
#include "engine/run_record.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMemory = ":memory:";

// The C locale, so that a comma-decimal locale set by someone else changes nothing.
locale_t cLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// The leading number of the text as C's strtod reads it; false when there is none.
bool leadingDouble(const std::string& text, double& out) {
    char* end = nullptr;
    out = cLocale() ? strtod_l(text.c_str(), &end, cLocale()) : std::strtod(text.c_str(), &end);
    return end != text.c_str();
}

}  // namespace

int32_t settingsTextToInteger(const std::string& text) {
    if (text == "true") return 1;
    if (text == "false") return 0;
    double d = 0;
    if (!leadingDouble(text, d) || std::isnan(d)) return 0;
    if (d >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (d <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

float settingsTextToFloat(const std::string& text) {
    if (text == "true") return 1.0f;
    if (text == "false") return 0.0f;
    char* end = nullptr;
    // Parsed as a float directly: going through double could round twice.
    float f = cLocale() ? strtof_l(text.c_str(), &end, cLocale()) : std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return 0.0f;
    return f;
}

bool settingsTextToBool(const std::string& text) {
    if (text == "true") return true;
    if (text == "false") return false;
    double d = 0;
    return leadingDouble(text, d) && !std::isnan(d) && d != 0.0;
}

std::string settingsFloatToText(float value) {
#ifdef __EMSCRIPTEN__
    return shortestFloatText(value);  // its libc++ has no floating-point to_chars; same text
#else
    // Shortest text that reads back as the same float, whatever the C locale says.
    char buf[32];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "0";
    return std::string(buf, ptr);
#endif
}

using Values = std::map<std::string, std::string, std::less<>>;
using Changes = std::map<std::string, std::optional<std::string>, std::less<>>;  // no value: deleted

// The SQLite file and a copy of every value it is to hold. Opened and closed on the game's thread; while
// the store runs, only the writer touches it.
class SettingsStore::Db {
  public:
    ~Db() { close(); }

    const Values& values() const { return values_; }
    bool lockedOut() const { return lockedOut_; }
    // Sets made on the game's thread since the last batch, to be committed with the next commit.
    void apply(Changes&& changes) {
        for (auto& [key, value] : changes) {
            if (value)
                values_[key] = *value;
            else if (auto it = values_.find(key); it != values_.end())
                values_.erase(it);
            dirty_[key] = std::move(value);
        }
    }
    // Log lines of a writer thread wait for the game's thread to print them: the log is not shared.
    void deferLogs(bool defer) { defer_ = defer; }
    std::vector<std::string> takeNotes() { return std::exchange(notes_, {}); }

    bool isOpen() const { return open_; }
    const std::string& path() const { return path_; }
    bool inMemory() const { return db_ == nullptr; }
    bool saving() const { return reason_.empty(); }
    const std::string& reason() const { return reason_; }

    bool open(const std::string& path) {
        close();
        open_ = true;
        path_ = path;
        commits = 0;
        if (path == kMemory) return true;
        if (!lock()) {
            // Its values may change under us at any time, so this copy never writes them back.
            lockedOut_ = true;
            std::string why;
            if (!loadReadOnly(why))
                log("settings: cannot read \"%s\" (%s); starting from nothing", path_.c_str(), why.c_str());
            notSaving("another copy of the game is open on this data directory", "");
            return false;
        }
        std::string why;
        if (attach(why)) {
            loadAll();
            return true;
        }
        if (exists(path_)) {
            std::string readWhy;
            if (!loadReadOnly(readWhy)) {
                // What is in it must not be overwritten with what this launch makes from nothing.
                lockedOut_ = true;
                log("settings: cannot read \"%s\" (%s); starting from nothing and not writing it",
                    path_.c_str(), readWhy.c_str());
            }
        }
        notSaving(reasonFor(why), why);
        return false;
    }

    void close() {
        if (open_) commit();
        closeDb();
        unlock();
        values_.clear();
        dirty_.clear();
        open_ = false;
        path_.clear();
        reason_.clear();
        lockedOut_ = haveLoaded_ = fullWrite_ = false;
    }

    bool commit() {
        if (path_ == kMemory || path_.empty()) {
            dirty_.clear();
            return true;
        }
        if (dirty_.empty() && !fullWrite_ && saving()) return true;
        if (lockedOut_) return false;
        std::string why;
        if (db_ && !stillOurs()) {
            log("settings: \"%s\" is gone (deleted, or its folder moved); making it again with every value "
                "of this session",
                path_.c_str());
            closeDb();
            haveLoaded_ = false;  // a new file may get the old one's inode number: write everything
            std::error_code ec;
            fs::create_directories(fs::path(path_).parent_path(), ec);
            unlock();
            if (!lock()) {
                lockedOut_ = true;
                notSaving("another copy of the game is open on this data directory", "");
                return false;
            }
        }
        if (!db_ && !attach(why)) {
            notSaving(reasonFor(why), why);
            return false;
        }
        if (dirty_.empty() && !fullWrite_) {
            saved();
            return true;
        }
        int rc = write();
        if (rc != SQLITE_OK) {
            why = sqlite3_errmsg(db_);
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            notSaving(reasonFor(rc, why), why);
            return false;
        }
        dirty_.clear();
        fullWrite_ = false;
        ++commits;
        saved();
        return true;
    }

    // Runs on the game's thread beside the writer: it reads nothing of the writer's.
    static bool keepCopy(const std::string& path_, const Values& values_, const std::string& label) {
        if (values_.empty() || path_ == kMemory || path_.empty()) return true;
        const std::string target = freeName(path_ + "." + label + "-" + timeStamp());
        sqlite3* copy = nullptr;
        int rc = sqlite3_open_v2(target.c_str(), &copy,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_stmt* insert = nullptr;
        if (rc == SQLITE_OK)
            rc =
                sqlite3_exec(copy,
                             "PRAGMA synchronous=FULL; BEGIN; CREATE TABLE settings(key TEXT PRIMARY KEY NOT "
                             "NULL, value TEXT NOT NULL)",
                             nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(copy, "INSERT INTO settings VALUES(?1, ?2)", -1, &insert, nullptr);
        for (auto it = values_.begin(); rc == SQLITE_OK && it != values_.end(); ++it) {
            bindKey(insert, it->first);
            sqlite3_bind_text(insert, 2, it->second.data(), static_cast<int>(it->second.size()),
                              SQLITE_STATIC);
            rc = step(insert);
        }
        sqlite3_finalize(insert);
        if (rc == SQLITE_OK) rc = sqlite3_exec(copy, "COMMIT", nullptr, nullptr, nullptr);
        const std::string why = copy ? sqlite3_errmsg(copy) : sqlite3_errstr(rc);
        sqlite3_close_v2(copy);
        if (rc != SQLITE_OK) {
            std::error_code ec;
            for (const char* suffix : {"", "-journal"})
                fs::remove(target + suffix, ec);
            engine::log("settings: cannot keep a copy of \"%s\" at \"%s\" (%s)", path_.c_str(),
                        target.c_str(), why.c_str());
            return false;
        }
        engine::log("settings: kept a copy of \"%s\" at \"%s\"", path_.c_str(), target.c_str());
        return true;
    }

    uint64_t commits = 0;  // transactions committed with something in them

  private:
    enum class Outcome { Ok, Unreadable, Unusable };

    void log(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        char buf[1024];
        std::vsnprintf(buf, sizeof buf, format, args);
        va_end(args);
        if (defer_)
            notes_.emplace_back(buf);
        else
            engine::log("%s", buf);
    }

    static bool isDamage(int rc) {
        rc &= 0xff;
        return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
    }

    static bool exists(const std::string& path) {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0;
    }

    // Words for the player; the log line has SQLite's own. A full disk shows to SQLite as an I/O error
    // where the write-ahead log's index cannot grow.
    std::string reasonFor(int rc, const std::string& why) const {
        if ((rc & 0xff) == SQLITE_IOERR && diskIsFull()) return "the disk is full";
        switch (rc & 0xff) {
            case SQLITE_FULL:
                return "the disk is full";
            case SQLITE_READONLY:
            case SQLITE_PERM:
            case SQLITE_CANTOPEN:
                return "the data folder cannot be written";
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                return "another program holds the save file";
            default:
                return "the save file cannot be written (" + why + ")";
        }
    }
    std::string reasonFor(const std::string& why) const { return reasonFor(lastRc_, why); }

    bool diskIsFull() const {
        struct statvfs fs {};
        const std::string dir = fs::path(path_).parent_path().string();
        return statvfs(dir.empty() ? "." : dir.c_str(), &fs) == 0 && fs.f_bavail == 0;
    }

    void notSaving(const std::string& reason, const std::string& why) {
        if (reason == reason_) return;
        const bool first = reason_.empty();
        reason_ = reason;
        if (why.empty())
            log("settings: progress is not being saved: %s (\"%s\")", reason.c_str(), path_.c_str());
        else
            log("settings: progress is not being saved: %s (\"%s\": %s)%s", reason.c_str(), path_.c_str(),
                why.c_str(), first ? "; trying again" : "");
    }

    void saved() {
        if (reason_.empty()) return;
        reason_.clear();
        log("settings: saving works again (\"%s\")", path_.c_str());
    }

    // The advisory lock beside the file; false when another process holds it. A lock file that cannot be
    // made (a read-only folder) means no lock, and nothing this process could write anyway.
    bool lock() {
        const std::string file = path_ + ".lock";
        lockFd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lockFd_ < 0) lockFd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (lockFd_ < 0) return true;
        if (flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return true;
        const bool held = errno == EWOULDBLOCK;
        unlock();
        return !held;
    }

    void unlock() {
        if (lockFd_ >= 0) ::close(lockFd_);
        lockFd_ = -1;
    }

    // The file at the path is the one open (a stat per commit).
    bool stillOurs() const {
        struct stat st {};
        return stat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
    }

    // Opens the path for writing: moves aside whatever is there that is not a settings database, and
    // clears away what a failed creation leaves. A file other than the one whose values are held gets
    // every value at the next commit.
    bool attach(std::string& why) {
        lastRc_ = SQLITE_OK;
        struct stat st {};
        if (lstat(path_.c_str(), &st) == 0) {
            struct stat target {};
            const bool regular = stat(path_.c_str(), &target) == 0 && S_ISREG(target.st_mode);
            if (!regular && !replaceBroken("it is not a regular file", why)) return false;
        }
        const bool existed = exists(path_);
        Outcome outcome = tryOpen(why);
        if (outcome == Outcome::Unreadable) {
            if (!replaceBroken(why, why)) return false;
            outcome = tryOpen(why);
        }
        if (outcome != Outcome::Ok) {
            if (!existed) removeLeftovers();
            return false;
        }
        struct stat now {};
        if (stat(path_.c_str(), &now) == 0) {
            dev_ = now.st_dev;
            ino_ = now.st_ino;
        }
        if (!haveLoaded_ || dev_ != loadedDev_ || ino_ != loadedIno_) fullWrite_ = true;
        return true;
    }

    bool replaceBroken(const std::string& what, std::string& why) {
        std::string aside = moveAside(path_);
        if (aside.empty()) {
            log("settings: \"%s\" is not a readable settings database (%s) and cannot be moved aside; left "
                "it "
                "as it is",
                path_.c_str(), what.c_str());
            why = "it cannot be moved aside";
            lastRc_ = SQLITE_CANTOPEN;
            return false;
        }
        log("settings: \"%s\" is not a readable settings database (%s); moved it to \"%s\" and started a "
            "fresh store",
            path_.c_str(), what.c_str(), aside.c_str());
        return true;
    }

    void removeLeftovers() {
        std::error_code ec;
        bool removed = false;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            removed |= fs::remove(path_ + suffix, ec);
        if (removed) log("settings: removed what the failed creation of \"%s\" left", path_.c_str());
    }

    Outcome tryOpen(std::string& why) {
        why.clear();
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) return giveUp(rc, why);
        // A file we may move aside must keep its bytes: no checkpoint into it when we close it.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(db_, 500);
        if (sqlite3_db_readonly(db_, "main") == 1) {
            why = "the file is read-only";
            lastRc_ = SQLITE_READONLY;
            closeDb();
            return Outcome::Unusable;
        }
        // SQLite opens anything; a garbage file or a damaged page shows only when read.
        std::string check;
        rc = queryText("PRAGMA quick_check", check);
        if (rc != SQLITE_OK) return giveUp(rc, why);
        if (check != "ok") {
            why = "integrity check: " + check;
            closeDb();
            return Outcome::Unreadable;
        }
        rc = checkSchema(why);
        if (rc != SQLITE_OK) return giveUp(rc, why);
        if (!why.empty()) {
            closeDb();
            return Outcome::Unreadable;
        }
        // FULL: a commit reaches the disk before it returns, so a flush survives a power cut.
        std::string mode;
        rc = queryText("PRAGMA journal_mode=WAL", mode);
        if (rc != SQLITE_OK) return giveUp(rc, why);
        if (mode != "wal")
            log("settings: \"%s\" cannot use a write-ahead log; using %s", path_.c_str(), mode.c_str());
        // Reads come from memory and the lock file keeps other copies out, so SQLite's own locking stays
        // normal: a second copy can still read the file.
        rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(
                db_,
                "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)",
                nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = prepare(
                "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
                "excluded.value",
                &upsert_);
        if (rc == SQLITE_OK) rc = prepare("DELETE FROM settings WHERE key = ?1", &erase_);
        if (rc == SQLITE_OK) rc = prepare("BEGIN", &begin_);
        if (rc == SQLITE_OK) rc = prepare("COMMIT", &commit_);
        if (rc != SQLITE_OK) return giveUp(rc, why);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return Outcome::Ok;
    }

    // Every row of the open file into memory; the file's identity is what the values come from.
    void loadAll() {
        readRows(db_);
        haveLoaded_ = true;
        loadedDev_ = dev_;
        loadedIno_ = ino_;
        fullWrite_ = false;
    }

    void readRows(sqlite3* db) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &s, nullptr) != SQLITE_OK) return;
        while (sqlite3_step(s) == SQLITE_ROW) {
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
            const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            values_[std::move(key)].assign(v ? v : "", static_cast<size_t>(sqlite3_column_bytes(s, 1)));
        }
        sqlite3_finalize(s);
    }

    // The values of a file this process may not write (a read-only folder, a full disk, another copy).
    bool loadReadOnly(std::string& why) {
        struct stat st {};
        // Nothing there, or no file: nothing to show, and nothing to keep from being overwritten.
        if (stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
        sqlite3* db = nullptr;
        int rc = readRowsFrom(path_.c_str(), 0, false, &db);
        if (rc != SQLITE_OK) {
            // The shared index of a write-ahead log cannot be made or grown (a full disk, or what a failed
            // open left of it): read with the index in this process's memory, the log included. This copy
            // holds the lock file, so no other copy shares the file meanwhile.
            sqlite3_close_v2(db);
            db = nullptr;
            rc = readRowsFrom(path_.c_str(), 0, true, &db);
        }
        if (rc != SQLITE_OK) {
            // A folder where not even the log can be opened: immutable reads the main file alone.
            sqlite3_close_v2(db);
            db = nullptr;
            rc = readRowsFrom(("file:" + uriPath(path_) + "?immutable=1").c_str(), SQLITE_OPEN_URI, false,
                              &db);
            struct stat wal {};
            if (rc == SQLITE_OK && stat((path_ + "-wal").c_str(), &wal) == 0 && wal.st_size > 0) {
                // Its last commits are in the log, unread: writing over them later could lose them.
                lockedOut_ = true;
                log("settings: \"%s\" has a log that cannot be read here; showing the values before it",
                    path_.c_str());
            }
        }
        if (rc == SQLITE_OK) {
            readRows(db);
        }
        if (rc != SQLITE_OK) why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        if (rc != SQLITE_OK) {
            values_.clear();
            return false;
        }
        haveLoaded_ = true;
        loadedDev_ = st.st_dev;
        loadedIno_ = st.st_ino;
        return true;
    }

    // Opens a file read-only and checks that its rows can all be read.
    static int readRowsFrom(const char* name, int flags, bool exclusive, sqlite3** db) {
        int rc = sqlite3_open_v2(name, db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | flags, nullptr);
        if (rc != SQLITE_OK) return rc;
        sqlite3_busy_timeout(*db, 500);
        if (exclusive &&
            (rc = sqlite3_exec(*db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr)) != SQLITE_OK)
            return rc;
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(*db, "SELECT key, value FROM settings", -1, &s, nullptr);
        if (rc != SQLITE_OK) return rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        }
        sqlite3_finalize(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    static std::string uriPath(const std::string& path) {
        std::string out;
        for (unsigned char c : path) {
            if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
                out += static_cast<char>(c);
            } else {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
            }
        }
        return out;
    }

    // The pending sets in one transaction (every value for a file that does not hold them yet).
    int write() {
        int rc = step(begin_);
        if (rc != SQLITE_OK) return rc;
        if (fullWrite_) {
            for (const auto& [key, value] : values_)
                if ((rc = upsert(key, value)) != SQLITE_OK) return rc;
            for (const auto& [key, value] : dirty_)
                if (!value && (rc = remove(key)) != SQLITE_OK) return rc;
        } else {
            for (const auto& [key, value] : dirty_)
                if ((rc = value ? upsert(key, *value) : remove(key)) != SQLITE_OK) return rc;
        }
        return step(commit_);
    }

    int upsert(const std::string& key, const std::string& value) {
        bindKey(upsert_, key);
        sqlite3_bind_text(upsert_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        return step(upsert_);
    }

    int remove(const std::string& key) {
        bindKey(erase_, key);
        return step(erase_);
    }

    static int step(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
    }

    // An empty database is ours to fill; one with tables must hold our table, with at least our columns.
    // Sets `why` when it is someone else's.
    int checkSchema(std::string& why) {
        std::string tables;
        int rc = queryText("SELECT count(*) FROM sqlite_master", tables);
        if (rc != SQLITE_OK || tables == "0") return rc;
        sqlite3_stmt* info = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA table_info(settings)", -1, &info, nullptr);
        if (rc != SQLITE_OK) return rc;
        bool key = false, value = false;
        int columns = 0;
        while ((rc = sqlite3_step(info)) == SQLITE_ROW) {
            ++columns;
            std::string name = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
            int pk = sqlite3_column_int(info, 5);
            if (name == "key" && pk == 1) key = true;
            if (name == "value" && pk == 0) value = true;
        }
        sqlite3_finalize(info);
        if (rc != SQLITE_DONE) return rc;
        // A newer build may add columns (and tables): its rows are still ours to read and write.
        if (!(key && value && columns >= 2)) why = "it holds other tables than the settings";
        return SQLITE_OK;
    }

    // Runs a statement and keeps the first column of its first row.
    int queryText(const char* sql, std::string& out) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            out = text ? text : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            out.clear();
            rc = SQLITE_OK;
        }
        sqlite3_finalize(s);
        return rc;
    }

    int prepare(const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
    }

    Outcome giveUp(int rc, std::string& why) {
        why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        lastRc_ = db_ ? sqlite3_extended_errcode(db_) : rc;
        closeDb();
        return isDamage(rc) ? Outcome::Unreadable : Outcome::Unusable;
    }

    void closeDb() {
        for (sqlite3_stmt** s : {&upsert_, &erase_, &begin_, &commit_}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    // Renames the file and its companions to "<path>.broken-<time>"; the new name, or "" when the main
    // file could not be renamed.
    static std::string timeStamp() {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        return stamp;
    }

    // `base`, or `base` with "-N" added where something is there already.
    static std::string freeName(const std::string& base) {
        std::string target = base;
        for (int n = 1; exists(target) || exists(target + "-wal"); ++n)
            target = base + "-" + std::to_string(n);
        return target;
    }

    static std::string moveAside(const std::string& path) {
        const std::string target = freeName(path + ".broken-" + timeStamp());
        std::error_code ec;
        fs::rename(path, target, ec);
        if (ec) return "";
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            if (exists(path + suffix)) fs::rename(path + suffix, target + suffix, ec);
        }
        return target;
    }

    static void bindKey(sqlite3_stmt* s, std::string_view key) {
        // The statement is reset before `key` goes away, so SQLite need not copy it.
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }

    // Everything the file is to hold, and what changed since the last commit.
    Values values_;
    Changes dirty_;
    bool defer_ = false;
    std::vector<std::string> notes_;
    bool open_ = false;
    std::string path_;
    std::string reason_;      // why not saving; "" while saving
    bool lockedOut_ = false;  // never writes: another copy, or a file it could not read
    bool haveLoaded_ = false;
    bool fullWrite_ = false;  // the open file lacks values held here
    dev_t dev_ = 0, loadedDev_ = 0;
    ino_t ino_ = 0, loadedIno_ = 0;
    int lastRc_ = SQLITE_OK;
    int lockFd_ = -1;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
};

// What the game's thread holds: every value, the sets since the last flush, and what it last heard of the
// writer. Flushes go to the writer as batches, committed in order, one transaction or more at a time, so
// a slow disk never holds a frame; a flush() that must know the outcome waits for its batch.
class SettingsStore::Front {
  public:
    ~Front() { close(); }

    bool isOpen() const { return open_; }
    const std::string& path() const { return path_; }
    bool inMemory() const { return inMemory_; }
    const std::string& reason() const { return reason_; }
    uint64_t commits() {
        hear();
        return commits_;
    }

    bool open(const std::string& path) {
        close();
        const bool ok = db_.open(path);
        open_ = true;
        path_ = path;
        inMemory_ = db_.inMemory();
        values_ = db_.values();
        batch_.clear();
        reason_ = db_.reason();
        commits_ = db_.commits;
        lockedOut_ = db_.lockedOut();
        // A store in memory by choice has nothing to wait on: its commits need no thread.
        if (path != kMemory) start();
        return ok;
    }

    void close() {
        if (!open_) return;
        submit(std::exchange(batch_, {}));
        stop();
        db_.close();
        values_.clear();
        open_ = false;
        path_.clear();
        reason_.clear();
        commits_ = 0;
        inMemory_ = true;
        lockedOut_ = false;
    }

    const Values& allValues() const { return values_; }

    bool get(std::string_view key, std::string& out) const {
        auto it = values_.find(key);
        if (it == values_.end()) return false;
        out = it->second;
        return true;
    }
    void set(const std::string& key, const std::string& value) {
        values_[key] = value;
        batch_[key] = value;
    }
    void erase(const std::string& key) {
        if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
        batch_[key] = std::nullopt;
    }

    // Hands the sets to the writer and returns at once.
    void flushLater() {
        if (batch_.empty()) return;
        submit(std::exchange(batch_, {}));
    }

    // Hands the sets to the writer (or asks it to try again when it cannot save) and waits for them.
    bool flush() {
        hear();
        if (batch_.empty() && reason_.empty() && done_ == queued_) return true;
        const uint64_t seq = submit(std::exchange(batch_, {}));
        wait(seq, std::chrono::hours(24));
        return reason_.empty();
    }

    void waitForWrites() { wait(queued_, std::chrono::hours(24)); }

    bool writesInFlight() {
        hear();
        return done_ != queued_;
    }

    // Once a frame: what the writer did; a retry when due; and a short wait for writes in flight, so a
    // disk that keeps up has the frame's writes on it before the next frame begins.
    void frameTick() {
        if (!open_) return;
        hear();
        // A clock that stepped back makes the last try look to come later: that is due as well.
        const auto since = std::chrono::steady_clock::now() - lastSubmit_;
        if (!reason_.empty() && !lockedOut_ && done_ == queued_ &&
            (since >= retryInterval || since < std::chrono::steady_clock::duration::zero()))
            submit({});
        if (done_ != queued_) wait(queued_, frameWait);
    }

    bool keepCopy(const std::string& label) const { return Db::keepCopy(path_, values_, label); }

    std::chrono::duration<double> retryInterval{kRetrySeconds};
    std::chrono::duration<double> frameWait{kFrameWaitSeconds};

  private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake, finished;
        std::vector<Changes> queue;
        uint64_t done = 0;  // batches committed or tried
        bool stop = false;
        std::string reason;
        uint64_t commits = 0;
        bool inMemory = true;
        std::vector<std::string> notes;
    };

    uint64_t submit(Changes&& batch) {
        lastSubmit_ = std::chrono::steady_clock::now();
        const uint64_t seq = ++queued_;
        if (!thread_.joinable()) {
            // No writer thread (the page has none): the commit happens here and now.
            db_.apply(std::move(batch));
            db_.commit();
            std::lock_guard<std::mutex> lock(shared_.mutex);
            publish(seq);
        } else {
            std::lock_guard<std::mutex> lock(shared_.mutex);
            shared_.queue.push_back(std::move(batch));
            shared_.wake.notify_one();
        }
        return seq;
    }

    // With the shared lock held: what the file side did, for hear().
    void publish(uint64_t seq) {
        shared_.done = seq;
        if (shared_.reason != db_.reason()) shared_.reason = db_.reason();
        shared_.commits = db_.commits;
        shared_.inMemory = db_.inMemory();  // a retry may have made the file since
        for (std::string& line : db_.takeNotes())
            shared_.notes.push_back(std::move(line));
        heard_.store(false, std::memory_order_release);
        shared_.finished.notify_all();
    }

    // Takes in what the writer published since the last look; nothing to lock when it published nothing.
    void hear() {
        if (heard_.exchange(true, std::memory_order_acquire)) return;
        std::vector<std::string> notes;
        {
            std::lock_guard<std::mutex> lock(shared_.mutex);
            done_ = shared_.done;
            if (reason_ != shared_.reason) reason_ = shared_.reason;
            commits_ = shared_.commits;
            inMemory_ = shared_.inMemory;
            notes.swap(shared_.notes);
        }
        for (const std::string& line : notes)
            engine::log("%s", line.c_str());
    }

    template <class Duration>
    void wait(uint64_t seq, Duration limit) {
        {
            std::unique_lock<std::mutex> lock(shared_.mutex);
            shared_.finished.wait_for(lock, limit, [&] { return shared_.done >= seq; });
        }
        heard_.store(false, std::memory_order_relaxed);
        hear();
    }

    void start() {
#ifndef __EMSCRIPTEN__
        shared_.stop = false;
        db_.deferLogs(true);
        thread_ = std::thread([this] { run(); });
#endif
    }

    // Commits every batch handed over so far, then ends the thread.
    void stop() {
        if (thread_.joinable()) {
            {
                std::lock_guard<std::mutex> lock(shared_.mutex);
                shared_.stop = true;
                shared_.wake.notify_one();
            }
            thread_.join();
            db_.deferLogs(false);
        }
        heard_.store(false, std::memory_order_relaxed);
        hear();
    }

    void run() {
        std::unique_lock<std::mutex> lock(shared_.mutex);
        for (;;) {
            shared_.wake.wait(lock, [&] { return shared_.stop || !shared_.queue.empty(); });
            if (shared_.queue.empty()) return;
            std::vector<Changes> batches = std::move(shared_.queue);
            shared_.queue.clear();
            const uint64_t seq = shared_.done + batches.size();
            lock.unlock();
            // Batches that waited together go in one transaction: each lands whole either way.
            for (Changes& batch : batches)
                db_.apply(std::move(batch));
            db_.commit();
            lock.lock();
            publish(seq);
        }
    }

    Db db_;
    Shared shared_;
    std::thread thread_;
    std::atomic<bool> heard_{true};

    bool open_ = false;
    bool inMemory_ = true;
    bool lockedOut_ = false;
    std::string path_;
    Values values_;
    Changes batch_;
    uint64_t queued_ = 0;  // batches handed to the writer
    uint64_t done_ = 0;    // of them, committed or tried, as last heard
    std::string reason_;
    uint64_t commits_ = 0;
    std::chrono::steady_clock::time_point lastSubmit_{};
};

SettingsStore* SettingsStore::getInstance() {
    static SettingsStore instance;
    return &instance;
}

SettingsStore::SettingsStore() : front_(std::make_unique<Front>()) {}
SettingsStore::~SettingsStore() = default;

SettingsStore::Front& SettingsStore::front() {
    if (!front_->isOpen()) openDefault();
    return *front_;
}

bool SettingsStore::open(const std::string& path) {
    return front_->open(path);
}
bool SettingsStore::openDefault() {
    const std::string& dir = FileUtils::getInstance()->getWritablePath();
    if (dir.empty()) {
        log("settings: no data directory is set; keeping settings in memory");
        front_->open(kMemory);
        return false;
    }
    return front_->open((fs::path(dir) / kFileName).string());
}
void SettingsStore::close() {
    front_->close();
}
const std::string& SettingsStore::getPath() const {
    return front_->path();
}
bool SettingsStore::isInMemory() const {
    return front_->inMemory();
}
bool SettingsStore::isSaving() const {
    return front_->reason().empty();
}
const std::string& SettingsStore::getNotSavingReason() const {
    return front_->reason();
}
void SettingsStore::retryIfDue() {
    front_->frameTick();
}
void SettingsStore::setRetryInterval(double seconds) {
    front_->retryInterval = std::chrono::duration<double>(seconds);
}
void SettingsStore::setFrameWait(double seconds) {
    front_->frameWait = std::chrono::duration<double>(seconds);
}

bool SettingsStore::keepCopy(const std::string& label) {
    return front().keepCopy(label);
}

void SettingsStore::copyValues(std::vector<std::pair<std::string, std::string>>& out) {
    const Values& all = front().allValues();
    out.assign(all.begin(), all.end());
}

bool SettingsStore::getStoredText(std::string_view key, std::string& text) {
    return front().get(key, text);
}
bool SettingsStore::hasKey(std::string_view key) {
    RunRecorder::instance().noteRead(key);
    std::string ignored;
    return front().get(key, ignored);
}
void SettingsStore::deleteKey(const std::string& key) {
    front().erase(key);
}
bool SettingsStore::flush() {
    return front().flush();
}
void SettingsStore::flushLater() {
    front().flushLater();
}
void SettingsStore::waitForWrites() {
    if (front_->isOpen()) front_->waitForWrites();
}
bool SettingsStore::hasWritesInFlight() {
    return front_->isOpen() && front_->writesInFlight();
}

uint64_t SettingsStore::getCommitCount() {
    return front().commits();
}

int32_t SettingsStore::getIntegerForKey(std::string_view key) {
    return getIntegerForKey(key, 0);
}
int32_t SettingsStore::getIntegerForKey(std::string_view key, int32_t defaultValue) {
    RunRecorder::instance().noteRead(key);
    std::string text;
    return front().get(key, text) ? settingsTextToInteger(text) : defaultValue;
}
float SettingsStore::getFloatForKey(std::string_view key) {
    return getFloatForKey(key, 0.0f);
}
float SettingsStore::getFloatForKey(std::string_view key, float defaultValue) {
    RunRecorder::instance().noteRead(key);
    std::string text;
    return front().get(key, text) ? settingsTextToFloat(text) : defaultValue;
}
std::string SettingsStore::getStringForKey(std::string_view key) {
    return getStringForKey(key, std::string());
}
std::string SettingsStore::getStringForKey(std::string_view key, const std::string& defaultValue) {
    RunRecorder::instance().noteRead(key);
    std::string text;
    return front().get(key, text) ? text : defaultValue;
}
bool SettingsStore::getBoolForKey(std::string_view key) {
    return getBoolForKey(key, false);
}
bool SettingsStore::getBoolForKey(std::string_view key, bool defaultValue) {
    RunRecorder::instance().noteRead(key);
    std::string text;
    return front().get(key, text) ? settingsTextToBool(text) : defaultValue;
}

void SettingsStore::setIntegerForKey(const std::string& key, int32_t value) {
    front().set(key, std::to_string(value));
}
void SettingsStore::setFloatForKey(const std::string& key, float value) {
    front().set(key, settingsFloatToText(value));
}
void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    front().set(key, value);
}
void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    front().set(key, value ? "true" : "false");
}

}  // namespace engine
