// Small stateless text tools: timer texts, thousands grouping, splitting, and file names by language.
#pragma once

#include <string>
#include <vector>

namespace lib::tool {

// Seconds as fixed-point text, rounded up to the shown decimals ("05.68").
class TimerStringTool {
  public:
    // Fixed underlying type, so any int may be passed as a kind.
    enum TIMER_KIND : int {
        TIMER_KIND_SEC = 1,   // the whole seconds
        TIMER_KIND_MIRI = 2,  // the fraction, as an integer of `digits` decimals
    };

    // The time rounded up to `digits` decimals (single precision), or one part of it by `kind`; any other
    // kind gives the rounded time itself.
    static float getRemainTime(float seconds, int digits, TIMER_KIND kind);

    // whole (padded to intDigits) + separator + fraction (padded to digits); negative times show as zero.
    static std::string changeTimerString(float seconds, int digits, const std::string& separator,
                                         int intDigits);
    static std::string changeTimerString(float seconds);  // (seconds, 2, ".", 2)
    static std::string changeTimerString(float seconds, int digits);
    static std::string changeTimerString(float seconds, int digits, const std::string& separator);
};

class AddCoinComma {
  public:
    // 1234567 -> "1,234,567" with "," as separator; negative values get a leading minus.
    static std::string addComma(int value, const std::string& separator);
};

class SplitString {
  public:
    // The tokens between runs of any of the delimiter bytes; empty tokens are skipped.
    static std::vector<std::string> splitStringData(const std::string& text, const std::string& delimiters);
};

class LanguageSelect {
  public:
    static constexpr int LANGUAGE_ENGLISH = 0;
    static constexpr int LANGUAGE_JAPANESE = 9;

    // The device language: Japanese when the locale (LC_ALL, LC_MESSAGES, LANG, the first one set) is "ja".
    static int getCurrentLanguage();
    // base + "_jp." + extension on a Japanese device, else base + "_en." + extension.
    static std::string renameLanguage(const std::string& base, const std::string& extension);
};

}  // namespace lib::tool
