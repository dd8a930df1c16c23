/*
 * Typed reads and writes of saved values, all going through the one engine settings store. Every
 * call first checks the key's type word: a read that fails the check is logged and still served,
 * while a write that fails it is logged and dropped. Indexed forms build a longer key and hand
 * over to the plain form, so check, comparison and commit exist once per type. Writes put changed
 * values into the store, then ask for a flush, unless an open batch holds that back until the
 * outermost one closes.
 */
#include "save/read_save_data.h"

#include <cstdarg>
#include <vector>

#include "engine/log.h"
#include "engine/settings_store.h"

namespace lib {
namespace {

engine::SettingsStore* store() {
    return engine::SettingsStore::getInstance();
}

// Takes the list by value, so after this call the caller may do nothing with its own list but end
// it. Exactly `count` ints must have been passed: a larger count reads past the arguments, which
// is undefined behaviour.
std::vector<int> takeIndices(int count, va_list args) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back(va_arg(args, int));
    return v;
}

}  // namespace

// Only a prefix at position 0 makes a key typed; one with "DKType" further in passes as untyped.
// "DKTypeInteger_3" asked for "Float" gives false, and "score" gives true for every type word.
bool TypeCompareData::isTypeCompare(std::string_view key, std::string_view typeWord) {
    if (key.find("DKType") != 0) return true;
    return key.find(typeWord) != std::string::npos;
}

// Base "A" with indices 3 and 12 gives "A_3_12"; a count of zero gives the base unchanged. The
// order of the indices matters, so reader and writer must pass them alike.
std::string makeIndexedKey(const std::string& base, int count, const int* indices) {
    std::string key = base;
    for (int i = 0; i < count; ++i)
        key += "_" + std::to_string(indices[i]);
    return key;
}

std::string makeIndexedKey(const std::string& base, std::initializer_list<int> indices) {
    return makeIndexedKey(base, static_cast<int>(indices.size()), indices.begin());
}

// --- reads ------------------------------------------------------------------------------------------

SingletonReadSaveData* SingletonReadSaveData::getInstance() {
    static SingletonReadSaveData reader;
    return &reader;
}

// A mismatch is only reported, and the store is still asked. The view need not end in a zero byte,
// hence the length passed to the log.
int SingletonReadSaveData::readIntegerData(std::string_view key) {
    if (!TypeCompareData::isTypeCompare(key, "Integer"))
        engine::log("[Read] 型が違う %.*s はIntegerではない", static_cast<int>(key.size()), key.data());
    return store()->getIntegerForKey(key);
}

float SingletonReadSaveData::readFloatData(std::string_view key) {
    if (!TypeCompareData::isTypeCompare(key, "Float"))
        engine::log("[Read] 型が違う %.*s はFloatではない", static_cast<int>(key.size()), key.data());
    return store()->getFloatForKey(key);
}

std::string SingletonReadSaveData::readStringData(std::string_view key) {
    if (!TypeCompareData::isTypeCompare(key, "String"))
        engine::log("[Read] 型が違う %.*s はStringではない", static_cast<int>(key.size()), key.data());
    return store()->getStringForKey(key);
}

bool SingletonReadSaveData::readBoolData(std::string_view key) {
    if (!TypeCompareData::isTypeCompare(key, "Bool"))
        engine::log("[Read] 型が違う %.*s はBoolではない", static_cast<int>(key.size()), key.data());
    return store()->getBoolForKey(key);
}

// A count below one returns the zero value without touching the store. The indices are copied out
// before the list is ended, and the plain read then does the type check on the full key.
#define HOOP_MULTI_READ(Type, Name, Zero)                                          \
    Type SingletonReadSaveData::Name##MultiData(std::string key, int count, ...) { \
        if (count < 1) return Zero;                                                \
        va_list args;                                                              \
        va_start(args, count);                                                     \
        std::vector<int> idx = takeIndices(count, args);                           \
        va_end(args);                                                              \
        return Name##Data(makeIndexedKey(key, count, idx.data()));                 \
    }
HOOP_MULTI_READ(int, readInteger, 0)
HOOP_MULTI_READ(float, readFloat, 0.0f)
HOOP_MULTI_READ(std::string, readString, std::string())
HOOP_MULTI_READ(bool, readBool, false)
#undef HOOP_MULTI_READ

int SingletonReadSaveData::readIntegerData(std::string key, int index) {
    engine::log("raedIntegerData(複数) Ver.2.2.6以降 使用禁止 削除対象");
    return readIntegerData(makeIndexedKey(key, {index}));
}

float SingletonReadSaveData::readFloatData(std::string key, int index) {
    engine::log("raedFloatData(複数) Ver.2.2.6以降 使用禁止 削除対象");
    return readFloatData(makeIndexedKey(key, {index}));
}

std::string SingletonReadSaveData::readStringData(std::string key, int index) {
    engine::log("raedStringData(複数) Ver.2.2.6以降 使用禁止 削除対象");
    return readStringData(makeIndexedKey(key, {index}));
}

bool SingletonReadSaveData::readBoolData(std::string key, int index) {
    engine::log("raedBoolData(複数) Ver.2.2.6以降 使用禁止 削除対象");
    return readBoolData(makeIndexedKey(key, {index}));
}

}  // namespace lib

// --- limit hook -------------------------------------------------------------------------------------

