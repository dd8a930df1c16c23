/*
 * Checks that JsonDocument turns text into a tree of named, typed nodes and that bad input gives
 * an invalid document instead of a partial tree. Most tests parse a literal, take the root and
 * walk it by index with getChild or by name with getMember. A lookup that finds nothing gives
 * nullptr, so the tests can probe missing names and positions directly. The last test goes through
 * FileUtils to load files from the asset directory.
 */
#include "engine/json_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/file_utils.h"
#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using engine::JsonDocument;
using engine::JsonNode;
using engine::JsonType;

namespace {

// A data file as a splitter reads it: a top-level key whose members are flattened one level deep.
constexpr const char* kData = R"({
  "zeta": 1,
  "shots": {
    "name": "シュート",
    "rate": 1.5,
    "count": 100,
    "big": 1234567,
    "on": true,
    "off": false,
    "none": null,
    "nested": {"inner": 2},
    "list": [1, 2, 3],
    "negative": -0.25
  },
  "alpha": ["a", 3, {"k": "v"}],
  "escaped": "line\nquote\" \u30b4\u30fc\u30eb \ud83c\udfc0"
})";

TEST(JsonDocumentTest, ATreeOfTypedNamedNodesInTextOrder) {
    JsonDocument doc = JsonDocument::parse(kData);
    ASSERT_TRUE(doc.isValid()) << doc.getError();
    const JsonNode& root = doc.getRoot();
    EXPECT_EQ(root.getType(), JsonType::Object);
    EXPECT_EQ(root.getName(), "");
    ASSERT_EQ(root.getChildCount(), 4u);
    // The text's order, not sorted.
    EXPECT_EQ(root.getChild(0)->getName(), "zeta");
    EXPECT_EQ(root.getChild(1)->getName(), "shots");
    EXPECT_EQ(root.getChild(2)->getName(), "alpha");

    const JsonNode* shots = root.getMember("shots");
    ASSERT_NE(shots, nullptr);
    // One expected row per member of "shots". An empty text or a 0 number is also what getString
    // and getFloat must return for a node of another type, so both are checked on every row.
    struct Expect {
        const char* name;
        JsonType type;
        const char* text;
        float number;
        size_t children;
    };
    const Expect members[] = {
        {"name", JsonType::String, "シュート", 0.0f, 0},
        {"rate", JsonType::Number, "", 1.5f, 0},
        {"count", JsonType::Number, "", 100.0f, 0},
        {"big", JsonType::Number, "", 1234567.0f, 0},
        {"on", JsonType::True, "", 0.0f, 0},
        {"off", JsonType::False, "", 0.0f, 0},
        {"none", JsonType::Null, "", 0.0f, 0},
        {"nested", JsonType::Object, "", 0.0f, 1},
        {"list", JsonType::Array, "", 0.0f, 3},
        {"negative", JsonType::Number, "", -0.25f, 0},
    };
    ASSERT_EQ(shots->getChildCount(), std::size(members));
    for (size_t i = 0; i < std::size(members); ++i) {
        const JsonNode* c = shots->getChild(i);
        const Expect& e = members[i];
        EXPECT_EQ(c->getName(), e.name);
        EXPECT_EQ(c->getType(), e.type) << e.name;
        EXPECT_EQ(c->getString(), e.text) << e.name;
        EXPECT_EQ(c->getFloat(), e.number) << e.name;
        EXPECT_EQ(c->getChildCount(), e.children) << e.name;
        // Lookup by name must return the very node found by index, not a copy.
        EXPECT_EQ(shots->getMember(e.name), c);
    }
    EXPECT_TRUE(shots->getMember("on")->getBool());
    EXPECT_FALSE(shots->getMember("off")->getBool());
    EXPECT_EQ(shots->getMember("nested")->getMember("inner")->getNumber(), 2.0);

    // Array elements have no names; member lookups do not apply to arrays.
    const JsonNode* alpha = root.getMember("alpha");
    ASSERT_EQ(alpha->getChildCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(alpha->getChild(i)->getName(), "");
    EXPECT_EQ(alpha->getChild(0)->getString(), "a");
    EXPECT_EQ(alpha->getChild(2)->getMember("k")->getString(), "v");
    EXPECT_EQ(alpha->getMember("k"), nullptr);

    EXPECT_EQ(root.getMember("escaped")->getString(), "line\nquote\" ゴール 🏀");
    EXPECT_EQ(root.getMember("missing"), nullptr);
    // Four children make 3 the last valid index. One past the end gives nullptr, as does asking a
    // string node for a child.
    EXPECT_EQ(root.getChild(4), nullptr);
    EXPECT_EQ(shots->getMember("name")->getChild(0), nullptr);
}

TEST(JsonDocumentTest, NumbersKeepTheirValueInBothPrecisions) {
    // Values chosen at the limits of the two types. 16777217 is 2^24 + 1, the first whole number a
    // float cannot hold, and 1e300 fits a double but becomes infinity as a float.
    JsonDocument doc = JsonDocument::parse(R"([3, 0.1, -7, 18446744073709551615, 1e300, -1e300, 16777217])");
    ASSERT_TRUE(doc.isValid());
    const JsonNode& r = doc.getRoot();
    EXPECT_EQ(r.getChild(0)->getFloat(), 3.0f);
    EXPECT_EQ(r.getChild(1)->getNumber(), 0.1);
    EXPECT_EQ(r.getChild(1)->getFloat(), 0.1f);
    EXPECT_EQ(r.getChild(2)->getNumber(), -7.0);
    // 2^64 - 1 has no exact double; the parsed value and this literal both round to 2^64.
    EXPECT_EQ(r.getChild(3)->getNumber(), 18446744073709551615.0);
    EXPECT_EQ(r.getChild(4)->getFloat(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(r.getChild(5)->getFloat(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(r.getChild(6)->getNumber(), 16777217.0);
}

TEST(JsonDocumentTest, DuplicateMembersAreKeptAndTheFirstIsFound) {
    JsonDocument doc = JsonDocument::parse(R"({"a": 1, "b": 2, "a": 3})");
    ASSERT_TRUE(doc.isValid());
    ASSERT_EQ(doc.getRoot().getChildCount(), 3u);
    EXPECT_EQ(doc.getRoot().getMember("a")->getNumber(), 1.0);
    // The second "a" cannot be reached by name but keeps its place in the child order.
    EXPECT_EQ(doc.getRoot().getChild(2)->getNumber(), 3.0);
}

TEST(JsonDocumentTest, AMovedDocumentKeepsItsNodes) {
    JsonDocument doc = JsonDocument::parse(R"({"k": [1]})");
    // Both addresses are taken before the move. They must stay valid after it, so callers may keep
    // node pointers while the document changes owner.
    const JsonNode* root = &doc.getRoot();
    const JsonNode* k = doc.getRoot().getMember("k");
    std::vector<JsonDocument> docs;
    docs.push_back(std::move(doc));
    // Adding a second element may make the vector grow and move the first document once more.
    docs.push_back(JsonDocument::parse("[]"));
    EXPECT_EQ(&docs[0].getRoot(), root);
    EXPECT_EQ(docs[0].getRoot().getMember("k"), k);
}

TEST(JsonDocumentTest, MalformedTextGivesAnInvalidNullDocumentAndOneLogLine) {
    // One level more than allowed. The brackets are closed again in the list below, so depth is
    // the only reason for this text to be rejected.
    const std::string deep(JsonDocument::kMaxDepth + 1, '[');
    // The entry with NUL bytes passes its length, 18, since a string built from the bare literal
    // would end at the first NUL.
    const std::string cases[] = {
        "",
        "   ",
        R"({"a": 1,)",
        R"({"a": [1, 2})",
        R"({"a": 1} trailing)",
        R"({'a': 1})",
        R"({"a": 1e400})",
        R"(["\ud800"])",
        std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18),
        std::string("[\"\xc3\x28\"]"),  // ill-formed UTF-8
        deep + std::string(JsonDocument::kMaxDepth + 1, ']'),
    };
    for (const std::string& text : cases) {
        // Cleared for each case, so the count of 1 below belongs to this text alone.
        engine::clearLogs();
        JsonDocument doc = JsonDocument::parse(text, "case.json");
        EXPECT_FALSE(doc.isValid()) << text;
        EXPECT_FALSE(doc.getError().empty());
        // A failed parse still has a root to ask: a Null node without children, so callers can
        // read it without testing for a null pointer.
        EXPECT_EQ(doc.getRoot().getType(), JsonType::Null);
        EXPECT_EQ(doc.getRoot().getChildCount(), 0u);
        EXPECT_EQ(engine::countLog("json: cannot parse \"case.json\""), 1) << text;
    }
    // Just inside the limit still parses.
    const std::string fits(JsonDocument::kMaxDepth, '[');
    EXPECT_TRUE(JsonDocument::parse(fits + std::string(JsonDocument::kMaxDepth, ']')).isValid());
}

TEST(JsonDocumentTest, FilesAreFoundUnderTheAssetDirectory) {
    const testing_support::TempDir temp("json-test");
    const fs::path& dir = temp.path();
    std::ofstream(dir / "data.json") << kData;
    // The first four lines supply 2 + 13 + 13 + 12 = 40 bytes, so the text stops just after
    // "name": with its value missing and both objects open.
    std::ofstream(dir / "cut.json") << std::string(kData).substr(0, 40);
    auto* files = engine::FileUtils::getInstance();
    // FileUtils is shared by the whole process, so the old path is put back at the end. The checks
    // here are EXPECTs, which let the test run on to that line after a failed check.
    std::string oldAssets = files->getAssetPath();
    files->setAssetPath(dir.string());
    engine::clearLogs();

    JsonDocument doc = JsonDocument::parseFile("data.json");
    EXPECT_TRUE(doc.isValid());
    EXPECT_EQ(doc.getRoot().getMember("shots")->getMember("name")->getString(), "シュート");
    // An absolute path is used as it is, without the asset directory in front.
    EXPECT_TRUE(JsonDocument::parseFile((dir / "data.json").string()).isValid());
    EXPECT_EQ(engine::countLog("json:"), 0);

    EXPECT_FALSE(JsonDocument::parseFile("cut.json").isValid());
    // The log names the full resolved path, not the short name passed in.
    EXPECT_EQ(engine::countLog((dir / "cut.json").string()), 1);
    EXPECT_FALSE(JsonDocument::parseFile("absent.json").isValid());
    // Counted before the directory is tried, so this one line belongs to the missing file.
    EXPECT_EQ(engine::countLog("json: cannot read"), 1);
    EXPECT_FALSE(JsonDocument::parseFile(dir.string()).isValid());  // a directory is not a file

    files->setAssetPath(oldAssets);
}

}  // namespace
