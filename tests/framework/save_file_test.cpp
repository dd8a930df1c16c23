/*
 * Checks a store of ordered text pairs through its whole round: adding, looking up, writing to a
 * file and reading back, including the ways in which writing and reading fail. The tests work in a
 * temporary directory set as the process-wide writable path, which is put back afterwards.
 * Failures are judged by the return value together with the number of matching log lines, so the
 * log is emptied before a test begins.
 */
#include "save/save_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/file_utils.h"
#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace {

using lib::tool::SaveFile;
using Pairs = std::vector<std::pair<std::string, std::string>>;

class SaveFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::clearLogs();
        // The path belongs to a shared FileUtils object, so it is remembered before it is changed.
        // Googletest runs TearDown even when an assertion in SetUp fails, and by then the old
        // value is already stored.
        savedWritable_ = files()->getWritablePath();
        ASSERT_TRUE(files()->setWritablePath(dir_));
        save_ = SaveFile::create();
        ASSERT_TRUE(save_);
    }
    void TearDown() override {
        files()->setWritablePath(savedWritable_);
        engine::setLogToStderr(true);
    }
    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }
    // Lists the pairs by index, so comparing the result also checks their order and not just their
    // content.
    static Pairs pairs(const SaveFile& s) {
        Pairs out;
        for (int i = 0; i < s.getDataCount(); ++i)
            out.emplace_back(s.getKey(i), s.getData(s.getKey(i)));
        return out;
    }
    static void fill(SaveFile& s, const Pairs& p) {
        for (const auto& [k, v] : p)
            s.addData(k, v);
    }

    // Members are initialised in the order they are declared, so temp_ has to come before dir_,
    // which takes its path from it.
    testing_support::TempDir temp_{"hoopstreak-savefile"};
    std::string dir_ = temp_.str();
    std::string savedWritable_;
    engine::RefPtr<SaveFile> save_;
};

TEST_F(SaveFileTest, AddingAKeyAgainReplacesItsValueInPlace) {
    save_->addData("first", "1");
    save_->addData("key", "one");
    save_->addData("last", "3");
    // The value changes but the pair stays second of three; a remove followed by an add would have
    // moved it to the end.
    save_->addData("key", "two");
    EXPECT_EQ(pairs(*save_), (Pairs{{"first", "1"}, {"key", "two"}, {"last", "3"}}));
    save_->addData("Key", "other case");  // keys compare exactly
    EXPECT_EQ(save_->getDataCount(), 4);
    save_->removeAllData();
    EXPECT_EQ(save_->getDataCount(), 0);
}

