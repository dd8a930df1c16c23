/*
 * Runs SettingsStore against real SQLite files in a temporary directory. The usual path is to
 * open, set, flush, close and open again, so that the last reads come from the disk and not from
 * memory. Later tests put damaged or foreign files in its place, or a disk that is full, locked or
 * read-only, and check that values stay readable and are written once that is possible. Those
 * tests drive retries by hand: a zero retry interval makes one due, and the long frame wait from
 * the fixture lets it finish before the call returns. Log counts are part of the checks, so logs
 * are cleared before each test.
 */
#include "engine/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/save_notice.h"
#include "tests/support/scratch_mount.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

// Reads without newline translation, so contents can be compared byte for byte. A file that cannot
// be opened gives an empty string.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The stream closes on return, so the bytes are there for the
// store to open.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Files in `dir` whose names start with `prefix`.
std::vector<fs::path> filesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    // Directory order is unspecified. Sorting puts a moved file ahead of its own "-wal" and "-shm"
    // companions, since its name is a prefix of theirs, and callers rely on that when they take
    // the first entry.
    std::sort(out.begin(), out.end());
    return out;
}

// Members are built in the order declared and destroyed in reverse: the directory must exist
// before the path is formed, and the store must be gone before the directory is.
class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = (dir_ / SettingsStore::kFileName).string();
        engine::clearLogs();
        store_.setFrameWait(3600);  // a retry asked for is done when retryIfDue returns
    }
    // Runs even when an ASSERT has ended the test early, so the file is released in that case too.
    void TearDown() override { store_.close(); }

    // Closing first makes the following reads come from the file. The ASSERT returns from this
    // helper alone; the calling test carries on after a failure.
    void reopen() {
        store_.close();
        ASSERT_TRUE(store_.open(path_));
    }

    testing_support::TempDir temp_{"settings-test"};
    fs::path dir_ = temp_.path();
    std::string path_;
    SettingsStore store_;
};

TEST_F(SettingsStoreTest, MissingKeysReadTheDefaults) {
    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(store_.getIntegerForKey("none"), 0);
    EXPECT_EQ(store_.getFloatForKey("none"), 0.0f);
    EXPECT_EQ(store_.getStringForKey("none"), "");
    EXPECT_FALSE(store_.getBoolForKey("none"));
    EXPECT_EQ(store_.getIntegerForKey("none", 9), 9);
    EXPECT_EQ(store_.getFloatForKey("none", 2.5f), 2.5f);
    EXPECT_EQ(store_.getStringForKey("none", "dflt"), "dflt");
    EXPECT_TRUE(store_.getBoolForKey("none", true));
    // Asking with a default has not stored that default.
    EXPECT_FALSE(store_.hasKey("none"));

    // The given default is for a missing key only: stored text that holds no number reads as zero.
    store_.setStringForKey("word", "abc");
    EXPECT_EQ(store_.getIntegerForKey("word", 9), 0);
    EXPECT_EQ(store_.getFloatForKey("word", 2.5f), 0.0f);
    EXPECT_FALSE(store_.getBoolForKey("word", true));
}

