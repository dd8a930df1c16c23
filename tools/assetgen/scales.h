// The resolutions every image is drawn at: the 1x, 2x and 3x sets for screens of one, two and three pixels
// per design unit, and for images the game zooms, the density of their largest size on screen at each set.
// A density of d goes to the folder "dx/" beside the 1x files (1x stays where it always was).
#pragma once

#include <string>
#include <vector>

namespace assetgen {

inline constexpr int kSets[] = {1, 2, 3};

// The largest scale the game draws the image at (1 for an image it never enlarges).
double largestZoom(const std::string& file);
// Every density to draw the image at, ascending, from 1.
std::vector<int> densitiesFor(const std::string& file);
// The image's path under the asset directory at a density.
std::string pathAtDensity(const std::string& file, int density);

}  // namespace assetgen
