/*
 * Keeps an ordered list of text pairs in memory and moves it to and from a named dictionary file
 * in the writable directory. The two vectors run in parallel, the value of keys_[i] being
 * values_[i], so a change to one must be matched in the other. Changes stay in memory until
 * saveToFile is called, and readSaveFile brings pairs back through addData.
 */
#include "save/save_file.h"

#include <algorithm>

#include "engine/dictionary_file.h"
#include "engine/file_utils.h"
#include "engine/log.h"

namespace lib::tool {

bool SaveFile::init() {
    if (!engine::Layer::init()) return false;
    removeAllData();
    return true;
}

void SaveFile::removeAllData() {
    keys_.clear();
    values_.clear();
}

void SaveFile::addData(const std::string& key, const std::string& text) {
    auto it = std::find(keys_.begin(), keys_.end(), key);
    if (it != keys_.end()) {
        // Replacing in place keeps each key unique and at its old index, so positions used with
        // getKey do not shift.
        values_[static_cast<size_t>(it - keys_.begin())] = text;
        return;
    }
    keys_.push_back(key);
    values_.push_back(text);
}

void SaveFile::addData(const std::string& key, int number) {
    addData(key, std::to_string(number));
}

std::string SaveFile::getKey(int index) const {
    // Checked before the cast below, where a negative index would turn into a huge size_t.
    if (index < 0 || index >= getDataCount()) {
        engine::log("取得するデータが範囲外");
        return "";
    }
    return keys_[static_cast<size_t>(index)];
}

std::string SaveFile::getData(const std::string& key) const {
    auto it = std::find(keys_.begin(), keys_.end(), key);
    if (it == keys_.end()) {
        engine::log("キーがありません。");
        // Stored empty text returns the same thing, so the result alone does not show that the key
        // is missing.
        return "";
    }
    return values_[static_cast<size_t>(it - keys_.begin())];
}

std::string SaveFile::getFilePath(const std::string& name) {
    const std::string& dir = engine::FileUtils::getInstance()->getWritablePath();
    // Without a data directory the name alone would land wherever the program was started.
    if (dir.empty()) return "";
    // Directories "/data" and "/data/" both give "/data/name" for the file "name".
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool SaveFile::saveToFile(const std::string& name) const {
    engine::Dictionary dictionary;
    for (size_t i = 0; i < keys_.size(); ++i)
        dictionary.set(keys_[i], values_[i]);
    const std::string path = getFilePath(name);
    if (path.empty() || name.empty()) {
        engine::log("Save Faild %s", path.empty() ? name.c_str() : path.c_str());
        return false;
    }
    // Some text cannot survive the XML file (a zero byte cuts it short): rather than replace the last good
    // file with one that reads back different, nothing is saved.
    const std::string text = engine::DictionaryFile::format(dictionary);
    bool parsed = false;
    if (engine::DictionaryFile::parse(text, path, &parsed) != dictionary || !parsed) {
        engine::log("save file: the pairs would not read back from \"%s\" as they are; not saved",
                    path.c_str());
        engine::log("Save Faild %s", path.c_str());
        return false;
    }
    if (!engine::FileUtils::getInstance()->writeFileAtomically(path, text)) {
        engine::log("Save Faild %s", path.c_str());
        return false;
    }
    engine::log("Save Success %s", path.c_str());
    return true;
}

bool SaveFile::readSaveFile(const std::string& name) {
    const std::string path = getFilePath(name);
    if (path.empty() || name.empty() || !engine::FileUtils::getInstance()->isFileExist(path)) {
        engine::log("ファイルがありません。");
        return false;
    }
    bool ok = false;
    const engine::Dictionary dictionary = engine::DictionaryFile::read(path, &ok);
    // Merges into the pairs already held: a key in both takes the file's value and the others
    // stay. Call removeAllData first to hold only what the file has.
    for (const engine::Dictionary::Entry& entry : dictionary.entries())
        addData(entry.key, entry.value);
    return ok;
}

}  // namespace lib::tool
