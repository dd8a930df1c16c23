// Every listed image is in the asset directory, with the sizes the code relies on and
// transparency where sprites need it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/assets/listed_names.h"

namespace {

const std::string kAssetDir = HOOPSTREAK_ASSET_DIR;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The file as decoded, or null with the reason in the test log.
Surface loadRaw(const std::string& name) {
    Surface s(IMG_Load((kAssetDir + "/" + name).c_str()));
    if (!s) ADD_FAILURE() << name << ": " << IMG_GetError();
    return s;
}

// The file converted to RGBA bytes, for reading pixels.
Surface loadRgba(const std::string& name) {
    Surface raw = loadRaw(name);
    if (!raw) return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

Uint8 alphaAt(SDL_Surface* s, int x, int y) {
    return static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3];
}

// Largest alpha in a rectangle.
Uint8 maxAlpha(SDL_Surface* s, int x0, int y0, int w, int h) {
    Uint8 m = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            m = std::max(m, alphaAt(s, x, y));
    return m;
}

// The bounding box of the pixels with alpha above a threshold, in image pixels (right and bottom exclusive);
// empty (right <= left) when there are none.
struct Ink {
    int left = 0, top = 0, right = 0, bottom = 0;
};
Ink inkBox(SDL_Surface* s, int x0, int y0, int w, int h, Uint8 threshold) {
    Ink box{x0 + w, y0 + h, x0, y0};
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (alphaAt(s, x, y) > threshold) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + 1);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

struct Size {
    int width = 0;  // 0: any size that fits on the 640 x 1136 screen
    int height = 0;
};

// The sizes the code depends on; every other listed image may have any size that fits on the screen.
std::map<std::string, Size> fixedSizes() {
    std::map<std::string, Size> sizes = {
        // Full-screen backgrounds.
        {"logo_1136.jpg", {640, 1136}},
        {"back_title.jpg", {640, 1136}},
        {"back_game.jpg", {640, 1136}},
        {"back_goal.jpg", {640, 1136}},
        // The gauge: the band is stretched from a track-tall image, the marker is 124 tall.
        {"ui_game_gauge_enable.png", {0, 750}},
        {"ui_game_gauge_ball.png", {0, 124}},
        // Digit strips: 13 cells side by side.
        {"number_game_time.png", {46 * 13, 60}},
        {"number_result_time.png", {64 * 13, 76}},
        {"number_result_score.png", {34 * 13, 42}},
        {"number_game_score.png", {70 * 13, 112}},
        // Star frames: five of 55 x 55 side by side.
        {"effect_result_star.png", {55 * 5, 55}},
    };
    // Five 500 x 70 condition strips stacked from the top.
    for (int i = 1; i <= 3; ++i) {
        sizes["label_goal_condition" + std::to_string(i) + "_off.png"] = {500, 350};
        sizes["label_goal_condition" + std::to_string(i) + "_on.png"] = {500, 350};
    }
    return sizes;
}

// Every image the game ships, from the list of asset names.
std::vector<std::string> listedImages() {
    return asset_test::listedNames().withExtension({".png", ".jpg"});
}

TEST(AssetImages, EveryListedImageLoadsWithTheSizeTheCodeUses) {
    const auto images = listedImages();
    ASSERT_FALSE(images.empty());
    const auto sizes = fixedSizes();
    // A size for a name off the list would never be checked.
    for (const auto& [name, size] : sizes)
        EXPECT_TRUE(asset_test::listedNames().contains(name))
            << name << " has a fixed size but is not listed";
    for (const std::string& name : images) {
        SCOPED_TRACE(name);
        Surface s = loadRaw(name);
        if (!s) continue;
        const auto fixed = sizes.find(name);
        const Size r = fixed == sizes.end() ? Size{} : fixed->second;
        // A fixed size must be exact; any other sprite must fit on the screen.
        if (r.width) {
            EXPECT_EQ(s->w, r.width);
        } else {
            EXPECT_LE(s->w, 640);
        }
        if (r.height) {
            EXPECT_EQ(s->h, r.height);
        } else {
            EXPECT_LE(s->h, 1136);
        }
        // A sprite with nothing visible would be a silent failure on screen.
        Surface rgba = loadRgba(name);
        ASSERT_TRUE(rgba);
        EXPECT_GT(maxAlpha(rgba.get(), 0, 0, rgba->w, rgba->h), 200);
    }
}

TEST(AssetImages, PngSpritesCarryAlphaAndJpegBackgroundsAreOpaque) {
    for (const std::string& name : listedImages()) {
        SCOPED_TRACE(name);
        Surface s = loadRaw(name);
        if (!s) continue;
        const bool alpha = SDL_ISPIXELFORMAT_ALPHA(s->format->format);
        if (name.ends_with(".jpg")) {
            EXPECT_FALSE(alpha);
            continue;
        }
        // PNGs are palettes where that keeps the picture: one whose only see-through entry is fully clear
        // decodes with a colour key, and an opaque picture's palette has no see-through entry at all.
        EXPECT_TRUE(alpha || SDL_HasColorKey(s.get()) || SDL_ISPIXELFORMAT_INDEXED(s->format->format));
    }
}

// The marker is a ring: clear in the corners, solid on its rim, and the band shows through it wherever they
// overlap, even at the band's narrowest (5 % of the track, 37.5 points), at every density.
TEST(AssetImages, TheMarkerLeavesTheNarrowestBandReadableWhereverTheyOverlap) {
    for (const std::string set : {"", "2x/", "3x/"}) {
        SCOPED_TRACE(set);
        Surface ball = loadRgba(set + "ui_game_gauge_ball.png");
        Surface band = loadRgba(set + "ui_game_gauge_enable.png");
        if (!ball || !band) continue;
        const int w = ball->w, h = ball->h, density = h / 124;
        EXPECT_EQ(alphaAt(ball.get(), 0, 0), 0);
        EXPECT_EQ(alphaAt(ball.get(), w - 1, h - 1), 0);
        for (auto [x, y] :
             {std::pair{w / 2, 4 * density}, {w / 2, h - 1 - 4 * density}, {4 * density, h / 2}})
            EXPECT_EQ(alphaAt(ball.get(), x, y), 255) << x << ", " << y;
        // The band, centred under the marker, from touching its top to touching its bottom.
        const int bandW = band->w, bandH = static_cast<int>(std::lround(750 * 0.05 * density));
        const int left = (w - bandW) / 2;
        double worst = 1;
        for (int top = 1 - bandH; top < h; ++top) {
            int seen = 0;
            for (int y = top; y < top + bandH; ++y)
                for (int x = left; x < left + bandW; ++x)
                    seen += y < 0 || y >= h || alphaAt(ball.get(), x, y) <= 100;
            worst = std::min(worst, double(seen) / (bandW * bandH));
        }
        EXPECT_GT(worst, 1.0 / 3) << "the share of the band that shows where it shows least";
    }
}

// Round and pill shapes: nothing in the corners, solid in the middle.
TEST(AssetImages, ShapedSpritesAreClearInTheCornersAndSolidInTheMiddle) {
    std::vector<std::string> shaped = {"label_title_goal.png", "label_result_best_time.png",
                                       "label_goal_medal_bronze.png", "label_goal_medal_silver.png",
                                       "label_goal_medal_gold.png"};
    for (const std::string& name : listedImages()) {
        if (name.starts_with("button_")) shaped.push_back(name);
    }
    ASSERT_EQ(shaped.size(), 5u + 24u);
    for (const std::string& name : shaped) {
        SCOPED_TRACE(name);
        Surface s = loadRgba(name);
        if (!s) continue;
        const int w = s->w, h = s->h;
        EXPECT_EQ(alphaAt(s.get(), 0, 0), 0);
        EXPECT_EQ(alphaAt(s.get(), w - 1, 0), 0);
        EXPECT_EQ(alphaAt(s.get(), 0, h - 1), 0);
        EXPECT_EQ(alphaAt(s.get(), w - 1, h - 1), 0);
        EXPECT_EQ(alphaAt(s.get(), w / 2, h / 2), 255);
    }
}

TEST(AssetImages, PlayerFramesShareOneSizeAndOnlyCoverThePlayer) {
    Surface first = loadRgba("content_game_player_1.png");
    ASSERT_TRUE(first);
    for (int i = 1; i <= 17; ++i) {
        const std::string name = "content_game_player_" + std::to_string(i) + ".png";
        SCOPED_TRACE(name);
        Surface s = loadRgba(name);
        if (!s) continue;
        EXPECT_EQ(s->w, first->w);
        EXPECT_EQ(s->h, first->h);
        // The frame is laid over the court: its border must let the court show through.
        EXPECT_EQ(maxAlpha(s.get(), 0, 0, s->w, 2), 0);
        EXPECT_EQ(maxAlpha(s.get(), 0, 0, 2, s->h), 0);
        EXPECT_EQ(maxAlpha(s.get(), s->w - 2, 0, 2, s->h), 0);
    }
}

// The text engine cuts cell i at x = i * width; a glyph that spills over a cell edge shows up as a sliver
// on its neighbour.
TEST(AssetImages, DigitStripsHoldOneGlyphPerCellClearOfTheCellEdges) {
    struct Strip {
        const char* name;
        int cellW;
        const char* table;  // the character each cell shows; ' ' is blank
    };
    const Strip strips[] = {
        {"number_game_time.png", 46, "0123456789+- "},
        {"number_game_score.png", 70, "0123456789+- "},
        {"number_result_time.png", 64, "0123456789.+-"},
        {"number_result_score.png", 34, "0123456789.+-"},
    };
    for (const Strip& strip : strips) {
        SCOPED_TRACE(strip.name);
        Surface s = loadRgba(strip.name);
        if (!s) continue;
        ASSERT_EQ(s->w, strip.cellW * 13);
        EXPECT_EQ(maxAlpha(s.get(), 0, 0, s->w, 1), 0) << "top row";
        for (int cell = 0; cell < 13; ++cell) {
            SCOPED_TRACE("cell " + std::to_string(cell));
            const int x0 = cell * strip.cellW;
            EXPECT_EQ(maxAlpha(s.get(), x0, 0, 1, s->h), 0) << "left edge";
            EXPECT_EQ(maxAlpha(s.get(), x0 + strip.cellW - 1, 0, 1, s->h), 0) << "right edge";
            const Uint8 ink = maxAlpha(s.get(), x0, 0, strip.cellW, s->h);
            if (strip.table[cell] == ' ') {
                EXPECT_EQ(ink, 0);
            } else {
                EXPECT_EQ(ink, 255);
            }
        }
    }
}

// Digits are spaced by their cells, so a face that leaves much of its cell empty reads as separate
// digits ("4 5"). The dark outline vanishes on the dark plates behind every count: only the light face
// counts.
TEST(AssetImages, DigitFacesSpanMostOfTheirCells) {
    struct Strip {
        const char* name;
        int cellW;
    };
    const Strip strips[] = {{"number_game_time.png", 46},
                            {"number_game_score.png", 70},
                            {"number_result_time.png", 64},
                            {"number_result_score.png", 34}};
    for (const Strip& strip : strips) {
        SCOPED_TRACE(strip.name);
        Surface s = loadRgba(strip.name);
        if (!s) continue;
        for (int digit = 0; digit <= 9; ++digit) {
            SCOPED_TRACE("digit " + std::to_string(digit));
            int left = strip.cellW, right = -1;
            for (int y = 0; y < s->h; ++y) {
                for (int x = 0; x < strip.cellW; ++x) {
                    const Uint8* p =
                        static_cast<const Uint8*>(s->pixels) + y * s->pitch + (digit * strip.cellW + x) * 4;
                    if (p[3] > 200 && std::max({p[0], p[1], p[2]}) > 160) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            EXPECT_GE(right - left + 1, strip.cellW * 0.75);
        }
    }
}

// Sprites the game scales about their centres: at their largest they must stay in their room on the screen
// (image rows from the top; the positions are the scenes' own).
TEST(AssetImages, ZoomedSpritesKeepToTheirRoomAtTheirLargest) {
    struct Room {
        double left, top, right, bottom;
    };
    struct Case {
        std::string name;
        double x, y;  // the sprite's centre on the screen
        double zoom;
        Room room;
    };
    const Room screen{0, 0, 640, 1136};
    std::vector<Case> cases = {
        // Bounces to 1.5 at (W / 2 + 50, H / 2 + 270).
        {"effect_game_niceshot.png", 370, 1136 - 838, 1.5, screen},
        // Bounces to 1.5 at (E_W - 100, E_H - 100), inside the result card and above the run's row.
        {"label_result_best_time.png", 540, 100, 1.5, {30, 36, 610, 160}},
        // Drops from 4 times its size at 190 right of the screen centre, inside the list's card.
        {"label_goal_condition_clear.png", 510, 353, 4, {48, 0, 592, 1136}},
    };
    // Pops in at 2 at (W / 2, H / 2 + 300), under the heads-up bar, above the tutorial card that shows with
    // it, and right of the gauge.
    for (int n = 1; n <= 3; ++n)
        cases.push_back(
            {"ui_game_countdown_" + std::to_string(n) + ".png", 320, 268, 2, {126, 150, 640, 418}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = loadRgba(c.name);
        if (!s) continue;
        // Faint anti-aliasing at the rim does not count.
        const Ink ink = inkBox(s.get(), 0, 0, s->w, s->h, 16);
        ASSERT_GT(ink.right, ink.left);
        auto onScreen = [&](double px, double centre, double size) {
            return centre + (px - size / 2) * c.zoom;
        };
        EXPECT_GE(onScreen(ink.left, c.x, s->w), c.room.left);
        EXPECT_LE(onScreen(ink.right, c.x, s->w), c.room.right);
        EXPECT_GE(onScreen(ink.top, c.y, s->h), c.room.top);
        EXPECT_LE(onScreen(ink.bottom, c.y, s->h), c.room.bottom);
    }
}

// The tutorial message sits 50 right of its back's centre; its lines must still be centred on the back's
// card, and the card must hide the court behind them.
TEST(AssetImages, TutorialMessageIsCentredOnItsOpaqueCard) {
    Surface back = loadRgba("ui_game_message_tutorial_back.png");
    Surface message = loadRgba("ui_game_message_tutorial.png");
    ASSERT_TRUE(back && message);
    // The card: the opaque run of a row below the arrow that points at the gauge.
    const int mid = back->h * 7 / 8;
    int cardLeft = -1, cardRight = -1;
    for (int x = 0; x < back->w; ++x) {
        if (alphaAt(back.get(), x, mid) == 255) {
            if (cardLeft < 0) cardLeft = x;
            cardRight = x + 1;
        }
    }
    ASSERT_GE(cardLeft, 0);
    for (int x = cardLeft; x < cardRight; ++x)
        ASSERT_EQ(alphaAt(back.get(), x, mid), 255) << "x " << x;
    const Ink text = inkBox(message.get(), 0, 0, message->w, message->h, 16);
    ASSERT_GT(text.right, text.left);
    const double textCentre = back->w / 2.0 + 50 + (text.left + text.right) / 2.0 - message->w / 2.0;
    EXPECT_NEAR(textCentre, (cardLeft + cardRight) / 2.0, 3);
}

TEST(AssetImages, StarStripHoldsFiveSeparateStars) {
    Surface s = loadRgba("effect_result_star.png");
    ASSERT_TRUE(s);
    for (int f = 0; f < 5; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const int x0 = f * 55;
        EXPECT_EQ(alphaAt(s.get(), x0 + 27, 27), 255);
        EXPECT_EQ(maxAlpha(s.get(), x0, 0, 4, 4), 0);
        EXPECT_EQ(maxAlpha(s.get(), x0 + 51, 51, 4, 4), 0);
        EXPECT_EQ(maxAlpha(s.get(), x0, 0, 1, 55), 0) << "frames must not touch";
    }
}

// Row r of a page is cut at y = 70 r; the lit version must look different from the unlit one row by row.
TEST(AssetImages, ConditionPagesHoldFiveFilledStripsThatLightUp) {
    for (int page = 1; page <= 3; ++page) {
        Surface off = loadRgba("label_goal_condition" + std::to_string(page) + "_off.png");
        Surface on = loadRgba("label_goal_condition" + std::to_string(page) + "_on.png");
        if (!off || !on) continue;
        for (int row = 0; row < 5; ++row) {
            SCOPED_TRACE("page " + std::to_string(page) + " row " + std::to_string(row));
            const int mid = row * 70 + 35;
            EXPECT_EQ(alphaAt(off.get(), 250, mid), 255);
            EXPECT_EQ(alphaAt(on.get(), 250, mid), 255);
            // Rows are separate strips: the line between two rows is clear.
            EXPECT_EQ(maxAlpha(off.get(), 0, row * 70, 500, 1), 0);
            long diff = 0;
            for (int y = row * 70; y < row * 70 + 70; ++y) {
                const Uint8* a = static_cast<const Uint8*>(off->pixels) + y * off->pitch;
                const Uint8* b = static_cast<const Uint8*>(on->pixels) + y * on->pitch;
                for (int x = 0; x < 500 * 4; ++x)
                    diff += std::abs(a[x] - b[x]);
            }
            EXPECT_GT(diff / (500.0 * 70), 20.0) << "lit and unlit strips look alike";
        }
    }
}

// Each denser copy is the same picture with more pixels: density times the 1x size exactly (the engine
// takes content sizes from it), and, boxed down to 1x, within a few levels of the 1x file, so no drawing
// was left at a fixed pixel size. The 2x and 3x sets are complete, and every folder holds only listed names.
TEST(AssetImages, DenserCopiesAreThe1xPictureWithDensityTimesThePixels) {
    namespace fs = std::filesystem;
    int folders = 0;
    for (const auto& dir : fs::directory_iterator(kAssetDir)) {
        const std::string folder = dir.path().filename().string();
        if (!dir.is_directory() || !folder.ends_with("x")) continue;
        const int density = std::stoi(folder);
        ASSERT_GE(density, 2) << folder;
        ++folders;
        for (const auto& file : fs::directory_iterator(dir.path())) {
            const std::string name = file.path().filename().string();
            SCOPED_TRACE(folder + "/" + name);
            EXPECT_TRUE(asset_test::listedNames().contains(name)) << "not in " << HOOPSTREAK_ASSET_NAMES;
            Surface base = loadRgba(name);
            Surface dense = loadRgba(folder + "/" + name);
            if (!base || !dense) continue;
            ASSERT_EQ(dense->w, base->w * density);
            ASSERT_EQ(dense->h, base->h * density);
            if (density > 3) continue;  // the large zoom copies: their size is what counts
            // Colour is compared premultiplied: the colour of a nearly clear pixel does not show.
            auto level = [](const SDL_Surface* img, int x, int y, int c) {
                const Uint8* p = static_cast<const Uint8*>(img->pixels) + y * img->pitch + x * 4;
                return c == 3 ? p[3] : p[c] * p[3] / 255;
            };
            double diff = 0;
            for (int y = 0; y < base->h; ++y) {
                for (int x = 0; x < base->w; ++x) {
                    for (int c = 0; c < 4; ++c) {
                        int sum = 0;
                        for (int dy = 0; dy < density; ++dy)
                            for (int dx = 0; dx < density; ++dx)
                                sum += level(dense.get(), x * density + dx, y * density + dy, c);
                        diff += std::abs(sum / (density * density) - level(base.get(), x, y, c));
                    }
                }
            }
            EXPECT_LT(diff / (base->w * base->h * 4.0), 4.0) << "mean level difference from the 1x file";
        }
    }
    EXPECT_GE(folders, 2);
    for (const std::string& name : listedImages()) {
        for (const char* set : {"2x/", "3x/"})
            EXPECT_TRUE(fs::is_regular_file(kAssetDir + "/" + set + name)) << set << name;
    }
}

}  // namespace
