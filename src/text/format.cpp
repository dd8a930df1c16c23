#include "text/format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "engine/log.h"

namespace lib::tool {
namespace {

// Saturating, so that a huge time or digit count is no undefined behaviour; NaN is 0.
int toInt32(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (v < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

float TimerStringTool::getRemainTime(float seconds, int digits, TIMER_KIND kind) {
    // In double: the product of two floats is exact there, so the rounding is decided on the time itself.
    const double a = std::pow(10.0, digits);
    const double product = a * static_cast<double>(seconds);
    // 0.3 is stored as 0.30000001: a time that is the float of a decimal with `digits` places is that
    // decimal, or round times would show one unit more than they are.
    const double nearest = std::round(product);
    const double units = static_cast<float>(nearest / a) == seconds ? nearest : std::ceil(product);
    const double whole = std::floor(units / a);
    switch (kind) {
        case TIMER_KIND_SEC:
            return static_cast<float>(whole);
        case TIMER_KIND_MIRI:
            // The remainder in whole units, never a hair below them (truncation would lose one).
            return static_cast<float>(std::clamp(units - a * whole, 0.0, std::max(a - 1.0, 0.0)));
        default:
            return static_cast<float>(units / a);
    }
}

std::string TimerStringTool::changeTimerString(float seconds, int digits, const std::string& separator,
                                               int intDigits) {
    int whole = toInt32(getRemainTime(seconds, digits, TIMER_KIND_SEC));
    int fraction = toInt32(getRemainTime(seconds, digits, TIMER_KIND_MIRI));
    engine::log("remainSec:%d", whole);
    engine::log("remainMiri:%d", fraction);
    if (whole < 0) {
        whole = 0;
        fraction = 0;
    } else if (fraction < 0) {
        fraction = 0;
    }

    std::ostringstream out;
    for (int k = intDigits - 1; k >= 1; --k) {
        if (static_cast<double>(whole) < std::pow(10.0, k)) out << "0";
    }
    out << whole << separator;
    for (int k = digits - 1; k >= 1; --k) {
        if (static_cast<float>(fraction) < std::pow(10.0f, static_cast<float>(k))) out << "0";
    }
    out << fraction;
    return out.str();
}

std::string TimerStringTool::changeTimerString(float seconds) {
    return changeTimerString(seconds, 2, ".", 2);
}

std::string TimerStringTool::changeTimerString(float seconds, int digits) {
    return changeTimerString(seconds, digits, ".", 2);
}

std::string TimerStringTool::changeTimerString(float seconds, int digits, const std::string& separator) {
    return changeTimerString(seconds, digits, separator, 2);
}

std::string AddCoinComma::addComma(int value, const std::string& separator) {
    std::ostringstream out;
    // Through 64 bits so that the lowest int has an absolute value too.
    int64_t magnitude = value;
    if (magnitude < 0) {
        out << "-";
        magnitude = -magnitude;
    }
    const std::string digits = std::to_string(magnitude);
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out << digits[i];
        const size_t position = n - 1 - i;  // counted from the right, the last digit being 0
        if (position != 0 && position % 3 == 0) out << separator;
    }
    return out.str();
}

std::vector<std::string> SplitString::splitStringData(const std::string& text,
                                                      const std::string& delimiters) {
    std::vector<std::string> tokens;
    size_t start = text.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        const size_t end = text.find_first_of(delimiters, start);
        tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = text.find_first_not_of(delimiters, end);
    }
    return tokens;
}

int LanguageSelect::getCurrentLanguage() {
    // The desktop's device language is its message locale, in POSIX precedence.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        const std::string locale = value;
        const bool japanese = locale.rfind("ja", 0) == 0 && (locale.size() == 2 || locale[2] == '_' ||
                                                             locale[2] == '.' || locale[2] == '@');
        return japanese ? LANGUAGE_JAPANESE : LANGUAGE_ENGLISH;
    }
    return LANGUAGE_ENGLISH;
}

std::string LanguageSelect::renameLanguage(const std::string& base, const std::string& extension) {
    std::ostringstream out;
    out << base << (getCurrentLanguage() == LANGUAGE_JAPANESE ? "_jp." : "_en.") << extension;
    return out.str();
}

}  // namespace lib::tool
