/*
 * Checks how JSON files become flat lists of name, value and type records, and how an info object
 * passes those records on. Each test writes small files to a temporary directory, opens them in
 * one splitter and asks for a top-level key. Opened documents pile up in order and the splitter
 * remembers its last result, so both the order of opening and earlier queries affect an answer.
 */
#include "tool/json_splitter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "actor/creator.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace lib::tool {
// GoogleTest finds this function through the namespace of its argument, so it has to stay in
// lib::tool. It makes a failed comparison of record lists readable.
void PrintTo(const JsonSplit::JSON_DATA& r, std::ostream* os) {
    *os << "{" << r.name << ", " << r.value << ", " << r.type << "}";
}
}  // namespace lib::tool

namespace {

using lib::tool::JsonSplit;
using Record = JsonSplit::JSON_DATA;

class JsonSplitterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::clearLogs();
        split_ = JsonSplit::create();
        ASSERT_TRUE(split_);
    }
    void TearDown() override { engine::setLogToStderr(true); }
    // Writes a file into the test directory and returns its full path.
    std::string file(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a test opens it.
        std::ofstream(path) << text;
        return path;
    }

    testing_support::TempDir temp_{"hoopstreak-json"};
    // Initialised from temp_, so it must stay declared after it.
    std::string dir_ = temp_.str();
    engine::RefPtr<JsonSplit> split_;
};

TEST_F(JsonSplitterTest, EveryValueKindBecomesATextRecord) {
    split_->openJsonFile(file("kinds.json", R"({
        "item": {"off": false, "on": true, "three": 3, "half": 1.5, "tenth": 0.1, "big": 1234567,
                 "minus": -2.25, "name": "ボール", "nothing": null, "nested": {"inner": 1}, "list": [1, 2]},
        "row": [7, "seven", true, null]
    })"));
    // Type 1 is a number, 2 a boolean, 3 a string, and 4 covers null, objects and lists, which all
    // read "None". Numbers become text with six significant digits, so 1234567 turns into
    // 1.23457e+06 and cannot be recovered exactly.
    EXPECT_EQ(split_->getJsonData("item"), (std::vector<Record>{
                                               {"off", "FALSE", 2},
                                               {"on", "TRUE", 2},
                                               {"three", "3", 1},
                                               {"half", "1.5", 1},
                                               {"tenth", "0.1", 1},
                                               {"big", "1.23457e+06", 1},
                                               {"minus", "-2.25", 1},
                                               {"name", "ボール", 3},
                                               {"nothing", "None", 4},
                                               {"nested", "None", 4},  // its members are not visited
                                               {"list", "None", 4},
                                           }));
    // List elements have no key, so their name is empty and only their position tells them apart.
    EXPECT_EQ(split_->getJsonData("row"),
              (std::vector<Record>{{"", "7", 1}, {"", "seven", 3}, {"", "TRUE", 2}, {"", "None", 4}}));
}

TEST_F(JsonSplitterTest, TheFirstOpenedDocumentWithTheKeyAnswers) {
    split_->openJsonFile(file("a.json", R"({"shared": {"from": "a"}, "plain": 5})"));
    split_->openJsonFile(file("b.json", R"({"shared": {"from": "b"}, "onlyB": ["b"], "plain": {"x": 1}})"));
    EXPECT_EQ(split_->getJsonData("shared"), (std::vector<Record>{{"from", "a", 3}}));
    EXPECT_EQ(split_->getJsonData("onlyB"), (std::vector<Record>{{"", "b", 3}}));
    EXPECT_TRUE(split_->getJsonData("absent").empty());
    // A plain value has no children, and it still hides the later document's object.
    EXPECT_TRUE(split_->getJsonData("plain").empty());
    // A key that is not found is silent as long as a document is open. The message is for having
    // no document at all.
    EXPECT_EQ(engine::countLog("JSONファイルがないよ。"), 0);
}

TEST_F(JsonSplitterTest, OnlyATopLevelObjectHasMembers) {
    // The array's element has the empty name too; it must not answer for the key "".
    split_->openJsonFile(file("array.json", R"([[1, 2]])"));
    split_->openJsonFile(file("object.json", R"({"": [5]})"));
    // The list is valid JSON and counts as opened, but the search passes over it and finds the key
    // in the second file.
    EXPECT_EQ(split_->getJsonFileCount(), 2u);
    EXPECT_EQ(split_->getJsonData(""), (std::vector<Record>{{"", "5", 1}}));
}