TEST_F(SettingsStoreTest, ValuesReadBackExactlyAfterReopening) {
    ASSERT_TRUE(store_.open(path_));
    const int32_t ints[] = {0, -1, INT32_MAX, INT32_MIN, 1136};
    // Values that a careless text form would lose: 0.1 and 0.7 have no exact binary form, -0 has a
    // sign that == ignores, and FLT_TRUE_MIN is the smallest denormal. 16777217 is 2^24 + 1, which
    // a float already rounds to 16777216, so that is what must come back.
    const float floats[] = {0.1f,    0.7f,        -0.0f,
                            FLT_MAX, FLT_MIN,     FLT_TRUE_MIN,
                            1e10f,   16777217.0f, std::numeric_limits<float>::infinity()};
    // The last string is given its length of 6, or it would end at the NUL inside it.
    const std::string strings[] = {"", "  padded  ", "line\nbreak", "引き分け ☆ ゴール",
                                   std::string("nul\0in", 6)};
    for (size_t i = 0; i < std::size(ints); ++i)
        store_.setIntegerForKey("i" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < std::size(floats); ++i)
        store_.setFloatForKey("f" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < std::size(strings); ++i)
        store_.setStringForKey("s" + std::to_string(i), strings[i]);
    store_.setBoolForKey("yes", true);
    store_.setBoolForKey("no", false);
    ASSERT_TRUE(store_.flush());
    reopen();

    for (size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(store_.getIntegerForKey("i" + std::to_string(i)), ints[i]);
    for (size_t i = 0; i < std::size(floats); ++i) {
        float got = store_.getFloatForKey("f" + std::to_string(i));
        EXPECT_EQ(got, floats[i]) << i;
        // Catches a -0 that came back as 0, which the comparison above lets through.
        EXPECT_EQ(std::signbit(got), std::signbit(floats[i])) << i;
    }
    for (size_t i = 0; i < std::size(strings); ++i)
        EXPECT_EQ(store_.getStringForKey("s" + std::to_string(i)), strings[i]);
    EXPECT_TRUE(store_.getBoolForKey("yes"));
    EXPECT_TRUE(store_.hasKey("no"));
    // The default is the opposite of the stored value, so a lost key would show.
    EXPECT_FALSE(store_.getBoolForKey("no", true));
    // NaN is unequal to itself, so it cannot go in the table above and is checked with isnan.
    store_.setFloatForKey("nan", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(store_.getFloatForKey("nan")));
}

// Typed sets and string reads meet in one text form. A float is written short, as "0.1" and not as
// the longer decimal expansion of its binary value, and a whole one has no decimal point.
TEST_F(SettingsStoreTest, StoredTextIsWhatTheGameAndDriverSee) {
    ASSERT_TRUE(store_.open(path_));
    store_.setIntegerForKey("i", -7);
    store_.setFloatForKey("f", 0.1f);
    store_.setFloatForKey("g", 100.0f);
    store_.setBoolForKey("b", true);
    EXPECT_EQ(store_.getStringForKey("i"), "-7");
    EXPECT_EQ(store_.getStringForKey("f"), "0.1");
    EXPECT_EQ(store_.getStringForKey("g"), "100");
    EXPECT_EQ(store_.getStringForKey("b"), "true");
    std::string text;
    EXPECT_TRUE(store_.getStoredText("b", text));
    EXPECT_EQ(text, "true");
    EXPECT_FALSE(store_.getStoredText("missing", text));
}

// One stored text with what each typed getter must make of it.
struct CrossRead {
    const char* text;
    int32_t asInt;
    float asFloat;
    bool asBool;
};

TEST_F(SettingsStoreTest, TextReadAsAnotherTypeFollowsTheParseRule) {
    const float inf = std::numeric_limits<float>::infinity();
    // The rule these rows pin down: leading blanks are skipped, the longest number at the start
    // counts and the rest is ignored, so "7abc" is 7. Integers cut toward zero and stop at the
    // limits of int32, so "3e10" gives 2147483647. A bool is judged by the number before it is
    // cut, so "0.4" is 0 as an integer yet true. The words true and false count in lower case
    // alone, and "1e40" is past the float range and becomes infinity.
    const CrossRead cases[] = {
        {"true", 1, 1.0f, true},        {"false", 0, 0.0f, false},        {"12.5", 12, 12.5f, true},
        {"-12.9", -12, -12.9f, true},   {"abc", 0, 0.0f, false},          {"", 0, 0.0f, false},
        {"7abc", 7, 7.0f, true},        {"  42", 42, 42.0f, true},        {"+3", 3, 3.0f, true},
        {"1e3", 1000, 1000.0f, true},   {"3e10", INT32_MAX, 3e10f, true}, {"-3e10", INT32_MIN, -3e10f, true},
        {"1e40", INT32_MAX, inf, true}, {"0.0", 0, 0.0f, false},          {"0.4", 0, 0.4f, true},
        {"TRUE", 0, 0.0f, false},       {"inf", INT32_MAX, inf, true},
    };
    ASSERT_TRUE(store_.open(path_));
    for (const CrossRead& c : cases) {
        store_.setStringForKey("k", c.text);
        EXPECT_EQ(store_.getIntegerForKey("k"), c.asInt) << '"' << c.text << '"';
        EXPECT_EQ(store_.getFloatForKey("k"), c.asFloat) << '"' << c.text << '"';
        EXPECT_EQ(store_.getBoolForKey("k"), c.asBool) << '"' << c.text << '"';
    }
    // Kept out of the table because NaN fails an equality check. It must read as false, though a
    // bare comparison with zero would call it true, and as 0 where an integer is wanted.
    store_.setStringForKey("k", "nan");
    EXPECT_EQ(store_.getIntegerForKey("k"), 0);
    EXPECT_TRUE(std::isnan(store_.getFloatForKey("k")));
    EXPECT_FALSE(store_.getBoolForKey("k"));

    // Typed sets read as other types.
    store_.setIntegerForKey("k", 5);
    EXPECT_EQ(store_.getFloatForKey("k"), 5.0f);
    EXPECT_TRUE(store_.getBoolForKey("k"));
    // Cut toward zero, so -2.75 gives -2 and not -3.
    store_.setFloatForKey("k", -2.75f);
    EXPECT_EQ(store_.getIntegerForKey("k"), -2);
    store_.setBoolForKey("k", true);
    EXPECT_EQ(store_.getIntegerForKey("k"), 1);
    EXPECT_EQ(store_.getFloatForKey("k"), 1.0f);
}

TEST_F(SettingsStoreTest, KeysAreStoredLiterally) {
    // Quotes, SQL fragments, a placeholder and format directives must all be plain data. If a key
    // were pasted into a statement or a format string, some of these would break it or hit another
    // row. The empty key is a key like the others.
    const std::string keys[] = {
        "plain",  "it's", "x'); DROP TABLE settings; --",     "\" OR 1=1 --",
        "%s%n?1", "",     "DKTypeIntegerPlayerDataPlayNum_0", "サウンド",
    };
    ASSERT_TRUE(store_.open(path_));
    // Values start at 100, so that a key that was lost and reads as 0 cannot pass for the first
    // one.
    for (size_t i = 0; i < std::size(keys); ++i)
        store_.setIntegerForKey(keys[i], static_cast<int32_t>(i) + 100);
    ASSERT_TRUE(store_.flush());
    reopen();
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(store_.getIntegerForKey(keys[i]), static_cast<int32_t>(i) + 100) << keys[i];
    // Neither the beginning of a stored key nor a key with a blank added may match.
    EXPECT_FALSE(store_.hasKey("x"));
    EXPECT_FALSE(store_.hasKey("plain "));
}

TEST_F(SettingsStoreTest, ReadsSeePendingSetsAndDeletesPersistOnFlush) {
    ASSERT_TRUE(store_.open(path_));
    store_.setIntegerForKey("a", 1);
    store_.setIntegerForKey("b", 2);
    EXPECT_EQ(store_.getIntegerForKey("a"), 1);  // not flushed yet
    ASSERT_TRUE(store_.flush());
    // The row is already on disk here, so the delete has to hide it from reads at once and then
    // remove it in the next flush.
    store_.deleteKey("a");
    EXPECT_FALSE(store_.hasKey("a"));
    ASSERT_TRUE(store_.flush());
    EXPECT_TRUE(store_.flush());  // nothing pending
    reopen();
    EXPECT_FALSE(store_.hasKey("a"));
    EXPECT_EQ(store_.getIntegerForKey("b"), 2);
}

TEST_F(SettingsStoreTest, UsesAWriteAheadLog) {
    ASSERT_TRUE(store_.open(path_));
    store_.setIntegerForKey("a", 1);
    ASSERT_TRUE(store_.flush());
    // Bytes 18 and 19 of an SQLite header are 2 for a database in WAL mode.
    std::string header = readBytes(path_).substr(0, 20);
    // Stops the test on a short file before bytes 18 and 19 are indexed.
    ASSERT_EQ(header.size(), 20u);
    EXPECT_EQ(header[18], 2);
    EXPECT_EQ(header[19], 2);
}

// A child process sets, flushes, sets again without flushing and dies by SIGKILL.
TEST_F(SettingsStoreTest, FlushedValuesSurviveAKilledProcess) {
    // The fixture's store is not open yet. That matters, because an SQLite connection must not be
    // carried across a fork.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit and never through a gtest check, so it does not run the
    // parent's teardown or remove the shared directory. Codes 2, 3 and 4 tell which step went
    // wrong.
    if (pid == 0) {
        engine::setLogToStderr(false);
        SettingsStore child;
        if (!child.open(path_)) _exit(2);
        child.setIntegerForKey("flushed", 1);
        child.setStringForKey("text", "first");
        if (!child.flush()) _exit(3);
        child.setIntegerForKey("flushed", 2);  // changes a flushed value, never flushed
        child.setStringForKey("unflushed", "lost");
        // SIGKILL cannot be caught, so no destructor gets to close the store or commit what is
        // pending.
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    // Opening has to recover the flushed commit from what the dead process left behind.
    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(store_.getIntegerForKey("flushed"), 1);
    EXPECT_EQ(store_.getStringForKey("text"), "first");
    // The unflushed sets were one open transaction: all of it is gone, none of it half-applied.
    EXPECT_FALSE(store_.hasKey("unflushed"));
    // Files left by a killed process are not to be treated as broken.
    EXPECT_EQ(engine::countLog("moved it"), 0);
}

// Builds a sound store of 300 values of 200 bytes, about 60000 bytes, so that it spans many pages
// and a cut takes real data away. It is closed before the bytes are read, because SQLite moves the
// log into the main file when the last connection closes.
std::string makeSettingsDatabase(const std::string& path) {
    SettingsStore s;
    s.open(path);
    for (int i = 0; i < 300; ++i)
        s.setStringForKey("key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
    s.flush();
    s.close();
    return readBytes(path);
}

// Goes straight to SQLite, without SettingsStore, to get a valid database with a layout the store
// did not make. The text may hold several statements; sqlite3_exec runs them in turn.
std::string makeForeignDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return readBytes(path);
}

// One way to damage the file. `make` is a plain function pointer, so the lambdas given for it
// cannot capture anything.
struct BrokenFile {
    const char* name;
    // Writes the broken file at the path and returns its bytes.
    std::string (*make)(const std::string& path);
};

// GoogleTest finds this by its name and argument type and shows the case name in failures, not the
// raw bytes of the struct.
void PrintTo(const BrokenFile& f, std::ostream* os) {
    *os << f.name;
}

class SettingsStoreBrokenFileTest : public SettingsStoreTest,
                                    public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(SettingsStoreBrokenFileTest, IsMovedAsideAndAFreshStoreIsUsed) {
    // The bytes are kept for comparison, as the store must move the file without altering it.
    std::string original = GetParam().make(path_);
    ASSERT_FALSE(original.empty());
    // Making the broken file may itself use a store, as the Truncated case does, so the count
    // starts after that.
    engine::clearLogs();

    ASSERT_TRUE(store_.open(path_));
    EXPECT_FALSE(store_.isInMemory());
    EXPECT_EQ(engine::countLog("moved it to"), 1)
        << (engine::peekLog().empty() ? "" : engine::peekLog().back());

    // The file keeps its bytes under the new name; SQLite's companion files, if any, go with it.
    auto moved = filesStartingWith(dir_, std::string(SettingsStore::kFileName) + ".broken-");
    // The sorted list has the moved file first, and anything after it must be one of its
    // companions.
    ASSERT_GE(moved.size(), 1u);
    EXPECT_EQ(readBytes(moved[0]), original);
    for (size_t i = 1; i < moved.size(); ++i)
        EXPECT_TRUE(moved[i] == moved[0].string() + "-wal" || moved[i] == moved[0].string() + "-shm")
            << moved[i];

    // The fresh store starts empty, works and persists.
    EXPECT_FALSE(store_.hasKey("key1"));
    store_.setIntegerForKey("after", 5);
    ASSERT_TRUE(store_.flush());
    // The second open finds a good file, so the count below stays at 1.
    reopen();
    EXPECT_EQ(store_.getIntegerForKey("after"), 5);
    EXPECT_EQ(engine::countLog("moved it to"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    SettingsStoreFiles, SettingsStoreBrokenFileTest,
    ::testing::Values(BrokenFile{"Garbage",
                                 [](const std::string& path) {
                                     // A fixed pattern, so a failure repeats. It begins with byte
                                     // 13, which is not how an SQLite header starts.
                                     std::string bytes;
                                     for (int i = 0; i < 5000; ++i)
                                         bytes += static_cast<char>((i * 7919 + 13) % 251);
                                     writeBytes(path, bytes);
                                     return bytes;
                                 }},
                      BrokenFile{"TextFile",
                                 [](const std::string& path) {
                                     writeBytes(path, "Sound=true\nMyVersionInfo=3\n");
                                     return std::string("Sound=true\nMyVersionInfo=3\n");
                                 }},
                      BrokenFile{"Truncated",
                                 [](const std::string& path) {
                                     std::string whole = makeSettingsDatabase(path);
                                     // The header survives, so the file still looks like SQLite.
                                     // Half of a whole number of pages plus 100 bytes ends inside
                                     // a page, and the later pages are missing.
                                     std::string cut = whole.substr(0, whole.size() / 2 + 100);
                                     writeBytes(path, cut);
                                     return cut;
                                 }},
                      BrokenFile{"OtherTables",
                                 [](const std::string& path) {
                                     // A healthy database that has no settings table: somebody
                                     // else's data, to be kept under the new name.
                                     return makeForeignDatabase(
                                         path,
                                         "CREATE TABLE scores(id INTEGER PRIMARY KEY, name TEXT);"
                                         "INSERT INTO scores(name) VALUES('x');");
                                 }},
                      BrokenFile{"SettingsTableOfAnotherShape",
                                 [](const std::string& path) {
                                     // The table name matches but the key and value columns are
                                     // not there, so the name alone must not be enough.
                                     return makeForeignDatabase(
                                         path, "CREATE TABLE settings(name TEXT, amount INTEGER);");
                                 }}),
    [](const ::testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

// A newer build's save may carry more columns and tables: its values are read, never moved aside, and
// written where our rows allow it.
TEST_F(SettingsStoreTest, ASaveFromANewerBuildKeepsItsDataAndIsNotMovedAside) {
    // `column` is spliced into the table definition. `writable` says whether a write that gives
    // just a key and a value can succeed with that column present.
    struct Case {
        const char* name;
        const char* column;
        bool writable;
    } cases[] = {
        {"an extra column with a default", "changed INTEGER DEFAULT 0", true},
        {"an extra column that needs a value", "changed INTEGER NOT NULL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both passes use the same path, so the directory is emptied between them. The store was
        // closed at the end of the previous pass.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The name "runs" is both a key, with value 13, and a separate table whose count is 3, so
        // that a mix-up of the two would show. The trailing 1 in each settings row fills the extra
        // column.
        const std::string sql = std::string(
                                    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value TEXT "
                                    "NOT NULL, ") +
                                c.column +
                                ");"
                                "INSERT INTO settings VALUES('best', '3', 1), ('runs', '13', 1);"
                                "CREATE TABLE runs(id INTEGER PRIMARY KEY, count INTEGER);"
                                "INSERT INTO runs(count) VALUES(3);";
        makeForeignDatabase(path_, sql.c_str());
        engine::clearLogs();
        EXPECT_TRUE(store_.open(path_));
        EXPECT_EQ(store_.getIntegerForKey("best"), 3);
        EXPECT_EQ(store_.getIntegerForKey("runs"), 13);
        store_.setIntegerForKey("runs", 14);
        // With a default, the missing column is filled in and the flush succeeds. With NOT NULL
        // and no default, SQLite refuses the row, and the store has to report that it is not
        // saving.
        EXPECT_EQ(store_.flush(), c.writable);
        EXPECT_EQ(store_.isSaving(), c.writable);
        // The new value stays readable in this session whether or not it reached the file.
        EXPECT_EQ(store_.getIntegerForKey("runs"), 14);
        store_.close();
        EXPECT_TRUE(filesStartingWith(dir_, std::string(SettingsStore::kFileName) + ".broken-").empty());
        EXPECT_EQ(engine::countLog("moved it"), 0);

        // Looks at the file with SQLite itself, after the store has closed, so that the store's
        // own idea of its contents plays no part.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "SELECT (SELECT value FROM settings WHERE key = 'runs'), (SELECT "
                                     "count FROM runs), (SELECT changed FROM settings WHERE key = 'best')",
                                     -1, &q, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
        // The refused write must leave the old 13 in place. The text belongs to the statement and
        // is valid until it is stepped or finalized, so it is compared first.
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), c.writable ? "14" : "13");
        // The foreign table and the extra column of a row nobody set are as they were.
        EXPECT_EQ(sqlite3_column_int(q, 1), 3);
        EXPECT_EQ(sqlite3_column_int(q, 2), 1);
        sqlite3_finalize(q);
        sqlite3_close(db);
    }
}

TEST_F(SettingsStoreTest, CompanionFilesMoveAsideWithTheBrokenFile) {
    // 4096 equal bytes hold no SQLite header, so the open must reject the file. The log beside it
    // belongs to the old file and must not be applied to the fresh one.
    writeBytes(path_, std::string(4096, '\x5a'));
    writeBytes(path_ + "-wal", "old log");
    ASSERT_TRUE(store_.open(path_));
    auto moved = filesStartingWith(dir_, std::string(SettingsStore::kFileName) + ".broken-");
    ASSERT_GE(moved.size(), 2u);
    // The companion keeps its suffix after the new name, so the pair still belongs together.
    EXPECT_EQ(readBytes(moved[0].string() + "-wal"), "old log");
    // The fresh store may have a log of its own at this path, so the check is for the old contents
    // and not for the file being absent.
    EXPECT_FALSE(fs::exists(path_ + "-wal") && readBytes(path_ + "-wal") == "old log");
}

TEST_F(SettingsStoreTest, AnEmptyFileIsAFreshStoreNotABrokenOne) {
    // SQLite takes a file of zero bytes for a new database, so there is nothing here to move aside
    // or to warn about.
    writeBytes(path_, "");
    ASSERT_TRUE(store_.open(path_));
    store_.setBoolForKey("Sound", true);
    ASSERT_TRUE(store_.flush());
    EXPECT_TRUE(filesStartingWith(dir_, std::string(SettingsStore::kFileName) + ".broken-").empty());
    EXPECT_EQ(engine::countLog("settings:"), 0);
}

TEST_F(SettingsStoreTest, AnUnusablePathKeepsTheStoreWorkingInMemoryAndSaysItIsNotSaving) {
    // A regular file where a folder is needed stops the open even for root, which missing
    // permissions would not.
    writeBytes(dir_ / "not_a_dir", "file");
    std::string path = (dir_ / "not_a_dir" / SettingsStore::kFileName).string();
    // The result says whether values are being saved, not whether the store can be used: sets and
    // reads below work all the same.
    EXPECT_FALSE(store_.open(path));
    EXPECT_TRUE(store_.isInMemory());
    EXPECT_FALSE(store_.isSaving());
    EXPECT_FALSE(store_.getNotSavingReason().empty());
    EXPECT_EQ(engine::countLog("progress is not being saved"), 1);
    store_.setIntegerForKey("a", 3);
    EXPECT_FALSE(store_.flush());  // a failure is not reported as a success
    EXPECT_EQ(store_.getIntegerForKey("a"), 3);
    // The file in the way is not the store's to replace, so it is left as it was.
    EXPECT_EQ(readBytes(dir_ / "not_a_dir"), "file");
    EXPECT_EQ(engine::countLog("progress is not being saved"), 1);  // said once
}

// A second copy on the same data directory shows the saved values and never writes them: what the first
// copy saves after it started would otherwise be overwritten with older figures.
TEST_F(SettingsStoreTest, ASecondCopyReadsTheValuesButNeverWrites) {
    ASSERT_TRUE(store_.open(path_));
    store_.setIntegerForKey("a", 1);
    ASSERT_TRUE(store_.flush());
    SettingsStore second;
    // Refused for writing because the first copy is open, yet the values already flushed can be
    // read.
    EXPECT_FALSE(second.open(path_));
    EXPECT_FALSE(second.isSaving());
    EXPECT_NE(second.getNotSavingReason().find("another copy"), std::string::npos);
    EXPECT_EQ(second.getIntegerForKey("a"), 1);
    second.setIntegerForKey("a", 7);
    EXPECT_FALSE(second.flush());
    // A set in the second copy is visible to that copy, though its flush failed.
    EXPECT_EQ(second.getIntegerForKey("a"), 7);

    // From here the copies disagree: the first has saved 2 and the second still holds 7. If the
    // second ever wrote, the file would end with 7.
    store_.setIntegerForKey("a", 2);
    EXPECT_TRUE(store_.flush());
    store_.close();  // the first copy quits: the second still does not write its older figures
    // Makes a retry due at once and gives it time to finish. Even with the first copy gone, this
    // must not turn the second into a writer.
    second.setRetryInterval(0);
    second.setFrameWait(3600);
    second.retryIfDue();
    EXPECT_FALSE(second.flush());
    second.close();
    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(store_.getIntegerForKey("a"), 2);
    EXPECT_EQ(engine::countLog("moved it"), 0);
    EXPECT_TRUE(filesStartingWith(dir_, std::string(SettingsStore::kFileName) + ".broken-").empty());
}

// --- when the disk does not cooperate ---------------------------------------------------------------

using testing_support::ScratchMount;

// Sorted names of what is in a directory, files and folders alike.
std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(SettingsStoreTest, AFailedCommitKeepsTheValuesReadableAndLandsWhenTheDiskHasRoomAgain) {
    // A tiny file system of its own, so filling it does not touch the machine's disk. Where
    // mounting is not possible the test is skipped.
    ScratchMount disk = ScratchMount::tmpfs(256 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    const std::string path = (disk.path() / SettingsStore::kFileName).string();
    ASSERT_TRUE(store_.open(path));
    store_.setIntegerForKey("runs", 5);
    ASSERT_TRUE(store_.flush());
    EXPECT_TRUE(store_.isSaving());

    // Takes up the remaining room, so the commit fails inside SQLite with a real lack of space and
    // not a simulated error.
    disk.fill();
    store_.setIntegerForKey("runs", 6);
    store_.setStringForKey("long", std::string(64 * 1024, 'x'));  // needs new pages
    EXPECT_FALSE(store_.flush());
    EXPECT_FALSE(store_.isSaving());
    EXPECT_EQ(store_.getNotSavingReason(), "the disk is full");
    EXPECT_EQ(store_.getIntegerForKey("runs"), 6);  // what the game wrote, not what the disk kept
    EXPECT_EQ(store_.getStringForKey("long").size(), 64u * 1024);
    // A set made after the failure joins the values already waiting; the later retry has to write
    // both.
    store_.setIntegerForKey("shots", 10);
    EXPECT_FALSE(store_.flush());
    EXPECT_EQ(store_.getIntegerForKey("shots"), 10);
    // Two flushes have failed by now, but the player's log says so once.
    EXPECT_EQ(engine::countLog("progress is not being saved"), 1);

    // Not yet due: nothing is tried. Then room again: the next retry commits everything pending.
    store_.retryIfDue();
    // The retry interval is still at its default and has not passed, so the call above does
    // nothing.
    EXPECT_FALSE(store_.isSaving());
    disk.unfill();
    store_.setRetryInterval(0);
    store_.retryIfDue();
    EXPECT_TRUE(store_.isSaving());
    EXPECT_EQ(engine::countLog("saving works again"), 1);
    // Closed and opened again to prove that the retry reached the disk, since the reads above were
    // also right while nothing was saved.
    store_.close();
    ASSERT_TRUE(store_.open(path));
    EXPECT_EQ(store_.getIntegerForKey("runs"), 6);
    EXPECT_EQ(store_.getIntegerForKey("shots"), 10);
    EXPECT_EQ(store_.getStringForKey("long").size(), 64u * 1024);
}

TEST_F(SettingsStoreTest, AFullDiskAtLaunchLeavesNoHalfMadeFilesAndTheStoreIsMadeOnceThereIsRoom) {
    // Filled before the store has ever been opened, so unlike the test above there is no file to
    // fall back on.
    ScratchMount disk = ScratchMount::tmpfs(64 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    const std::string path = (disk.path() / SettingsStore::kFileName).string();
    disk.fill();
    EXPECT_FALSE(store_.open(path));
    EXPECT_FALSE(store_.isSaving());
    EXPECT_TRUE(store_.isInMemory());
    // A partly written database would look like a broken or empty save at the next start, so none
    // may be left. The lock file may stay, as may the filler.
    for (const std::string& name : names(disk.path()))
        EXPECT_TRUE(name == "filler" || name == std::string(SettingsStore::kFileName) + ".lock") << name;
    store_.setIntegerForKey("MyVersionInfo", 100);
    EXPECT_FALSE(store_.flush());
    EXPECT_EQ(store_.getIntegerForKey("MyVersionInfo"), 100);

    disk.unfill();
    // No new open is made: the same store moves from memory to a file during the retry and takes
    // the waiting value with it.
    store_.setRetryInterval(0);
    store_.retryIfDue();
    EXPECT_TRUE(store_.isSaving());
    EXPECT_FALSE(store_.isInMemory());  // the retry made the file
    store_.close();
    ASSERT_TRUE(store_.open(path));
    EXPECT_EQ(store_.getIntegerForKey("MyVersionInfo"), 100);
}

// Saved progress on a disk that is full when the game starts: shown, and written once there is room,
// whether the last session closed cleanly or was killed with commits still in its log.
TEST_F(SettingsStoreTest, AFullDiskAtLaunchShowsTheSavedValuesAndWritesThemOnceThereIsRoom) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed with a log" : "closed cleanly");
        // A new disk for each pass, so the second does not start with the first one's save.
        ScratchMount disk = ScratchMount::tmpfs(256 * 1024);
        SKIP_UNLESS_MOUNTED(disk);
        const std::string path = (disk.path() / SettingsStore::kFileName).string();
        ASSERT_TRUE(store_.open(path));
        store_.setIntegerForKey("best", 3);
        store_.setIntegerForKey("total", 7);
        store_.setIntegerForKey("runs", 13);
        ASSERT_TRUE(store_.flush());
        if (killed) {
            // Closed before the fork, so that no connection crosses it and the child is not turned
            // away as a second copy.
            store_.close();
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                engine::setLogToStderr(false);
                SettingsStore child;
                if (!child.open(path)) _exit(2);
                // Committed by the flush but not followed by a close, so 14 sits in the log while
                // the main file still has 13.
                child.setIntegerForKey("runs", 14);
                if (!child.flush()) _exit(3);
                raise(SIGKILL);
                _exit(4);
            }
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status));
            // Without a log left behind, this pass would test the same thing as the clean one.
            ASSERT_TRUE(fs::exists(path + "-wal"));
        }
        // Ends the session in the clean pass. In the other pass the store is closed already, and a
        // second close must do no harm.
        store_.close();
        // A store that ignored the log would show 13 in the killed pass, where 14 is right.
        const int runs = killed ? 14 : 13;

        disk.fill();
        engine::clearLogs();
        store_.open(path);  // a log and its index that are there already may still open for writing
        EXPECT_EQ(store_.getIntegerForKey("best"), 3);
        EXPECT_EQ(store_.getIntegerForKey("total"), 7);
        EXPECT_EQ(store_.getIntegerForKey("runs"), runs);
        // Saved values that cannot be written to at the moment must not be taken for a first
        // start.
        EXPECT_EQ(engine::countLog("starting from nothing"), 0);
        store_.setIntegerForKey("runs", runs + 1);
        store_.setStringForKey("long", std::string(64 * 1024, 'x'));  // needs new pages
        EXPECT_FALSE(store_.flush());
        EXPECT_EQ(store_.getNotSavingReason(), "the disk is full");

        disk.unfill();
        store_.setRetryInterval(0);
        store_.retryIfDue();
        // Writes whatever the retry did not have to: if the open above got a writable file, part
        // of this may already be done. Its result is not checked, but the state after it is.
        store_.flush();
        EXPECT_TRUE(store_.isSaving());
        store_.close();
        ASSERT_TRUE(store_.open(path));
        EXPECT_EQ(store_.getIntegerForKey("best"), 3);
        EXPECT_EQ(store_.getIntegerForKey("runs"), runs + 1);
        store_.close();
        // The same store serves the next pass, which should begin with the normal interval.
        store_.setRetryInterval(SettingsStore::kRetrySeconds);
    }
}

// Another program writing the file (its lock held past the store's wait): the commit waits for later.
TEST_F(SettingsStoreTest, AFileLockedByAnotherProgramDelaysTheCommitWithoutLosingIt) {
    ASSERT_TRUE(store_.open(path_));
    store_.setIntegerForKey("runs", 5);
    ASSERT_TRUE(store_.flush());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // Holds the write lock through a separate connection, as another program would. In WAL mode
    // this stops writers.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    store_.setIntegerForKey("runs", 6);
    // Returns after the store's own wait for the lock has run out, so this line takes a moment.
    EXPECT_FALSE(store_.flush());
    EXPECT_EQ(store_.getNotSavingReason(), "another program holds the save file");
    EXPECT_EQ(store_.getIntegerForKey("runs"), 6);
    // Lets go of the lock. Nothing was changed in between, so the waiting 6 has nothing to clash
    // with.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store_.setRetryInterval(0);
    store_.retryIfDue();
    EXPECT_TRUE(store_.isSaving());
    reopen();
    EXPECT_EQ(store_.getIntegerForKey("runs"), 6);
}

TEST_F(SettingsStoreTest, AReadOnlyDataDirectoryShowsTheSavedValuesAndSavesThemOnceWritable) {
    ASSERT_TRUE(store_.open(path_));
    store_.setIntegerForKey("runs", 3);
    store_.setIntegerForKey("best", 7);
    ASSERT_TRUE(store_.flush());
    // Closed so that the save is complete in its folder before it is looked at through the view.
    store_.close();
    // A second mount of the same folder that refuses writes. The files are the same ones, which is
    // why dir_ can be used below to check on them.
    ScratchMount view = ScratchMount::readOnlyView(dir_);
    SKIP_UNLESS_MOUNTED(view);
    const std::string path = (view.path() / SettingsStore::kFileName).string();

    EXPECT_FALSE(store_.open(path));
    EXPECT_FALSE(store_.isSaving());
    EXPECT_EQ(store_.getNotSavingReason(), "the data folder cannot be written");
    EXPECT_EQ(store_.getIntegerForKey("runs"), 3);
    EXPECT_EQ(store_.getIntegerForKey("best"), 7);
    store_.setIntegerForKey("runs", 4);
    EXPECT_FALSE(store_.flush());
    EXPECT_EQ(store_.getIntegerForKey("runs"), 4);
    // Being unable to write is no sign of damage, so the save stays where it is.
    EXPECT_TRUE(filesStartingWith(dir_, std::string(SettingsStore::kFileName) + ".broken-").empty());

    // The same mount turns writable under the open store, and the retry has to pick that up
    // without being given the path again.
    ASSERT_TRUE(view.setReadOnly(false));
    store_.setRetryInterval(0);
    store_.retryIfDue();
    EXPECT_TRUE(store_.isSaving());
    store_.close();
    // Opened by the original path, to show that the value went into the real folder and not into
    // some copy behind the view.
    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(store_.getIntegerForKey("runs"), 4);
    EXPECT_EQ(store_.getIntegerForKey("best"), 7);
}

// Whatever stands at the store's path that is not a file is moved aside like a broken file, every time.
TEST_F(SettingsStoreTest, WhatIsNotARegularFileAtThePathIsMovedAside) {
    // `make` returns void because ASSERT_EQ, used for the fifo, can stand just in a function that
    // returns nothing.
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
    } cases[] = {
        {"directory", [](const std::string& p) { fs::create_directory(p); }},
        {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        {"link to /dev/null", [](const std::string& p) { fs::create_symlink("/dev/null", p); }},
        {"dangling link", [](const std::string& p) { fs::create_symlink("/nonexistent/settings", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder and a store for each case, so exactly one moved entry is expected every time.
        testing_support::TempDir dir("settings-odd");
        const std::string path = (dir.path() / SettingsStore::kFileName).string();
        c.make(path);
        engine::clearLogs();
        SettingsStore store;
        ASSERT_TRUE(store.open(path));
        EXPECT_TRUE(store.isSaving());
        EXPECT_EQ(engine::countLog("moved it to"), 1);
        EXPECT_EQ(filesStartingWith(dir.path(), std::string(SettingsStore::kFileName) + ".broken-").size(),
                  1u);
        store.setIntegerForKey("a", 1);
        ASSERT_TRUE(store.flush());
        store.close();
        // Uses lstat, which does not follow links, so a link that had been left at the path and
        // led to a regular file would not pass.
        struct stat st {};
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        ASSERT_TRUE(store.open(path));
        EXPECT_EQ(store.getIntegerForKey("a"), 1);
    }
}

// The files deleted, or the data directory moved, while the game runs: the next commit notices and makes
// the store again with every value, not only those written since.
TEST_F(SettingsStoreTest, AStoreDeletedOrMovedAwayIsMadeAgainWithEveryValue) {
    // In both passes the store's open handles go on reaching the old files, on a system like this
    // one, so a commit could seem to succeed while nothing stands at the path. The store therefore
    // has to check the path itself.
    for (bool moveDirectory : {false, true}) {
        SCOPED_TRACE(moveDirectory ? "directory moved" : "files deleted");
        const fs::path data = dir_ / (moveDirectory ? "moved" : "deleted");
        fs::create_directory(data);
        const std::string path = (data / SettingsStore::kFileName).string();
        engine::clearLogs();
        ASSERT_TRUE(store_.open(path));
        store_.setIntegerForKey("best", 7);
        ASSERT_TRUE(store_.flush());
        if (moveDirectory) {
            // The folder is gone from the path as well, so it has to be made again before the
            // file.
            fs::rename(data, dir_ / "elsewhere");
        } else {
            for (const char* suffix : {"", "-wal", "-shm"})
                fs::remove(path + suffix);
        }
        // The one value set since the loss. "best" was flushed before it and must be written again
        // from what the store still holds.
        store_.setIntegerForKey("runs", 4);
        EXPECT_TRUE(store_.flush());
        EXPECT_EQ(engine::countLog("is gone"), 1);
        store_.close();
        ASSERT_TRUE(store_.open(path));
        EXPECT_EQ(store_.getIntegerForKey("best"), 7);
        EXPECT_EQ(store_.getIntegerForKey("runs"), 4);
        store_.close();
    }
}

// The platform draws its notice over the frame exactly while the game's store cannot save.
TEST_F(SettingsStoreTest, TheNoticeIsDrawnOnlyWhileTheStoreCannotSave) {
    // The shared instance, not the fixture's store, because the notice takes its state from the
    // game's own store.
    SettingsStore* store = SettingsStore::getInstance();
    // Draws the notice into a frame of its own and returns how many quads it added. A new renderer
    // each time means that earlier frames are not counted.
    auto quadsDrawn = [] {
        engine::NullRenderer r;
        r.beginFrame(engine::Color4B(0, 0, 0, 255));
        engine::drawSaveNotice(r);
        r.endFrame();
        return r.getStats().quads;
    };
    ASSERT_TRUE(store->open(path_));
    EXPECT_EQ(engine::saveNoticeText(), "");
    EXPECT_EQ(quadsDrawn(), 0);

    writeBytes(dir_ / "not_a_dir", "file");
    EXPECT_FALSE(store->open((dir_ / "not_a_dir" / SettingsStore::kFileName).string()));
    EXPECT_EQ(engine::saveNoticeText(), "Progress is not being saved: the data folder cannot be written.");
    // How many quads there are depends on the text, so the check is for at least one.
    EXPECT_GE(quadsDrawn(), 1);
    // The instance lives on after this test. A closed store has nothing to save, so the notice
    // must go away with it.
    store->close();
    EXPECT_EQ(quadsDrawn(), 0);
}

TEST_F(SettingsStoreTest, TheInstanceOpensTheFileInTheDataDirectory) {
    auto* files = engine::FileUtils::getInstance();
    // The writable path is shared by the whole process, so it is kept here and put back on the
    // last line.
    std::string before = files->getWritablePath();
    ASSERT_TRUE(files->setWritablePath(dir_.string()));
    SettingsStore* store = SettingsStore::getInstance();
    // Lets go of any file an earlier test left open, so that the next use has to find its path
    // anew.
    store->close();
    // The set is made on a closed store and no open is called: the instance opens itself, at the
    // file name inside the writable path just set.
    store->setIntegerForKey("MyVersionInfo", 3);
    EXPECT_EQ(store->getPath(), path_);
    store->close();  // commits what was pending
    // Read through the fixture's store, which shares no memory with the instance, so the value can
    // come from the file alone.
    ASSERT_TRUE(store_.open(path_));
    EXPECT_EQ(store_.getIntegerForKey("MyVersionInfo"), 3);
    files->setWritablePath(before);
}

}  // namespace