TEST_F(SaveFileTest, NumbersAreStoredAsDecimalText) {
    const std::pair<int, const char*> cases[] = {
        {5, "5"}, {0, "0"}, {-12, "-12"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const auto& [number, text] : cases) {
        // The same key is used for every number, so the count stays at 1. INT_MIN is included
        // because its positive counterpart does not fit in an int.
        save_->addData("n", number);
        EXPECT_EQ(save_->getData("n"), text);
    }
    EXPECT_EQ(save_->getDataCount(), 1);
}

TEST_F(SaveFileTest, OutOfRangeIndexAndMissingKeyGiveEmptyTextAndALogLine) {
    save_->addData("a", "1");
    EXPECT_EQ(save_->getKey(-1), "");
    // Valid indexes end one below the count, so the count itself is the first one out of range.
    // The three bad calls add one log line each.
    EXPECT_EQ(save_->getKey(save_->getDataCount()), "");
    EXPECT_EQ(save_->getKey(INT_MAX), "");
    EXPECT_EQ(engine::countLog("取得するデータが範囲外"), 3);
    EXPECT_EQ(save_->getKey(0), "a");
    EXPECT_EQ(save_->getData("b"), "");
    EXPECT_EQ(save_->getData("A"), "");
    EXPECT_EQ(engine::countLog("キーがありません。"), 2);
    EXPECT_EQ(save_->getData("a"), "1");
    EXPECT_EQ(engine::countLog("キーがありません。"), 2);
}

TEST_F(SaveFileTest, SavedPairsReadBackIntoAFreshObject) {
    // These texts are easily damaged by an XML file: markup characters need escaping, blanks at
    // the ends may be trimmed, and a plain \r\n is read back as \n unless the \r is written in
    // escaped form.
    const Pairs written{
        {"name", "ボール"},       {"markup", "a < b && c > \"d\""},
        {"spaces", "  padded  "}, {"lines", "one\ntwo\r\nthree"},
        {"blank", " "},           {"empty", ""},
        {"", "empty key"},        {"number", "42"},
    };
    fill(*save_, written);
    EXPECT_TRUE(save_->saveToFile("data.plist"));
    EXPECT_EQ(engine::countLog("Save Success " + dir_ + "/data.plist"), 1);

    auto fresh = SaveFile::create();
    EXPECT_TRUE(fresh->readSaveFile("data.plist"));
    EXPECT_EQ(pairs(*fresh), written);
}

TEST_F(SaveFileTest, ReadingMergesIntoThePairsHeld) {
    fill(*save_, {{"shared", "file"}, {"fromFile", "yes"}});
    ASSERT_TRUE(save_->saveToFile("merge.plist"));
    auto other = SaveFile::create();
    fill(*other, {{"mine", "kept"}, {"shared", "memory"}});
    EXPECT_TRUE(other->readSaveFile("merge.plist"));
    // The file wins for a key held by both, but that pair keeps its place; a key known only to the
    // file goes to the end.
    EXPECT_EQ(pairs(*other), (Pairs{{"mine", "kept"}, {"shared", "file"}, {"fromFile", "yes"}}));
}

TEST_F(SaveFileTest, MissingOrMalformedFilesAddNothing) {
    fill(*save_, {{"held", "1"}});
    EXPECT_FALSE(save_->readSaveFile("missing.plist"));
    EXPECT_EQ(engine::countLog("ファイルがありません。"), 1);

    const std::string broken = dir_ + "/broken.plist";
    const std::string junk = "<plist><dict><key>a</key><string>1</string><key>b</key>";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before it is read. The text holds one complete pair, a = 1, and even that must not
    // be taken over from a broken file.
    std::ofstream(broken) << junk;
    EXPECT_FALSE(save_->readSaveFile("broken.plist"));
    EXPECT_EQ(engine::countLog("broken.plist"), 1);  // the reader says why
    std::filesystem::create_directory(dir_ + "/folder");
    // A directory under the requested name is treated like a missing file, so the same message
    // appears a second time.
    EXPECT_FALSE(save_->readSaveFile("folder"));
    EXPECT_EQ(engine::countLog("ファイルがありません。"), 2);

    EXPECT_EQ(pairs(*save_), (Pairs{{"held", "1"}}));
    // Reading never touches the file.
    EXPECT_EQ(*files()->getDataFromFile(broken), junk);
}

TEST_F(SaveFileTest, AFailedWriteIsLoggedAndKeepsWhatIsThere) {
    fill(*save_, {{"k", "v"}});
    std::filesystem::create_directory(dir_ + "/folder");
    // The first target is blocked by a directory of that name, the second lies in a directory that
    // does not exist and is not created for it.
    EXPECT_FALSE(save_->saveToFile("folder"));
    EXPECT_EQ(engine::countLog("Save Faild " + dir_ + "/folder"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/folder"));
    EXPECT_FALSE(save_->saveToFile("no/such/dir.plist"));
    EXPECT_EQ(engine::countLog("Save Faild " + dir_ + "/no/such/dir.plist"), 1);
    EXPECT_EQ(engine::countLog("Save Success"), 0);
}

TEST_F(SaveFileTest, TextTheFileCannotKeepIsNotSavedOverTheLastGoodFile) {
    fill(*save_, {{"k", "good"}});
    ASSERT_TRUE(save_->saveToFile("data.plist"));
    const auto good = files()->getDataFromFile(dir_ + "/data.plist");
    // The length of 9 is needed: without it the string would end at the zero character and hold
    // just "cut". XML has no way to write that character, so saving must fail before the earlier
    // file is replaced.
    save_->addData("k", std::string("cut\0short", 9));
    EXPECT_FALSE(save_->saveToFile("data.plist"));
    EXPECT_EQ(engine::countLog("Save Faild " + dir_ + "/data.plist"), 1);
    EXPECT_EQ(files()->getDataFromFile(dir_ + "/data.plist"), good);
    auto fresh = SaveFile::create();
    EXPECT_TRUE(fresh->readSaveFile("data.plist"));
    EXPECT_EQ(fresh->getData("k"), "good");
}

TEST_F(SaveFileTest, WithoutADataDirectoryNothingIsWrittenAnywhere) {
    ASSERT_TRUE(files()->setWritablePath(""));
    const auto cwd = std::filesystem::current_path();
    // A file written under its bare name would land in the working directory. Moving that to the
    // temporary directory puts such a file where the last check looks for it.
    std::filesystem::current_path(dir_);
    fill(*save_, {{"k", "v"}});
    EXPECT_FALSE(save_->saveToFile("stray.plist"));
    EXPECT_FALSE(save_->readSaveFile("stray.plist"));
    std::filesystem::current_path(cwd);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/stray.plist"));
    EXPECT_EQ(engine::countLog("Save Faild stray.plist"), 1);
    EXPECT_EQ(engine::countLog("ファイルがありません。"), 1);
}

}  // namespace
