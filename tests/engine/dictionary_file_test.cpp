/*
 * Checks an insertion-ordered string dictionary and its property-list form on disk. Most tests
 * write a dictionary and read it back, or feed literal XML to parse. An empty result can mean an
 * empty file or a refused one, so the ok flag and the counted log lines tell the two apart.
 */
#include "engine/dictionary_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/file_utils.h"
#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using engine::Dictionary;
using engine::DictionaryFile;

namespace {

// Binary mode keeps carriage returns as they are on every platform. The empty braces make the
// end-of-stream iterator, so the whole file is copied.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> keysOf(const Dictionary& d) {
    std::vector<std::string> keys;
    for (const auto& e : d.entries())
        keys.push_back(e.key);
    return keys;
}

class DictionaryFileTest : public ::testing::Test {
  protected:
    // The log is shared by the whole process, so it is emptied before each test for the exact
    // counts to hold.
    void SetUp() override { engine::clearLogs(); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    testing_support::TempDir temp_{"dictionary-test"};
    // Built from temp_, so it has to stay declared after it: members are initialised in order of
    // declaration.
    fs::path dir_ = temp_.path();
};

TEST(DictionaryTest, KeepsInsertionOrderAndReplacesInPlace) {
    Dictionary d;
    d.set("b", "1");
    d.set("a", "2");
    d.set("c", "3");
    d.set("a", "4");  // replaced where it was
    EXPECT_EQ(keysOf(d), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(*d.find("a"), "4");
    EXPECT_EQ(d.find("z"), nullptr);
    // Erasing the first entry moves the rest up: "a" to place 0, "c" to 1, and "d" is then
    // appended at 2. A lookup still using the old places would return a neighbour's value.
    EXPECT_TRUE(d.erase("b"));
    EXPECT_FALSE(d.erase("b"));
    d.set("d", "5");
    EXPECT_EQ(keysOf(d), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(*d.find("c"), "3");  // the index follows the erase
    EXPECT_EQ(*d.find("d"), "5");
}

TEST_F(DictionaryFileTest, RoundTripsTextExactlyThroughAFile) {
    Dictionary d;
    d.set("zeta", "last key written first");
    d.set("name", "バスケットボール 連続シュート");
    d.set("empty", "");
    d.set("spaces", "  two leading, two trailing  ");
    d.set("only spaces", "   ");
    // An XML parser turns a raw "\r\n" or a lone "\r" into "\n", so this value survives only if
    // the carriage returns are written as character references.
    d.set("lines", "one\ntwo\r\nthree\rfour");
    d.set("markup", "<string>a & b</string> \"q\" 'a' ]]>");
    // Text that already looks escaped: the ampersand itself must be escaped on writing, or it
    // would come back as a bare "&".
    d.set("ダブル", "&amp; stays &amp;");
    d.set("5", "5");
    ASSERT_TRUE(DictionaryFile::write(path("save.plist"), d));
    EXPECT_FALSE(fs::exists(path("save.plist.tmp")));

    bool ok = false;
    Dictionary back = DictionaryFile::read(path("save.plist"), &ok);
    EXPECT_TRUE(ok);
    // With equal sizes, finding each written key below also shows that no extra key was read.
    EXPECT_EQ(back.size(), d.size());
    for (const auto& e : d.entries()) {
        ASSERT_NE(back.find(e.key), nullptr) << e.key;
        EXPECT_EQ(*back.find(e.key), e.value) << e.key;
    }
    EXPECT_EQ(keysOf(back), keysOf(d));
    EXPECT_EQ(engine::countLog("dictionary:"), 0);

    // What another property-list reader expects to find.
    std::string xml = readBytes(path("save.plist"));
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(xml.find("<plist version=\"1.0\">"), std::string::npos);
    EXPECT_NE(xml.find("<key>name</key>"), std::string::npos);
    EXPECT_NE(xml.find("<string>バスケットボール 連続シュート</string>"), std::string::npos);
}

TEST_F(DictionaryFileTest, AnEmptyDictionaryRoundTrips) {
    ASSERT_TRUE(DictionaryFile::write(path("empty.plist"), Dictionary()));
    bool ok = false;
    EXPECT_TRUE(DictionaryFile::read(path("empty.plist"), &ok).empty());
    EXPECT_TRUE(ok);
}

TEST_F(DictionaryFileTest, WritingReplacesTheWholeFile) {
    // Over 5000 bytes of values, then a file of one short entry: if the old content were not cut
    // off, its tail would follow the new closing tag and spoil the read.
    Dictionary big;
    for (int i = 0; i < 50; ++i)
        big.set("k" + std::to_string(i), std::string(100, 'x'));
    ASSERT_TRUE(DictionaryFile::write(path("save.plist"), big));
    Dictionary small;
    small.set("only", "one");
    ASSERT_TRUE(DictionaryFile::write(path("save.plist"), small));
    EXPECT_EQ(DictionaryFile::read(path("save.plist")), small);
}

TEST_F(DictionaryFileTest, AFailedWriteLeavesTheOldFile) {
    Dictionary d;
    d.set("a", "1");
    ASSERT_TRUE(DictionaryFile::write(path("save.plist"), d));
    fs::create_directory(path("save.plist.tmp"));  // the temporary file cannot be made
    Dictionary other;
    other.set("b", "2");
    EXPECT_FALSE(DictionaryFile::write(path("save.plist"), other));
    EXPECT_EQ(DictionaryFile::read(path("save.plist")), d);
    // A missing parent directory is a failure too; write does not create it.
    EXPECT_FALSE(DictionaryFile::write(path("no_such_dir/save.plist"), d));
}

TEST_F(DictionaryFileTest, ScalarValuesReadAsTheirTextAndContainersAreSkipped) {
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>count</key>
    <integer> 5 </integer>
    <key>rate</key>
    <real>1.25</real>
    <key>on</key>
    <true/>
    <key>off</key>
    <false/>
    <key>nested</key>
    <dict><key>x</key><string>y</string></dict>
    <key>list</key>
    <array><string>a</string></array>
    <key>empty</key>
    <string/>
    <key>cdata</key>
    <string><![CDATA[<raw> & text]]></string>
    <key>count</key>
    <string>later wins</string>
</dict>
</plist>)";
    bool ok = false;
    Dictionary d = DictionaryFile::parse(xml, "values.plist", &ok);
    EXPECT_TRUE(ok);
    // "count" stands first although its final value comes last in the file: a repeated key keeps
    // its first place and takes the later value. "nested" and "list" are gone, and skipping them
    // leaves ok true.
    EXPECT_EQ(keysOf(d), (std::vector<std::string>{"count", "rate", "on", "off", "empty", "cdata"}));
    EXPECT_EQ(*d.find("count"), "later wins");
    EXPECT_EQ(*d.find("rate"), "1.25");
    EXPECT_EQ(*d.find("on"), "true");
    EXPECT_EQ(*d.find("off"), "false");
    EXPECT_EQ(*d.find("empty"), "");
    EXPECT_EQ(*d.find("cdata"), "<raw> & text");
    EXPECT_EQ(engine::countLog("is a <dict>, not text; skipped"), 1);
    EXPECT_EQ(engine::countLog("is a <array>, not text; skipped"), 1);
}

TEST_F(DictionaryFileTest, MalformedFilesReadAsEmptyWithALogLine) {
    const std::string good =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>1</string></dict></plist>";
    // Each text breaks one expectation of the format. The truncated one keeps the first 46 of the
    // 93 characters and so ends inside the opening dict tag. The binary one is given its length
    // because it holds zero bytes, at which a plain C string would end.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"not xml", "a=1\nb=2\n"},
        {"binary", std::string("\x1f\x8b\x08\0\xff\xfe\x00\x01<<", 11)},
        {"wrong root", "<html><dict><key>a</key><string>1</string></dict></html>"},
        {"array root", "<plist><array><string>1</string></array></plist>"},
        {"bare dict", "<dict><key>a</key><string>1</string></dict>"},
        {"key without value", "<plist><dict><key>a</key><string>1</string><key>b</key></dict></plist>"},
        {"two keys", "<plist><dict><key>a</key><key>b</key><string>1</string></dict></plist>"},
        {"value without key", "<plist><dict><string>1</string></dict></plist>"},
        {"unknown element", "<plist><dict><key>a</key><number>1</number></dict></plist>"},
        {"markup in value", "<plist><dict><key>a</key><string>x<b/>y</string></dict></plist>"},
    };
    for (const auto& [name, text] : cases) {
        engine::clearLogs();
        // Starts as true, so the failure has to be reported by parse itself.
        bool ok = true;
        Dictionary d = DictionaryFile::parse(text, name, &ok);
        EXPECT_FALSE(ok) << name;
        // All or nothing: in "key without value" the pair a=1 is complete before the error, yet it
        // is not returned.
        EXPECT_TRUE(d.empty()) << name;
        EXPECT_EQ(engine::countLog("dictionary:"), 1) << name;
        EXPECT_EQ(engine::countLog("\"" + std::string(name) + "\""), 1) << name;
    }
    bool ok = false;
    // The uncut text parses, so the truncated case fails because of the cut and not because of the
    // text it was made from.
    EXPECT_TRUE(DictionaryFile::parse(good, "good", &ok).contains("a"));
    EXPECT_TRUE(ok);
}

TEST_F(DictionaryFileTest, AMissingFileReadsAsEmptyWithALogLine) {
    bool ok = true;
    EXPECT_TRUE(DictionaryFile::read(path("absent.plist"), &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(engine::countLog("absent.plist"), 1);
    EXPECT_TRUE(DictionaryFile::read(dir_.string(), &ok).empty());  // a directory
    EXPECT_FALSE(ok);
}

}  // namespace

namespace engine {
namespace {

TEST(DictionaryFileControlTest, TextThatXmlCannotCarryIsRefusedAndTheOldFileKept) {
    // The refusals below are provoked, so their log lines are kept off stderr. The setting
    // outlasts the test and is switched back at the end.
    setLogToStderr(false);
    const testing_support::TempDir dir("hoopstreak-dict");
    const std::string path = (dir / "d.plist").string();
    Dictionary good;
    good.set("k", "v");
    ASSERT_TRUE(DictionaryFile::write(path, good));
    // XML 1.0 allows these control characters not even as character references, so no escaping
    // could save them and write has to refuse. The length of 3 keeps the zero byte and the "y"
    // after it in the string.
    for (const std::string& bad : {std::string("a\vb"), std::string("\f"), std::string("x\0y", 3)}) {
        Dictionary d;
        d.set("k", bad);
        EXPECT_FALSE(DictionaryFile::write(path, d));
        bool ok = false;
        // The file is read again after each refusal, so a write that had touched it before giving
        // up would show here.
        Dictionary back = DictionaryFile::read(path, &ok);
        EXPECT_TRUE(ok);
        ASSERT_NE(back.find("k"), nullptr);
        EXPECT_EQ(*back.find("k"), "v");
    }
    setLogToStderr(true);
}

}  // namespace
}  // namespace engine
