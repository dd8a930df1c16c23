// The list of asset names: how it is read, that the asset directory holds only what it lists, and that the
// game's sources name only listed files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/assets/listed_names.h"
#include "tests/support/temp_dir.h"
#include "tools/assetgen/name_list.h"

namespace {

namespace fs = std::filesystem;
using asset_test::listedNames;

// Tests the parsing and comparing of asset name lists, then holds the asset directory and the
// game's C++ sources to the one shared list. For the sources, gameSources passes each file under
// src to lex, which yields the string literals with their offsets and a copy of the code with
// comments and literal contents blanked. The last test looks complete names up in the list and
// matches bare extensions to the table from composedNames by the statement they stand in. Its
// findings are gathered as messages and reported in one failure.
std::vector<std::string> namesOf(const assetgen::NameList& list) {
    std::vector<std::string> out;
    for (const auto& n : list.names)
        out.push_back(n.name);
    return out;
}

TEST(AssetNames, ListReadsOneNameALineAroundCommentsAndBlankLines) {
    std::string error;
    // One text holds a comment line, a blank line, leading spaces, a trailing comment, a CRLF
    // ending and a last line without a newline, so none of these may leak into a name or cost one.
    const auto list = assetgen::parseNameList(
        "# pictures\n\nback_title.jpg\n  ui_game_time.png   # trailing\r\nbgm_game.ogg", "list.txt", &error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(namesOf(*list),
              (std::vector<std::string>{"back_title.jpg", "ui_game_time.png", "bgm_game.ogg"}));
    EXPECT_EQ(list->names[1].line, 4);
    EXPECT_TRUE(list->contains("bgm_game.ogg"));
    // A lookup takes the whole file name, so the stem without its extension must not match.
    EXPECT_FALSE(list->contains("bgm_game"));
    EXPECT_EQ(list->withExtension({".ogg"}), std::vector<std::string>{"bgm_game.ogg"});
}

TEST(AssetNames, MalformedListIsAnErrorNamingTheFileAndLine) {
    struct Case {
        const char* text;
        const char* error;  // a part of the message
    };
    // The expected texts are looked for as substrings, so an entry may give only the start of its
    // message. A list without names has no single line at fault, so its message carries the file
    // name alone.
    const Case cases[] = {
        {"a.png\nb.ogg\na.png\n", "list.txt:3: 'a.png': listed twice"},
        {"a.png\nbutton_start\n", "list.txt:2: 'button_start': not a .png, .jpg or .ogg file"},
        {".png\n", "list.txt:1: '.png': not a .png"},
        {"a.PNG\n", "list.txt:1: 'a.PNG': not a .png"},
        {"a.wav\n", "list.txt:1: 'a.wav': not a .png"},
        {"2x/a.png\n", "list.txt:1: '2x/a.png': a 1x file name, without a folder"},
        {"a.png b.png\n", "list.txt:1: 'a.png b.png': one name a line"},
        {"# only a comment\n\n", "list.txt: lists no names"},
        {"", "list.txt: lists no names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(assetgen::parseNameList(c.text, "list.txt", &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Every bad line is reported, not just the first.
    std::string error;
    EXPECT_FALSE(assetgen::parseNameList("a\nb.png\nb.png\n", "list.txt", &error));
    EXPECT_NE(error.find("list.txt:1:"), std::string::npos) << error;
    EXPECT_NE(error.find("list.txt:3:"), std::string::npos) << error;
}

TEST(AssetNames, UnreadableListIsAnErrorNamingTheFile) {
    const testing_support::TempDir dir("asset-names");
    // The second path exists but is a directory, which must give the same error as a missing file
    // rather than read as an empty list.
    for (const fs::path& path : {dir / "missing.txt", dir.path()}) {
        SCOPED_TRACE(path.string());
        std::string error;
        EXPECT_FALSE(assetgen::readNameList(path.string(), &error));
        EXPECT_NE(error.find(path.string() + ": cannot read the list of asset names"), std::string::npos)
            << error;
    }
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before readNameList opens it.
    std::ofstream(dir / "names.txt") << "a.png\n";
    std::string error;
    const auto list = assetgen::readNameList((dir / "names.txt").string(), &error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(namesOf(*list), std::vector<std::string>{"a.png"});
}

TEST(AssetNames, ComparingTheJobsWithTheListNamesEachDifference) {
    std::string error;
    const auto list = assetgen::parseNameList("a.png\nb.ogg\n", "names.txt", &error);
    ASSERT_TRUE(list) << error;
    // The jobs are given in the reverse of the list's order, so order alone must not count as a
    // difference.
    EXPECT_TRUE(assetgen::compareWithList(*list, {"b.ogg", "a.png"}).empty());
    EXPECT_EQ(assetgen::compareWithList(*list, {"a.png", "c.png"}),
              (std::vector<std::string>{"c.png: made, but not listed in names.txt",
                                        "names.txt:2: b.ogg: listed, but nothing makes it"}));
}

// A file nothing lists would ship unchecked; only the density folders and the build's stamp sit beside them.
TEST(AssetNames, AssetDirectoryHoldsOnlyListedFiles) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(HOOPSTREAK_ASSET_DIR)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory()) {
            // The size test comes first because std::stoi throws on a name with no leading number,
            // such as a bare "x". It reads "2x" as 2 and stops at the x; "1x" is refused, as the
            // plain files stand directly in the directory.
            EXPECT_TRUE(name.size() > 1 && name.ends_with("x") && std::stoi(name) >= 2) << name << "/";
            continue;
        }
        if (name == ".assetgen-stamp") continue;
        ++files;
        EXPECT_TRUE(listedNames().contains(name)) << name << " is not in " << HOOPSTREAK_ASSET_NAMES;
    }
    // The parser refuses duplicates and each file found is checked against the list, so equal
    // counts mean that no listed file is missing from the directory.
    EXPECT_EQ(files, static_cast<int>(listedNames().names.size()));
}

// --- The game's sources ---

struct Literal {
    std::string text;  // as written, escapes kept; adjacent literals joined
    // Offsets of the opening quote and of one past the closing quote; for joined literals they
    // span from the first to the last.
    size_t begin = 0, end = 0;
    int line = 0;
};

// Blanking overwrites characters in place and keeps the length, so a literal's offsets are valid
// in code as well as in the original text.
struct Source {
    std::string path;  // from the source root
    std::string code;  // comments and the insides of literals blanked, so ';' and braces are the code's own
    std::vector<Literal> literals;
};

// Makes one pass over the text with no full parse: each branch handles a newline, comment or
// literal and moves i past it, and anything else advances by one character. Tests read from text,
// which stays intact, while code is blanked along the way.
Source lex(const std::string& path, const std::string& text) {
    Source src{path, text, {}};
    std::string& code = src.code;
    int line = 1;
    // Newlines survive, so the blanked copy keeps the line structure of the original.
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < code.size(); ++k)
            if (code[k] != '\n') code[k] = ' ';
    };
    auto lines = [&](size_t from, size_t to) {
        line += std::count(text.begin() + from, text.begin() + to, '\n');
    };
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            // The newline itself is left for the next turn of the loop, which counts it.
            const size_t end = std::min(text.find('\n', i), text.size());
            blank(i, end);
            i = end;
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = std::min(text.find("*/", i + 2), text.size() - 2) + 2;
            blank(i, end);
            lines(i, end);
            i = end;
        } else if (c == '"' && i > 0 && text[i - 1] == 'R') {
            // R"delim( ... )delim"
            const size_t open = text.find('(', i);
            if (open == std::string::npos) break;
            // A raw string ends only at its own delimiter: R"x(ab)x" gives a close of )x" and the
            // text ab, so quotes and backslashes inside need no care.
            const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
            const size_t end = std::min(text.find(close, open), text.size()) + close.size();
            src.literals.push_back({text.substr(open + 1, end - close.size() - open - 1), i, end, line});
            blank(i + 1, end - 1);
            lines(i, end);
            i = end;
        } else if (c == '"' ||
                   (c == '\'' && !(i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1]))))) {
            // A single quote after a digit does not get here, as it is taken for a separator, as
            // in 1'000. A backslash skips two characters, so an escaped quote does not end the
            // literal.
            size_t k = i + 1;
            while (k < text.size() && text[k] != c && text[k] != '\n')
                k += text[k] == '\\' ? 2 : 1;
            const size_t end = std::min(k + 1, text.size());
            if (c == '"') {
                std::string body = text.substr(i + 1, end - i - 2);
                // "a" "b" is one literal.
                const bool joined =
                    !src.literals.empty() && code.find_first_not_of(" \t\n", src.literals.back().end) == i;
                // Only blanks may lie between the two, and comments are blanks by now, so literals
                // split by a comment join as well. The joined literal keeps the first one's begin
                // and line.
                if (joined) {
                    src.literals.back().text += body;
                    src.literals.back().end = end;
                } else {
                    src.literals.push_back({body, i, end, line});
                }
            }
            // Character literals are blanked too, though not recorded, so '{' or ';' cannot pass
            // for the end of a statement.
            blank(i + 1, end - 1);
            i = end;
        } else {
            ++i;
        }
    }
    return src;
}

