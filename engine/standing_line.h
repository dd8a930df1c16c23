// The leaderboard's line for the run just played ("Today #12 of 1,204 · top 1 %"), which the hosts draw in
// the bottom strip for a few seconds after the board answers. The game's thread alone sets and reads it.
#pragma once

#include <string>

namespace engine {

// Shows `text` from now for `seconds`.
void showStandingLine(const std::string& text, double seconds);
// The line shown now: "" when none is, or its time is over.
const std::string& standingLineText();

}  // namespace engine
