#include "engine/settings_store.h"

#include <locale.h>
#include <sqlite3.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>

#include "engine/file_utils.h"
#include "engine/float_text.h"
#include "engine/log.h"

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

// One SQLite connection with its cached statements.
class SettingsStore::Db {
  public:
    ~Db() { close(); }

    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }
    bool inMemory() const { return path_ == kMemory; }

    bool open(const std::string& path) {
        close();
        commits = 0;
        if (path != kMemory) {
            std::string why;
            Outcome outcome = tryOpen(path, why);
            if (outcome == Outcome::Ok) return true;
            if (outcome == Outcome::Unreadable) {
                std::string aside = moveAside(path);
                if (!aside.empty()) {
                    log("settings: \"%s\" is not a readable settings database (%s); moved it to \"%s\" and "
                        "started a fresh store",
                        path.c_str(), why.c_str(), aside.c_str());
                    if (tryOpen(path, why) == Outcome::Ok) return true;
                    log("settings: cannot make a fresh store at \"%s\" (%s); keeping settings in memory",
                        path.c_str(), why.c_str());
                } else {
                    log("settings: \"%s\" is not a readable settings database (%s) and cannot be moved "
                        "aside; left it as it is and keeping settings in memory",
                        path.c_str(), why.c_str());
                }
            } else {
                log("settings: cannot open \"%s\" (%s); keeping settings in memory", path.c_str(),
                    why.c_str());
            }
        }
        std::string why;
        if (tryOpen(kMemory, why) != Outcome::Ok)
            log("settings: cannot open a store in memory (%s)", why.c_str());
        return path == kMemory;
    }

    void close() {
        if (!db_) return;
        commit();
        for (sqlite3_stmt** s : {&select_, &upsert_, &erase_, &begin_, &commit_}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        sqlite3_close_v2(db_);
        db_ = nullptr;
        path_.clear();
    }

    bool get(std::string_view key, std::string& out) {
        if (!select_) return false;
        bindKey(select_, key);
        int rc = sqlite3_step(select_);
        bool found = rc == SQLITE_ROW;
        if (found) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
            out.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(select_, 0)));
        } else if (rc != SQLITE_DONE) {
            fail("read", key);
        }
        done(select_);
        return found;
    }

    void set(const std::string& key, const std::string& value) {
        if (!upsert_ || !beginIfNeeded()) return;
        bindKey(upsert_, key);
        sqlite3_bind_text(upsert_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        if (sqlite3_step(upsert_) != SQLITE_DONE) fail("write", key);
        done(upsert_);
    }

    void erase(const std::string& key) {
        if (!erase_ || !beginIfNeeded()) return;
        bindKey(erase_, key);
        if (sqlite3_step(erase_) != SQLITE_DONE) fail("delete", key);
        done(erase_);
    }

    bool commit() {
        if (!db_ || sqlite3_get_autocommit(db_)) return true;  // nothing pending
        int rc = sqlite3_step(commit_);
        sqlite3_reset(commit_);
        if (rc == SQLITE_DONE) {
            ++commits;
            return true;
        }
        bool stillOpen = !sqlite3_get_autocommit(db_);
        log("settings: cannot commit to \"%s\": %s; %s", path_.c_str(), sqlite3_errmsg(db_),
            stillOpen ? "the sets stay pending" : "the sets since the last flush are lost");
        return false;
    }

    uint64_t commits = 0;  // transactions committed with something in them

  private:
    enum class Outcome { Ok, Unreadable, Unusable };

    static bool isDamage(int rc) {
        rc &= 0xff;
        return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
    }

    Outcome tryOpen(const std::string& path, std::string& why) {
        why.clear();
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) return giveUp(rc, why);
        // A file we may move aside must keep its bytes: no checkpoint into it when we close it.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(db_, 500);  // only another copy of the game holds it
        if (sqlite3_db_readonly(db_, "main") == 1) {
            why = "the file is read-only";
            closeQuietly();
            return Outcome::Unusable;
        }
        if (path != kMemory) {
            // SQLite opens anything; a garbage file or a damaged page shows only when read.
            std::string check;
            rc = queryText("PRAGMA quick_check", check);
            if (rc != SQLITE_OK) return giveUp(rc, why);
            if (check != "ok") {
                why = "integrity check: " + check;
                closeQuietly();
                return Outcome::Unreadable;
            }
            rc = checkSchema(why);
            if (rc != SQLITE_OK) return giveUp(rc, why);
            if (!why.empty()) {
                closeQuietly();
                return Outcome::Unreadable;
            }
            // FULL: a commit reaches the disk before it returns, so a flush survives a power cut.
            std::string mode;
            rc = queryText("PRAGMA journal_mode=WAL", mode);
            if (rc != SQLITE_OK) return giveUp(rc, why);
            if (mode != "wal")
                log("settings: \"%s\" cannot use a write-ahead log; using %s", path.c_str(), mode.c_str());
        }
        // One process owns the file: holding the lock spares every read a round of file locking (about
        // 4 us down to 1), and a second copy of the game is refused rather than sharing the file.
        rc = sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=FULL", nullptr, nullptr,
                          nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(
                db_,
                "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)",
                nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = prepare("SELECT value FROM settings WHERE key = ?1", &select_);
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
        path_ = path;
        return Outcome::Ok;
    }

    // An empty database is ours to fill; one with tables must hold our table as we make it. Sets `why` when
    // it is someone else's.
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
        if (!(key && value && columns == 2)) why = "it holds other tables than the settings";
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
        closeQuietly();
        return isDamage(rc) ? Outcome::Unreadable : Outcome::Unusable;
    }

    void closeQuietly() {
        for (sqlite3_stmt** s : {&select_, &upsert_, &erase_, &begin_, &commit_}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    // Renames the file and its companions to "<path>.broken-<time>"; the new name, or "" when the main
    // file could not be renamed.
    static std::string moveAside(const std::string& path) {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        std::string base = path + ".broken-" + stamp;
        std::string target = base;
        std::error_code ec;
        for (int n = 1; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
            target = base + "-" + std::to_string(n);
        fs::rename(path, target, ec);
        if (ec) return "";
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, target + suffix, ec);
        }
        return target;
    }

    bool beginIfNeeded() {
        if (!sqlite3_get_autocommit(db_)) return true;
        int rc = sqlite3_step(begin_);
        sqlite3_reset(begin_);
        if (rc == SQLITE_DONE) return true;
        log("settings: cannot start a transaction in \"%s\": %s", path_.c_str(), sqlite3_errmsg(db_));
        return false;
    }

    static void bindKey(sqlite3_stmt* s, std::string_view key) {
        // The statement is reset before `key` goes away, so SQLite need not copy it.
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }

    static void done(sqlite3_stmt* s) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }

    void fail(const char* what, std::string_view key) {
        log("settings: cannot %s \"%.*s\" in \"%s\": %s", what, static_cast<int>(key.size()), key.data(),
            path_.c_str(), sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
    std::string path_;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
};

SettingsStore* SettingsStore::getInstance() {
    static SettingsStore instance;
    return &instance;
}

SettingsStore::SettingsStore() : db_(std::make_unique<Db>()) {}
SettingsStore::~SettingsStore() = default;

SettingsStore::Db& SettingsStore::db() {
    if (!db_->isOpen()) openDefault();
    return *db_;
}

bool SettingsStore::open(const std::string& path) {
    return db_->open(path);
}
bool SettingsStore::openDefault() {
    const std::string& dir = FileUtils::getInstance()->getWritablePath();
    if (dir.empty()) {
        log("settings: no data directory is set; keeping settings in memory");
        db_->open(kMemory);
        return false;
    }
    return db_->open((fs::path(dir) / kFileName).string());
}
void SettingsStore::close() {
    db_->close();
}
const std::string& SettingsStore::getPath() const {
    return db_->path();
}
bool SettingsStore::isInMemory() const {
    return db_->inMemory();
}

bool SettingsStore::getStoredText(std::string_view key, std::string& text) {
    return db().get(key, text);
}
bool SettingsStore::hasKey(std::string_view key) {
    std::string ignored;
    return db().get(key, ignored);
}
void SettingsStore::deleteKey(const std::string& key) {
    db().erase(key);
}
bool SettingsStore::flush() {
    return db().commit();
}

uint64_t SettingsStore::getCommitCount() {
    return db().commits;
}

int32_t SettingsStore::getIntegerForKey(std::string_view key) {
    return getIntegerForKey(key, 0);
}
int32_t SettingsStore::getIntegerForKey(std::string_view key, int32_t defaultValue) {
    std::string text;
    return db().get(key, text) ? settingsTextToInteger(text) : defaultValue;
}
float SettingsStore::getFloatForKey(std::string_view key) {
    return getFloatForKey(key, 0.0f);
}
float SettingsStore::getFloatForKey(std::string_view key, float defaultValue) {
    std::string text;
    return db().get(key, text) ? settingsTextToFloat(text) : defaultValue;
}
std::string SettingsStore::getStringForKey(std::string_view key) {
    return getStringForKey(key, std::string());
}
std::string SettingsStore::getStringForKey(std::string_view key, const std::string& defaultValue) {
    std::string text;
    return db().get(key, text) ? text : defaultValue;
}
bool SettingsStore::getBoolForKey(std::string_view key) {
    return getBoolForKey(key, false);
}
bool SettingsStore::getBoolForKey(std::string_view key, bool defaultValue) {
    std::string text;
    return db().get(key, text) ? settingsTextToBool(text) : defaultValue;
}

void SettingsStore::setIntegerForKey(const std::string& key, int32_t value) {
    db().set(key, std::to_string(value));
}
void SettingsStore::setFloatForKey(const std::string& key, float value) {
    db().set(key, settingsFloatToText(value));
}
void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    db().set(key, value);
}
void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    db().set(key, value ? "true" : "false");
}

}  // namespace engine
