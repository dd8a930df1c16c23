// Shortest round-trip text of a float, for standard libraries without floating-point std::to_chars
// (the browser build's). Same text as std::to_chars(float) in the C locale.
#pragma once

#include <string>

namespace engine {

// The fewest significant digits that read back as the same float, written fixed or with an exponent,
// whichever is shorter (fixed on a tie): 0.1 -> "0.1", 100000 -> "1e+05", 1.5e-07 -> "1.5e-07".
std::string shortestFloatText(float value);

}  // namespace engine
