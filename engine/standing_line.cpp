/*
 * Holds one line of text and its steady-clock deadline: a new line replaces both, and the first
 * read at or past the deadline clears the text.
 */
#include "engine/standing_line.h"

#include <chrono>

namespace engine {

namespace {

struct Standing {
    std::string text;
    std::chrono::steady_clock::time_point until;
};

Standing& standing() {
    static Standing s;
    return s;
}

}  // namespace

void showStandingLine(const std::string& text, double seconds) {
    Standing& s = standing();
    s.text = text;
    s.until =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds));
}

const std::string& standingLineText() {
    static const std::string none;
    Standing& s = standing();
    // This reference is to the held string itself, so a later set or expiry changes what the
    // caller sees.
    if (s.text.empty() || std::chrono::steady_clock::now() < s.until) return s.text;
    s.text.clear();
    return none;
}

}  // namespace engine
