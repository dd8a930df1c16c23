/*
 * Checks the text helpers for timers, digit grouping, splitting and language-dependent file names,
 * mostly through tables of input and expected text. The timer helpers round up to the asked number
 * of decimals and log the parts they compute, so the fixture silences and empties the shared log
 * before each test. The language tests change the process environment, which outlives a test, and
 * a guard object puts it back.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "text/format.h"

namespace {

using lib::tool::AddCoinComma;
using lib::tool::LanguageSelect;
using lib::tool::SplitString;
using lib::tool::TimerStringTool;

class FormatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        // One test compares the entire log, so lines left by an earlier test would make it fail.
        engine::clearLogs();
    }
    void TearDown() override { engine::setLogToStderr(true); }
};

struct TimerCase {
    float seconds;
    int digits;
    const char* separator;
    // The least number of digits before the separator: 1.5 with a width of 3 gives 001, while 123
    // with a width of 2 keeps all its digits.
    int intDigits;
    const char* text;
};

TEST_F(FormatTest, TimerTextRoundsUpAndPads) {
    // Rounding goes up, not to the nearest: 0.001 s at two digits is 00.01, and 9.999 s carries
    // into the whole part as 10.00. Negative times show as zero.
    const TimerCase cases[] = {
        {5.678f, 2, ".", 2, "05.68"},
        {62.0f, 2, ".", 2, "62.00"},
        {0.001f, 2, ".", 2, "00.01"},
        {-3.0f, 2, ".", 2, "00.00"},
        {9.999f, 2, ".", 2, "10.00"},
        {1.5f, 1, ".", 2, "01.5"},
        {1.5f, 2, ":", 3, "001:50"},
        {123.0f, 2, ".", 2, "123.00"},  // wider than the padding: nothing cut
        {0.05f, 3, ".", 1, "0.050"},    // the fraction padded to three places
        {-0.004f, 2, ".", 2, "00.00"},  // rounds up to zero: not a negative time
        // Times stored as the float of a round decimal show that decimal, not one unit more or less.
        {0.3f, 2, ".", 2, "00.30"},
        {0.15f, 2, ".", 2, "00.15"},
        {0.53f, 2, ".", 2, "00.53"},
        {1.07f, 2, ".", 2, "01.07"},
        // Out of the int range: saturated, not undefined.
        {1e30f, 2, ".", 2, "2147483647.00"},
        {std::numeric_limits<float>::quiet_NaN(), 2, ".", 2, "00.00"},
    };
    for (const TimerCase& c : cases) {
        EXPECT_EQ(TimerStringTool::changeTimerString(c.seconds, c.digits, c.separator, c.intDigits), c.text)
            << c.seconds << " s, " << c.digits << " digits";
    }
}

TEST_F(FormatTest, ShortFormsFillTheDefaults) {
    // Left out, the arguments are two digits, a point and a width of two, as in the first row of
    // the table above.
    EXPECT_EQ(TimerStringTool::changeTimerString(5.678f), "05.68");
    EXPECT_EQ(TimerStringTool::changeTimerString(5.678f, 1), "05.7");
    EXPECT_EQ(TimerStringTool::changeTimerString(5.678f, 2, "'"), "05'68");
}

TEST_F(FormatTest, EveryHundredthUpToAnHourShowsItself) {
    // Guards the float rounding: a plain ceil in single precision shows about one value in eight wrong.
    for (int k = 0; k <= 360000; ++k) {
        // The expected text is built from integers alone, so it has no rounding of its own. For k
        // = 705 it is "0" + "7" + "." + "0" + "5", that is 07.05; from k = 1000 on, the whole part
        // has two digits without help.
        const std::string expected = (k < 1000 ? "0" : "") + std::to_string(k / 100) + "." +
                                     (k % 100 < 10 ? "0" : "") + std::to_string(k % 100);
        // An assertion that stops at the first wrong value, since a rounding mistake could
        // otherwise report tens of thousands of them.
        ASSERT_EQ(TimerStringTool::changeTimerString(static_cast<float>(k) / 100.0f), expected) << k;
        // Each conversion adds two log lines, so emptying the log every thousand values keeps it
        // from growing to over 700,000 lines.
        if (k % 1000 == 0) engine::clearLogs();
    }
}

TEST_F(FormatTest, RemainTimeByKind) {
    // 5.678 is first rounded up to 5.68 and then split: the seconds kind gives 5, the other named
    // kind gives the decimals as a whole number, 68.
    EXPECT_FLOAT_EQ(TimerStringTool::getRemainTime(5.678f, 2, TimerStringTool::TIMER_KIND_SEC), 5.0f);
    EXPECT_FLOAT_EQ(TimerStringTool::getRemainTime(5.678f, 2, TimerStringTool::TIMER_KIND_MIRI), 68.0f);
    // A value that is neither named kind gives the rounded time in one piece. The casts to 0 and 7
    // reach that branch.
    EXPECT_FLOAT_EQ(TimerStringTool::getRemainTime(5.678f, 2, static_cast<TimerStringTool::TIMER_KIND>(0)),
                    5.68f);
    EXPECT_FLOAT_EQ(TimerStringTool::getRemainTime(9.999f, 2, static_cast<TimerStringTool::TIMER_KIND>(7)),
                    10.0f);
    // With no decimals the rounding itself reaches the whole second, so 5.678 gives 6 and not 5.
    EXPECT_FLOAT_EQ(TimerStringTool::getRemainTime(5.678f, 0, TimerStringTool::TIMER_KIND_SEC), 6.0f);
}

TEST_F(FormatTest, TimerTextLogsBothPartsBeforeClamping) {
    // The text for this call is 00.00, but the log keeps the -3 it was computed from. Only the log
    // matters here, so both results are dropped.
    TimerStringTool::changeTimerString(-3.0f);
    TimerStringTool::changeTimerString(5.678f);
    EXPECT_EQ(engine::peekLog(),
              (std::vector<std::string>{"remainSec:-3", "remainMiri:0", "remainSec:5", "remainMiri:68"}));
}

TEST_F(FormatTest, ThousandsGrouping) {
    // Groups of three are counted from the right, and the sign stays outside them. The separator
    // goes in whole even when it is longer than one character. The smallest int is a case of its
    // own because its positive counterpart does not fit in an int.
    const struct {
        int value;
        const char* separator;
        const char* text;
    } cases[] = {
        {1234567, ",", "1,234,567"},
        {999, ",", "999"},
        {0, ",", "0"},
        {1000, ",", "1,000"},
        {100000, " ", "100 000"},
        {1234, "", "1234"},
        {12345, "'.", "12'.345"},
        {-1234567, ",", "-1,234,567"},
        {std::numeric_limits<int>::min(), ",", "-2,147,483,648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddCoinComma::addComma(c.value, c.separator), c.text) << c.value;
}

TEST_F(FormatTest, SplitSkipsEmptyTokens) {
    using Tokens = std::vector<std::string>;
    // Each character of the delimiter text splits on its own. In "x = y" the space, the equals
    // sign and the second space are three delimiters in a row, and the empty pieces between them
    // are dropped. Without delimiters the text stays in one piece.
    const struct {
        const char* text;
        const char* delimiters;
        Tokens tokens;
    } cases[] = {
        {"a,b,,c", ",", {"a", "b", "c"}},
        {",,a,b,,", ",", {"a", "b"}},
        {"key=value;x = y", "=; ", {"key", "value", "x", "y"}},
        {"one", ",", {"one"}},
        {"one two", "", {"one two"}},
        {"", ",", {}},
        {",,,", ",", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitString::splitStringData(c.text, c.delimiters), c.tokens) << '"' << c.text << '"';
}

// Sets the locale variables for one test and puts them back.
class LocaleGuard {
  public:
    LocaleGuard() {
        for (const char* name : kNames) {
            const char* v = getenv(name);
            // Copied into a string because the pointer from getenv() may not survive the changes
            // that follow. An empty optional records that the variable was unset, which differs
            // from set but empty.
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(name);
        }
    }
    ~LocaleGuard() {
        // Entries were saved in the order of kNames, so the same index finds the name. A variable
        // that was unset is removed again, not set to an empty text.
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i])
                setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    // In order of precedence. The language test fills its values in this same order and pairs them
    // by index, so the two must change together.
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

  private:
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(FormatTest, LanguageFileNameFollowsTheDeviceLanguage) {
    LocaleGuard guard;
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* name;
    } cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", "title_jp.png"},
        {nullptr, nullptr, "ja", "title_jp.png"},
        {nullptr, nullptr, "en_US.UTF-8", "title_en.png"},
        {nullptr, nullptr, "C", "title_en.png"},
        {nullptr, nullptr, nullptr, "title_en.png"},
        {"en_GB.UTF-8", nullptr, "ja_JP.UTF-8", "title_en.png"},  // LC_ALL wins
        {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", "title_jp.png"},  // then LC_MESSAGES
        {"", nullptr, "ja_JP.UTF-8", "title_jp.png"},             // an empty one does not count
    };
    for (const auto& c : cases) {
        // In each row a null pointer means the variable is unset and "" means it is set but empty.
        // All three are written for every row, so nothing carries over from the row before.
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        for (size_t i = 0; i < 3; ++i) {
            if (values[i])
                setenv(LocaleGuard::kNames[i], values[i], 1);
            else
                unsetenv(LocaleGuard::kNames[i]);
        }
        EXPECT_EQ(LanguageSelect::renameLanguage("title", "png"), c.name) << (c.lang ? c.lang : "(none)");
    }
    // The language code follows the device too.
    setenv("LANG", "ja_JP.UTF-8", 1);
    // The last row left LC_ALL empty and LC_MESSAGES unset, so LANG alone decides these two
    // checks.
    EXPECT_EQ(LanguageSelect::getCurrentLanguage(), LanguageSelect::LANGUAGE_JAPANESE);
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(LanguageSelect::getCurrentLanguage(), LanguageSelect::LANGUAGE_ENGLISH);
}

}  // namespace
