// The typed save store: a type check of the key against the value kind, indexed keys, and writes that
// are skipped when nothing would change and flushed at once when something does.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace lib {

class TypeCompareData {
  public:
    // True for an untyped key (not beginning with "DKType"); otherwise whether the type word occurs in it.
    static bool isTypeCompare(std::string_view key, std::string_view typeWord);
};

// The base key followed by "_" and each index in turn.
std::string makeIndexedKey(const std::string& base, std::initializer_list<int> indices);
std::string makeIndexedKey(const std::string& base, int count, const int* indices);

class SingletonReadSaveData {
  public:
    static SingletonReadSaveData* getInstance();

    // By view: the keys are literals, read every frame by some screens.
    int readIntegerData(std::string_view key);
    float readFloatData(std::string_view key);
    std::string readStringData(std::string_view key);
    bool readBoolData(std::string_view key);

    // `count` indices follow.
    int readIntegerMultiData(std::string key, int count, ...);
    float readFloatMultiData(std::string key, int count, ...);
    std::string readStringMultiData(std::string key, int count, ...);
    bool readBoolMultiData(std::string key, int count, ...);

    // Withdrawn single-index forms: a warning, then key + "_" + index.
    int readIntegerData(std::string key, int index);
    float readFloatData(std::string key, int index);
    std::string readStringData(std::string key, int index);
    bool readBoolData(std::string key, int index);
};

}  // namespace lib

namespace data {

class WriteLimitData {
  public:
    struct LIMITDATA {
        std::string key;
        float upper;
        float lower;
    };
    // The one place a limit on stored values would apply; today every value passes unchanged.
    int writeLimitIntegerData(const std::string& key, int value) const;
    float writeLimitFloatData(const std::string& key, float value) const;
    // Clamps to the record's bounds for keys containing its word; -999 for other keys.
    float isLimit(const std::string& key, const LIMITDATA& limit, float value) const;
};

}  // namespace data

namespace lib {

// The writer mixin. Owns the write-limit hook, made on the first integer or float write.
class WriteSaveData {
  public:
    WriteSaveData() = default;
    WriteSaveData(const WriteSaveData&) = delete;
    WriteSaveData& operator=(const WriteSaveData&) = delete;
    virtual ~WriteSaveData();

    WriteSaveData* init();

    void writeIntegerData(std::string key, int value);
    void writeFloatData(std::string key, float value);
    void writeStringData(std::string key, std::string text);
    void writeBoolData(std::string key, bool flag);

    void writeIntegerMultiData(std::string key, int value, int count, ...);
    void writeFloatMultiData(std::string key, float value, int count, ...);
    void writeBoolMultiData(std::string key, bool flag, int count, ...);

    // Withdrawn single-index forms: a warning, then key + "_" + index.
    void writeIntegerData(std::string key, int value, int index);
    void writeFloatData(std::string key, float value, int index);
    void writeStringData(std::string key, std::string text, int index);
    void writeBoolData(std::string key, bool flag, int index);

    // While one is alive, writes wait and the last one to go commits them all at once: a run of writes
    // that belong together (the first launch's initial values) lands whole or not at all, for one disk
    // sync instead of one a write.
    class Batch {
      public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

  private:
    // Commits one write, or leaves it to the open batch.
    static void commit();
    static int batchDepth_;

    data::WriteLimitData* limit_ = nullptr;
};

}  // namespace lib
