#include "engine/float_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

std::string shortestFloatText(float value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0.0f) return std::signbit(value) ? "-0" : "0";

    // The shortest %e form that reads back; nine significant digits always do for a float.
    char buf[48];
    for (int precision = 0; precision <= 8; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    std::string e(buf);
    std::string sign;
    if (e[0] == '-') {
        sign = "-";
        e.erase(0, 1);
    }
    const size_t ePos = e.find('e');
    std::string digits = e.substr(0, 1) + (ePos > 1 ? e.substr(2, ePos - 2) : "");
    const int exponent = std::atoi(e.c_str() + ePos + 1);
    const int n = static_cast<int>(digits.size());

    std::string fixed;
    if (exponent >= n - 1) {
        // A whole number written fixed shows all its digits exactly, as printf's %.0f does.
        char whole[48];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
        fixed = whole;
    } else if (exponent >= 0) {
        fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                digits.substr(static_cast<size_t>(exponent + 1));
    } else {
        fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    // %e already writes the exponent as to_chars does: a sign and at least two digits.
    const std::string scientific = e;
    return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

}  // namespace engine