TEST_F(JsonSplitterTest, MissingAndMalformedFilesAreLoggedAndLeftOut) {
    split_->openJsonFile(dir_ + "/missing.json");
    split_->openJsonFile(file("broken.json", R"({"item": {"a": 1)"));
    split_->openJsonFile(file("empty.json", ""));
    // A file that is absent, cut short or empty adds no document, so the next query has nothing to
    // search and logs that.
    EXPECT_EQ(split_->getJsonFileCount(), 0u);
    EXPECT_EQ(engine::countLog("missing.json"), 1);
    EXPECT_EQ(engine::countLog("broken.json"), 1);
    EXPECT_TRUE(split_->getJsonData("item").empty());
    EXPECT_EQ(engine::countLog("JSONファイルがないよ。"), 1);

    split_->openJsonFile(file("good.json", R"({"item": {"a": 1}})"));
    // Text after a complete object spoils the whole file. The record below therefore still has the
    // 1 from good.json.
    split_->openJsonFile(file("broken2.json", R"({"item": {"a": 2}} trailing)"));
    EXPECT_EQ(split_->getJsonFileCount(), 1u);
    EXPECT_EQ(split_->getJsonData("item"), (std::vector<Record>{{"a", "1", 1}}));
}

TEST_F(JsonSplitterTest, WithNoDocumentTheLastResultComesBack) {
    split_->openJsonFile(file("good.json", R"({"item": {"a": 1}})"));
    const std::vector<Record> first = split_->getJsonData("item");
    split_->deleteJsonFile();
    EXPECT_EQ(split_->getJsonFileCount(), 0u);
    // With every document gone, the query does not look at its key and returns the list from the
    // query before. An empty list is therefore not a reliable sign that nothing is open; the file
    // count is.
    EXPECT_EQ(split_->getJsonData("other"), first);
    EXPECT_EQ(engine::countLog("JSONファイルがないよ。"), 1);
}

TEST_F(JsonSplitterTest, NamesUnderTheAssetDirectoryResolve) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string saved = files->getAssetPath();
    files->setAssetPath(dir_);
    file("table.json", R"({"item": {"a": "asset"}})");
    split_->openJsonFile("table.json");
    // The file utilities are shared by the whole process, so the path is put back before any
    // check. The document is already open and the answer no longer depends on it.
    files->setAssetPath(saved);
    EXPECT_EQ(split_->getJsonData("item"), (std::vector<Record>{{"a", "asset", 3}}));
}

// Writes every call into the record it is given.
class RecordInfo : public data::BaseJSONInfo {
  public:
    static engine::RefPtr<RecordInfo> create() { return engine::createWithInit<RecordInfo>(); }
    void startJSONData(const std::string& key, BaseBridgeData* data) override {
        calls.push_back("start " + key);
        // Kept so that setJSONData() can check that each record arrives with the same target
        // object as the start call.
        seen = data;
    }
    void setJSONData(const Record& record, BaseBridgeData* data) override {
        calls.push_back(record.name + "=" + record.value);
        EXPECT_EQ(data, seen);
    }
    std::vector<std::string> calls;
    BaseBridgeData* seen = nullptr;
};

TEST_F(JsonSplitterTest, InfoFeedsEveryRecordAfterOneStart) {
    auto info = RecordInfo::create();
    ASSERT_TRUE(info);
    ASSERT_NE(info->getJsonSplit(), nullptr);
    // The info object owns its splitter as a child node, ready before any file is added.
    EXPECT_EQ(info->getJsonSplit()->getParent(), info.get());
    info->addJSONFile(file("info.json", R"({"ball": {"size": 124, "color": "orange"}})"));
    auto record = engine::createWithInit<BaseBridgeData>();
    // The target comes back as the return value, the same object and not a copy.
    EXPECT_EQ(info->createJSON("ball", record.get()), record.get());
    EXPECT_EQ(info->calls, (std::vector<std::string>{"start ball", "size=124", "color=orange"}));
    info->calls.clear();
    info->createJSON("none", record.get());
    // An unknown key still gets its start call, with no records after it, so work done at the
    // start happens even when there is no data.
    EXPECT_EQ(info->calls, (std::vector<std::string>{"start none"}));
}

}  // namespace
