// The list of everything assetgen makes. Each theme file adds its own entries.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/sound_jobs.h"

namespace assetgen {

struct ImageJob {
    std::string file;  // name in the asset directory, with extension
    int width = 0;
    int height = 0;
    std::function<void(Canvas&)> draw;
};

void addBackgrounds(std::vector<ImageJob>& jobs);
void addPanels(std::vector<ImageJob>& jobs);
void addButtons(std::vector<ImageJob>& jobs);
void addGauge(std::vector<ImageJob>& jobs);
void addGameEffects(std::vector<ImageJob>& jobs);
void addPlayer(std::vector<ImageJob>& jobs);
void addDigits(std::vector<ImageJob>& jobs);
void addGoals(std::vector<ImageJob>& jobs);

// One picture of every image, scaled down, with its name, for review.
struct SheetEntry {
    const std::string* name;
    cairo_surface_t* surface;
};
bool writeContactSheet(const std::vector<SheetEntry>& entries, const std::string& path, std::string* error);

}  // namespace assetgen