namespace data {

int WriteLimitData::writeLimitIntegerData(const std::string&, int value) const {
    return value;
}

float WriteLimitData::writeLimitFloatData(const std::string&, float value) const {
    return value;
}

// With bounds 100 and 0, 150 gives 100, -5 gives 0 and 40 stays 40. The key test is a substring
// match, so indexed forms of a key match too. A caller must tell the -999 for a foreign key from a
// clamped value itself.
float WriteLimitData::isLimit(const std::string& key, const LIMITDATA& limit, float value) const {
    if (key.find(limit.key) == std::string::npos) return -999.0f;
    if (value >= limit.upper) return limit.upper;
    if (value <= limit.lower) return limit.lower;
    return value;
}

}  // namespace data

// --- writes -----------------------------------------------------------------------------------------

namespace lib {

// The hook is still null in a writer that never wrote a number, and deleting null does nothing.
WriteSaveData::~WriteSaveData() {
    delete limit_;
}

// Shared by all writers, so a batch opened by one object also holds back the commits of the
// others.
int WriteSaveData::batchDepth_ = 0;

WriteSaveData::Batch::Batch() {
    ++batchDepth_;
}

// The commit goes to the store's writer: a slow disk holds no frame, and the frame's end waits a little
// for it, so on a disk that keeps up the write is on it before the next frame.
WriteSaveData::Batch::~Batch() {
    // Batches nest: with two open, closing the inner one leaves the depth at 1 and flushes
    // nothing. The last one flushes even if nothing was written in it.
    if (--batchDepth_ == 0) store()->flushLater();
}

void WriteSaveData::commit() {
    if (batchDepth_ == 0) store()->flushLater();
}

// Safe to repeat: the hook is made once and kept until the writer is destroyed.
WriteSaveData* WriteSaveData::init() {
    if (!limit_) limit_ = new data::WriteLimitData();
    return this;
}

// The order matters: the type check comes before anything is stored, and the limit before the
// comparison, so what is compared is the value that would be stored. An equal value ends here
// without a commit or a log line.
void WriteSaveData::writeIntegerData(std::string key, int value) {
    init();
    if (!TypeCompareData::isTypeCompare(key, "Integer")) {
        engine::log("[Write] 型が違う %s はIntegerではない", key.c_str());
        return;
    }
    value = limit_->writeLimitIntegerData(key, value);
    if (store()->getIntegerForKey(key) == value) return;
    store()->setIntegerForKey(key, value);
    commit();
    engine::log("書き込みInteger key:%s data:%d", key.c_str(), value);
}

void WriteSaveData::writeFloatData(std::string key, float value) {
    init();
    if (!TypeCompareData::isTypeCompare(key, "Float")) {
        engine::log("[Write] 型が違う %s はFloatではない", key.c_str());
        return;
    }
    value = limit_->writeLimitFloatData(key, value);
    // Exact comparison, so the smallest difference counts as a change. A NaN equals nothing and is
    // written each time.
    if (store()->getFloatForKey(key) == value) return;
    store()->setFloatForKey(key, value);
    commit();
    engine::log("書き込みFloat key:%s data:%f", key.c_str(), value);
}

// Text has no limit step, so the hook is not needed here; the check, skip and commit are those of
// the number writes.
void WriteSaveData::writeStringData(std::string key, std::string text) {
    if (!TypeCompareData::isTypeCompare(key, "String")) {
        engine::log("[Write] 型が違う %s はStringではない", key.c_str());
        return;
    }
    if (store()->getStringForKey(key) == text) return;
    store()->setStringForKey(key, text);
    commit();
}

void WriteSaveData::writeBoolData(std::string key, bool flag) {
    if (!TypeCompareData::isTypeCompare(key, "Bool")) {
        engine::log("[Write] 型が違う %s はBoolではない", key.c_str());
        return;
    }
    if (store()->getBoolForKey(key) == flag) return;
    store()->setBoolForKey(key, flag);
    commit();
}

// The value comes before the count, because the variable arguments start after the last named
// parameter. With a count below one nothing is written, not even under the bare key.
#define HOOP_MULTI_WRITE(Type, Name)                                                   \
    void WriteSaveData::Name##MultiData(std::string key, Type value, int count, ...) { \
        if (count < 1) return;                                                         \
        va_list args;                                                                  \
        va_start(args, count);                                                         \
        std::vector<int> idx = takeIndices(count, args);                               \
        va_end(args);                                                                  \
        Name##Data(makeIndexedKey(key, count, idx.data()), value);                     \
    }
HOOP_MULTI_WRITE(int, writeInteger)
HOOP_MULTI_WRITE(float, writeFloat)
HOOP_MULTI_WRITE(bool, writeBool)
#undef HOOP_MULTI_WRITE

void WriteSaveData::writeIntegerData(std::string key, int value, int index) {
    engine::log("/****** writeIntegerData(マルチ) pelsarx 2.2.6では使用しない ******/");
    writeIntegerData(makeIndexedKey(key, {index}), value);
}

void WriteSaveData::writeFloatData(std::string key, float value, int index) {
    engine::log("/****** writeFloatData(マルチ) pelsarx 2.2.6では使用しない ******/");
    writeFloatData(makeIndexedKey(key, {index}), value);
}

void WriteSaveData::writeStringData(std::string key, std::string text, int index) {
    engine::log("/****** writeStringData(マルチ) pelsarx 2.2.6では使用しない ******/");
    writeStringData(makeIndexedKey(key, {index}), std::move(text));
}

void WriteSaveData::writeBoolData(std::string key, bool flag, int index) {
    engine::log("/****** writeBoolData(マルチ) pelsarx 2.2.6では使用しない ******/");
    writeBoolData(makeIndexedKey(key, {index}), flag);
}

}  // namespace lib
