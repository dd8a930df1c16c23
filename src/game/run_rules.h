// The rules of a run in one place: how the shot count raises the level, and what the level does to the
// band and the marker. Pure functions; the counter, the level handler and the gauge call them.
#pragma once

#include <iterator>

#include "engine/geometry.h"

namespace game::rules {

// Levels: each step of five levels costs more shots a level (the first five levels 2 shots each, ...).
inline constexpr int LEVELS_PER_STEP = 5;
inline constexpr int SHOTS_PER_LEVEL[] = {2, 4, 6, 8, 11, 13, 15, 18, 21, 24};
inline constexpr int MAX_LEVEL = 51;

// The band, as a scale of the 750-point track (unitless): it starts at 0.3 and shrinks each level.
inline constexpr float BAND_SCALE_START = 0.3f;
inline constexpr float BAND_SCALE_STEP = 0.015f;
inline constexpr float BAND_SCALE_MIN = 0.05f;

// The marker, in design units per frame (the gauge moves per frame at 60 Hz, not per second).
inline constexpr float MARKER_SPEED_START = 10.0f;
inline constexpr float MARKER_SPEED_STEP = 1.2f;

// Every fifth good shot runs the success eye-catch.
inline constexpr int EYE_CATCH_EVERY = 5;

// The level `shots` good shots earn: 1 with none, MAX_LEVEL at most.
constexpr int levelForShots(int shots) {
    int start = 0;
    for (int k = 0; k < static_cast<int>(std::size(SHOTS_PER_LEVEL)); ++k) {
        const int next = start + LEVELS_PER_STEP * SHOTS_PER_LEVEL[k];
        if (shots < next) return LEVELS_PER_STEP * k + (shots - start) / SHOTS_PER_LEVEL[k] + 1;
        start = next;
    }
    return MAX_LEVEL;
}

// The band at a level: its height as a scale of the track, and the tint its picture is drawn with.
struct Band {
    float scale;
    engine::Color3B tint;
};
constexpr Band bandAt(int level) {
    const float scale = BAND_SCALE_START - static_cast<float>(level - 1) * BAND_SCALE_STEP;
    return {scale < BAND_SCALE_MIN ? BAND_SCALE_MIN : scale, engine::Color3B(255, 255, 255)};
}

// The marker's speed at a level, in design units per frame.
constexpr float markerSpeedAt(int level) {
    return MARKER_SPEED_START + static_cast<float>(level - 1) * MARKER_SPEED_STEP;
}

// Whether the count of good shots just reached runs the success eye-catch.
constexpr bool isEyeCatchShot(int shots) {
    return shots != 0 && shots % EYE_CATCH_EVERY == 0;
}

}  // namespace game::rules
