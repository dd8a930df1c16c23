// The four digit strips: 13 equal cells side by side, each glyph centred in its cell and clear of the edges,
// so the game can cut any cell out of the strip.
#include <cairo.h>

#include <algorithm>
#include <string>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/draw.h"
#include "tools/assetgen/palette.h"

namespace assetgen {
namespace {

namespace pal = palette;

constexpr int kCells = 13;
// The game's own tables: numbers use cells 10 and 11 for the signs; the result and title texts read their
// strings with a table that puts the point first.
constexpr const char* kGameTable = "0123456789+- ";
constexpr const char* kResultTable = "0123456789.+-";

struct Strip {
    const char* file;
    int cellW, cellH;
    const char* table;
    Rgba top, bottom;
    double outline;  // as a fraction of the cell height
};

// DejaVu's digits are wide; squeeze them sideways until the widest fits the cell.
void drawStrip(Canvas& c, const Strip& s) {
    cairo_t* cr = c.cr();
    const double outline = s.cellH * s.outline;
    const double pad = std::max(2.0, s.cellW * 0.06);
    // Digit height (cap height is 0.73 em in DejaVu Sans Bold) takes 80 % of the cell.
    const double size = (s.cellH * 0.8 - 2 * outline) / 0.73;
    double widest = 0;
    for (char d = '0'; d <= '9'; ++d)
        widest = std::max(widest, textWidth(cr, std::string(1, d), size));
    const double room = s.cellW - 2 * pad - 2 * outline;
    const double squeeze = std::min(1.0, room / widest);
    TextStyle style;
    style.size = size;
    style.fill = s.top;
    style.fillBottom = s.bottom;
    style.outline = pal::kInk;
    style.outlineWidth = outline;
    for (int i = 0; i < kCells; ++i) {
        const char ch = s.table[i];
        if (ch == ' ') continue;
        cairo_save(cr);
        cairo_rectangle(cr, i * s.cellW, 0, s.cellW, s.cellH);
        cairo_clip(cr);
        cairo_translate(cr, i * s.cellW + s.cellW / 2.0, s.cellH / 2.0);
        cairo_scale(cr, squeeze, 1);
        // The point sits on the baseline, the signs in the middle, like the digits around them.
        const double capHalf = size * 0.73 / 2;
        const double y = ch == '.' ? capHalf - size * 0.12 : 0;
        drawText(cr, std::string(1, ch), 0, y, style);
        cairo_restore(cr);
    }
}

}  // namespace

void addDigits(std::vector<ImageJob>& jobs) {
    const Strip strips[] = {
        // The streak banner's count.
        {"number_game_time.png", 46, 60, kGameTable, pal::kGoldLight, pal::kGold, 0.07},
        // The run's count on the result panel.
        {"number_result_time.png", 64, 76, kResultTable, pal::kGoldLight, pal::kOrange, 0.065},
        // Best and runs played on the result panel, the best on the title.
        {"number_result_score.png", 34, 42, kResultTable, pal::kWhite, pal::kGreyLight, 0.075},
        // The shot counter during play.
        {"number_game_score.png", 70, 112, kGameTable, pal::kWhite, hex(0xD8E2F0), 0.055},
    };
    for (const Strip& s : strips) {
        jobs.push_back({s.file, s.cellW * kCells, s.cellH, [s](Canvas& c) { drawStrip(c, s); }});
    }
}

}  // namespace assetgen
