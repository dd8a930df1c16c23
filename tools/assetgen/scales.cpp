#include "tools/assetgen/scales.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace assetgen {
namespace {

struct Zoom {
    std::string_view prefix;  // a file name or the start of one
    double scale;
};

// Read off the game's actions: the scale each image is set to or animated through at its largest.
constexpr Zoom kZooms[] = {
    {"button_", 1.1},                         // every button swells to 1.1 while pressed
    {"ui_game_countdown_", 2.0},              // each number starts at 2 and shrinks to 1
    {"effect_game_niceshot.png", 1.5},        // the bounce peaks at 1.5
    {"ui_game_goal.png", 1.5},                // the finish banner's bounce
    {"label_title_goal.png", 1.5},            // the new-goal label's bounce on the title and the result
    {"label_result_best_time.png", 1.5},      // the new-record badge's bounce
    {"label_goal_condition_clear.png", 4.0},  // the CLEAR stamp drops from 4
    {"label_goal_medal_", 10.0},              // a medal flies in from 10
};

}  // namespace

double largestZoom(const std::string& file) {
    for (const Zoom& z : kZooms)
        if (std::string_view(file).starts_with(z.prefix)) return z.scale;
    return 1.0;
}

std::vector<int> densitiesFor(const std::string& file) {
    std::vector<int> out(std::begin(kSets), std::end(kSets));
    const double zoom = largestZoom(file);
    if (zoom > 1.0) {
        for (int set : kSets)
            out.push_back(static_cast<int>(std::ceil(set * zoom - 1e-6)));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string pathAtDensity(const std::string& file, int density) {
    return density == 1 ? file : std::to_string(density) + "x/" + file;
}

}  // namespace assetgen
