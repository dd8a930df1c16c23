// An ordered set of text key-value pairs kept in memory and saved to, or read from, a dictionary file
// (an XML property list) in the data directory.
#pragma once

#include <string>
#include <vector>

#include "engine/node.h"

namespace lib::tool {

class SaveFile : public engine::Layer {
  public:
    static engine::RefPtr<SaveFile> create() { return engine::createWithInit<SaveFile>(); }
    bool init() override;
    std::string getDescription() const override { return "lib::tool::SaveFile"; }

    void removeAllData();
    // Replaces the value of a key already held, else appends the pair.
    void addData(const std::string& key, const std::string& text);
    void addData(const std::string& key, int number);  // as decimal text
    int getDataCount() const { return static_cast<int>(keys_.size()); }
    // Key of pair `index` in insertion order; "" and a log line out of range.
    std::string getKey(int index) const;
    // Value of `key` (exact comparison); "" and a log line when absent.
    std::string getData(const std::string& key) const;

    // Writes every pair to data directory / name, atomically: a failed write leaves the old file whole.
    // Pairs that would not read back as they are (a zero byte cannot go into XML) are not saved at all.
    bool saveToFile(const std::string& name) const;
    // Adds the pairs of data directory / name, replacing the values of keys already held; pairs not in
    // the file stay. A missing or unreadable file adds nothing.
    bool readSaveFile(const std::string& name);

    // data directory / name ("" when no data directory is set).
    static std::string getFilePath(const std::string& name);

  private:
    std::vector<std::string> keys_;
    std::vector<std::string> values_;  // values_[i] belongs to keys_[i]
};

}  // namespace lib::tool
