// Dictionaries of text keys and text values, and their files: an XML property list holding one <dict>.
//
// Reading keeps the file's order. Values that are not <string> are kept as their text: <integer>, <real>,
// <date> and <data> as written (trimmed), <true/> and <false/> as "true" and "false". A nested <dict> or
// <array> has no text form; it is skipped with a log line and the rest of the file is read. A file that is
// missing, is not XML, has another root or breaks the key / value pairing is logged and reads as empty.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Dictionary {
  public:
    struct Entry {
        std::string key;
        std::string value;
    };

    void set(const std::string& key, std::string value);    // replaces the value in place, or appends
    const std::string* find(const std::string& key) const;  // null when absent
    bool contains(const std::string& key) const { return find(key) != nullptr; }
    bool erase(const std::string& key);
    void clear();
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }  // in insertion order

    friend bool operator==(const Dictionary& a, const Dictionary& b);

  private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> index_;
};

bool operator==(const Dictionary::Entry& a, const Dictionary::Entry& b);

class DictionaryFile {
  public:
    // A file name under the asset directory or a full path (FileUtils::fullPathForFilename). `ok`, when
    // given, tells a readable file (maybe empty) from a failure.
    static Dictionary read(const std::string& file, bool* ok = nullptr);
    // Writes to exactly `path` through a temporary file and a rename: a crash leaves the old file or the
    // new one, never a mix. False (and a log line) on failure.
    static bool write(const std::string& path, const Dictionary& dictionary);

    // The same on text; `source` names it in log lines.
    static Dictionary parse(std::string_view xml, const std::string& source, bool* ok = nullptr);
    static std::string format(const Dictionary& dictionary);
};

}  // namespace engine