std::vector<Source> gameSources() {
    std::vector<Source> out;
    const fs::path root = HOOPSTREAK_SOURCE_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // The generic form uses forward slashes on every platform, which the comparison with
        // Composed::file relies on.
        out.push_back(lex(fs::relative(entry.path(), root).generic_string(), text.str()));
    }
    // Directory iteration has no set order; sorting keeps the problem messages in the same order
    // from run to run.
    std::sort(out.begin(), out.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
    return out;
}

std::string lowered(std::string s) {
    // Taking unsigned char matters: std::tolower is undefined for negative values other than EOF,
    // which a plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool endsWithAssetExtension(const std::string& s) {
    // Case is ignored so that a literal such as "A.PNG" is still held to the list instead of being
    // passed over.
    const std::string lower = lowered(s);
    return lower.ends_with(".png") || lower.ends_with(".jpg") || lower.ends_with(".ogg");
}

// ".png", or "png" as LanguageSelect::renameLanguage takes it: the end of a name put together at run time.
bool onlyAnExtension(const std::string& s) {
    const std::string lower = lowered(s.starts_with(".") ? s.substr(1) : s);
    return lower == "png" || lower == "jpg" || lower == "ogg";
}

// The statement around a position: from the last ';' or brace before it to the next ';'.
std::pair<size_t, size_t> statementAround(const std::string& code, size_t at) {
    // Because a brace also starts a statement here, a prefix written before an opening brace does
    // not count as being in the same statement as a suffix after it.
    const size_t from = code.find_last_of(";{}", at);
    const size_t to = code.find(';', at);
    return {from == std::string::npos ? 0 : from, to == std::string::npos ? code.size() : to};
}

