// The key-value settings store: typed values by text key, kept as text in an SQLite file in the data
// directory. Every value is also held in memory: reads never touch the disk, and what was written stays
// readable whatever the disk does. Sets collect until a flush commits them in one transaction, so what was
// committed survives a crash or a power cut and what was not may be lost. Commits run on a writer thread
// (on the page, where there is none, at once). A commit that fails (a full disk,
// a read-only data directory) keeps the sets pending for the next flush and the periodic retry, and the
// store reports that progress is not being saved until a commit works again.
//
// One process writes a data directory: the store holds an advisory lock on "<file>.lock" beside its file.
// A second copy reads the values and never writes them.
//
// Values are stored as text: integers in decimal, floats in the shortest form that reads back exactly,
// booleans as "true" / "false", strings as they are. A read parses the stored text as the type asked for,
// the way C's strtod / strtof read a number (leading white space allowed, the leading number taken, the
// rest ignored), always in the C locale:
//   integer: "true" -> 1, "false" -> 0; otherwise the leading number truncated toward zero and clamped to
//            the int32 range ("12.5" -> 12, "7abc" -> 7, "1e3" -> 1000); no leading number or "nan" -> 0.
//   float:   "true" -> 1, "false" -> 0; otherwise the leading number ("inf" and "nan" included, overflow
//            -> +-inf); no leading number -> 0.
//   bool:    "true" -> true, "false" -> false; otherwise a leading number that is not zero (nor nan) ->
//            true; any other text -> false.
// The default of a read (0, 0.0f, "", false, or the one given) applies only to a missing key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class SettingsStore {
  public:
    // The process-wide store. It opens "settings.sqlite" in FileUtils' writable directory on first use.
    static SettingsStore* getInstance();
    static constexpr const char* kFileName = "settings.sqlite";

    SettingsStore();
    ~SettingsStore();  // commits what is pending
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Reads take the key as a view, so a key given as a literal makes no string.
    int32_t getIntegerForKey(std::string_view key);
    int32_t getIntegerForKey(std::string_view key, int32_t defaultValue);
    float getFloatForKey(std::string_view key);
    float getFloatForKey(std::string_view key, float defaultValue);
    std::string getStringForKey(std::string_view key);
    std::string getStringForKey(std::string_view key, const std::string& defaultValue);
    bool getBoolForKey(std::string_view key);
    bool getBoolForKey(std::string_view key, bool defaultValue);

    void setIntegerForKey(const std::string& key, int32_t value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);
    void setBoolForKey(const std::string& key, bool value);

    bool hasKey(std::string_view key);
    void deleteKey(const std::string& key);

    // Commits the sets made since the last flush and waits for the outcome; false when they could not be
    // (they stay pending). Checks first that the file is still the one opened, and makes it again with
    // every value when it is gone.
    bool flush();
    // The same commit without waiting for it: the sets go to the writer thread, which commits batches in
    // order (each one whole), so a slow disk holds no frame. Reads see the sets at once either way.
    void flushLater();
    // Waits until every batch handed over so far is committed, or its commit has failed.
    void waitForWrites();
    // A batch handed over is not committed (nor failed) yet.
    bool hasWritesInFlight();
    // Commits that wrote something, since the store was opened.
    uint64_t getCommitCount();

    // Closes the current file and opens `path` (":memory:" for a store that is never written). Anything at
    // the path that is not a readable settings database (a damaged file, a directory, a FIFO, a link to a
    // device) is moved aside and a fresh one is made. A file that can be read but not written is read, and
    // its values kept in memory until it can be written. False when the store is not saving.
    bool open(const std::string& path);
    // Opens "settings.sqlite" in FileUtils' writable directory, as the first use would; in memory (false,
    // logged) when no directory is set.
    bool openDefault();
    // Commits what is pending and closes; the next call opens the default file again.
    void close();
    // The file asked for ("" before the first use, ":memory:" for a store in memory by choice).
    const std::string& getPath() const;
    // No file is open for writing: what is written lives only in memory for now.
    bool isInMemory() const;

    // Whether what is written reaches the disk. False from a failed commit or open until one works again,
    // and for good in a second copy of the game; the values stay readable either way.
    bool isSaving() const;
    // Why progress is not being saved, for the player ("" while saving).
    const std::string& getNotSavingReason() const;
    // The frame loop's call, once a frame: takes in what the writer did, tries to commit again when saving
    // failed (at most once a retry interval), and waits a few milliseconds at most for writes in flight,
    // so that on a disk that keeps up a frame's writes are on it before the next frame.
    void retryIfDue();
    void setRetryInterval(double seconds);
    static constexpr double kRetrySeconds = 2.0;
    // The most a frame waits for writes in flight (tests that count frames may wait for all of them).
    void setFrameWait(double seconds);
    static constexpr double kFrameWaitSeconds = 0.006;

    // Writes every value held to a new file "<file>.<label>-<time>" beside the store's, for a step that
    // is about to overwrite them. True when the copy is on disk, or when there is nothing to copy (no
    // value, or a store in memory by choice); false, logged, when it could not be written.
    bool keepCopy(const std::string& label);

    // The text stored under a key, for the automation driver's `save` command; false when missing.
    bool getStoredText(std::string_view key, std::string& text);
    // Every value held, as text, in key order (a run's record notes those the run reads).
    void copyValues(std::vector<std::pair<std::string, std::string>>& out);

  private:
    class Db;
    class Front;
    Front& front();
    std::unique_ptr<Front> front_;
};

// The parse rules above, exposed for the tests and for code that holds such text.
int32_t settingsTextToInteger(const std::string& text);
float settingsTextToFloat(const std::string& text);
bool settingsTextToBool(const std::string& text);
std::string settingsFloatToText(float value);

}  // namespace engine
