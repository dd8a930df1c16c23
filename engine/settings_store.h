// The key-value settings store: typed values by text key, kept as text in an SQLite file in the data
// directory. Sets collect in an open transaction; flush() commits it, so what was flushed survives a crash
// or a power cut and what was not may be lost.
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

    // Commits the sets made since the last flush; false (and a log line) when the commit failed.
    bool flush();
    // Commits that wrote something, since the store was opened.
    uint64_t getCommitCount();

    // Closes the current file and opens `path` (":memory:" for a store that is never written). A file that
    // is not a readable settings database is moved aside and a fresh one is made; when the file cannot be
    // used at all the store keeps its values in memory. False when it ended up in memory by failure.
    bool open(const std::string& path);
    // Opens "settings.sqlite" in FileUtils' writable directory, as the first use would; in memory (false,
    // logged) when no directory is set.
    bool openDefault();
    // Commits what is pending and closes; the next call opens the default file again.
    void close();
    // The file in use ("" before the first use, ":memory:" when in memory).
    const std::string& getPath() const;
    bool isInMemory() const;

    // The text stored under a key, for the automation driver's `save` command; false when missing.
    bool getStoredText(std::string_view key, std::string& text);

  private:
    class Db;
    Db& db();
    std::unique_ptr<Db> db_;
};

// The parse rules above, exposed for the tests and for code that holds such text.
int32_t settingsTextToInteger(const std::string& text);
float settingsTextToFloat(const std::string& text);
bool settingsTextToBool(const std::string& text);
std::string settingsFloatToText(float value);

}  // namespace engine