// Names the game puts together at run time; the scan sees only their literal pieces, so the names each can
// make are spelled out here. The numbers and colours are the game's own (see each comment).
struct Composed {
    const char* file;  // where the name is put together
    const char*
        prefix;  // the literal it starts with, in the same statement; null: only the suffix is a literal
    const char* suffix;  // the literal it ends with
    std::vector<std::string> names;
};

std::vector<std::string> numbered(const std::string& prefix, int last, const std::string& suffix) {
    std::vector<std::string> out;
    for (int i = 1; i <= last; ++i)
        out.push_back(prefix + std::to_string(i) + suffix);
    return out;
}

std::vector<Composed> composedNames() {
    const std::vector<std::string> colours = {"bronze", "silver", "gold"};  // kColours in goal_scene.cpp
    auto coloured = [&](const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& c : colours)
            out.push_back(prefix + c + ".png");
        return out;
    };
    // Three conditions, each with an off and an on picture, make six names.
    std::vector<std::string> conditions = numbered("label_goal_condition", 3, "_off.png");
    for (const std::string& on : numbered("label_goal_condition", 3, "_on.png"))
        conditions.push_back(on);
    return {
        // NUM_PLAYER_IMAGE frames, from 1.
        {"src/game/player.cpp", "content_game_player_", ".png", numbered("content_game_player_", 17, ".png")},
        // The same frames, made ready before a run.
        {"src/app/game_app.cpp", "content_game_player_", ".png",
         numbered("content_game_player_", 17, ".png")},
        // The count-down's 3, 2, 1.
        {"src/game/run_display.cpp", "ui_game_countdown_", ".png", numbered("ui_game_countdown_", 3, ".png")},
        // NUM_GOAL_PAGE pages, from 1.
        {"src/goal/goal_pages.cpp", "label_goal_page_", ".png", numbered("label_goal_page_", 3, ".png")},
        {"src/goal/goal_conditions.cpp", "label_goal_condition", ".png", conditions},
        {"src/goal/goal_medals.cpp", "label_goal_medal_", ".png", coloured("label_goal_medal_")},
        {"src/goal/goal_medals.cpp", "message_goal_medal_", ".png", coloured("message_goal_medal_")},
        // The sound layer joins ".ogg" to data::SoundData's names, which the build makes from the list.
        {"src/sound/sound.cpp", nullptr, ".ogg", {}},
    };
}

TEST(AssetNames, GameSourcesNameOnlyListedAssets) {
    const assetgen::NameList& list = listedNames();
    const std::vector<Source> sources = gameSources();
    // Guards against a wrong source directory, where an empty scan would have nothing to complain
    // about.
    ASSERT_GT(sources.size(), 50u) << "no sources under " << HOOPSTREAK_SOURCE_DIR << "/src";
    const std::vector<Composed> composed = composedNames();
    std::vector<std::string> problems;
    std::set<size_t> composedSeen;
    int named = 0;
    auto check = [&](const Source& src, const Literal& l, const std::string& file) {
        ++named;
        if (!list.contains(file))
            problems.push_back(src.path + ":" + std::to_string(l.line) + ": \"" + file + "\" is not in " +
                               list.path);
    };
    for (const Source& src : sources) {
        for (const Literal& l : src.literals) {
            // A sound named straight in a call to the sound layer, which adds ".ogg".
            const size_t before =
                l.begin == 0 ? std::string::npos : src.code.find_last_not_of(" \t\n", l.begin - 1);
            // The code just before the literal must end with the call, so only a first argument
            // matches: playSound("x") is checked as x.ogg. The size test keeps the subtraction
            // from wrapping near the start of a file.
            for (const char* call : {"playSound(", "playBGM(", "playRestartBGM("}) {
                const std::string c = call;
                if (before != std::string::npos && before + 1 >= c.size() &&
                    src.code.compare(before + 1 - c.size(), c.size(), c) == 0)
                    check(src, l, l.text + ".ogg");
            }
            if (!endsWithAssetExtension(l.text) && !onlyAnExtension(l.text)) continue;
            if (list.contains(l.text)) {
                ++named;
                continue;
            }
            const std::pair<size_t, size_t> statement = statementAround(src.code, l.begin);
            const size_t from = statement.first, to = statement.second;
            bool covered = false;
            // The loop does not stop at the first match, since one literal can serve several
            // entries and each must be marked as seen.
            for (size_t k = 0; k < composed.size(); ++k) {
                const Composed& p = composed[k];
                if (src.path != p.file || l.text != p.suffix) continue;
                const bool prefixHere =
                    !p.prefix || std::any_of(src.literals.begin(), src.literals.end(), [&](const Literal& o) {
                        return o.begin > from && o.end <= to && o.text == p.prefix;
                    });
                if (!prefixHere) continue;
                covered = true;
                composedSeen.insert(k);
            }
            if (covered) continue;
            problems.push_back(src.path + ":" + std::to_string(l.line) + ": \"" + l.text + "\" " +
                               (onlyAnExtension(l.text)
                                    ? "ends a name put together here that composedNames does not cover"
                                    : "is not in " + list.path));
        }
    }
    // Checks the table in the other direction: an entry that matched no literal is stale, and each
    // name it spells out must be listed.
    for (size_t k = 0; k < composed.size(); ++k) {
        const Composed& p = composed[k];
        const std::string site =
            std::string(p.file) + " (\"" + (p.prefix ? p.prefix : "") + "\" ... \"" + p.suffix + "\")";
        if (!composedSeen.contains(k))
            problems.push_back(site + ": no longer in the sources; drop it from composedNames");
        for (const std::string& name : p.names)
            if (!list.contains(name))
                problems.push_back(site + ": makes \"" + name + "\", not in " + list.path);
    }
    // If lex or the matching stopped finding literals, few problems would turn up; this floor
    // makes that fail. Names from the composed table are not counted.
    EXPECT_GT(named, 50) << "the scan found hardly any asset names";
    std::string all;
    for (const std::string& p : problems)
        all += p + "\n";
    EXPECT_TRUE(problems.empty()) << all;
}

}  // namespace
