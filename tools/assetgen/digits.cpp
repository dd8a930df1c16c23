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

// The cells set the glyphs' spacing, so a digit that leaves much of its cell empty reads as spaced out on
// the dark plates behind every count. The digits fill their cells: tall, each stretched or squeezed sideways
// until it spans most of the cell, with a thin outline. The narrow 1 is widened less, so its stem stays a
// stem.
void drawStrip(Canvas& c, const Strip& s) {
    cairo_t* cr = c.cr();
    const double outline = s.cellH * s.outline;
    const double pad = 1.5;  // keeps the cell's edge columns clear
    // Digit height (cap height is 0.73 em in DejaVu Sans Bold) takes 86 % of the cell.
    const double size = (s.cellH * 0.86 - 2 * outline) / 0.73;
    // The outline is stretched with the glyph, so the whole glyph with its outline fills the cell.
    const double room = s.cellW - 2 * pad;
    auto fill = [&](const std::string& glyph) { return room / (textWidth(cr, glyph, size) + 2 * outline); };
    double common = 0;
    for (char d = '0'; d <= '9'; ++d)
        common = common == 0 ? fill(std::string(1, d)) : std::min(common, fill(std::string(1, d)));
    TextStyle style;
    style.size = size;
    style.fill = s.top;
    style.fillBottom = s.bottom;
    style.outline = pal::kInk;
    style.outlineWidth = outline;
    for (int i = 0; i < kCells; ++i) {
        const char ch = s.table[i];
        if (ch == ' ') continue;
        const std::string glyph(1, ch);
        const bool digit = ch >= '0' && ch <= '9';
        // Every digit as wide as the widest, but a narrow one widened by a fifth more at most; the signs
        // as the digits, or less if they are wider.
        const double squeeze = std::min(fill(glyph), digit ? common * 1.2 : common);
        cairo_save(cr);
        cairo_rectangle(cr, i * s.cellW, 0, s.cellW, s.cellH);
        cairo_clip(cr);
        cairo_translate(cr, i * s.cellW + s.cellW / 2.0, s.cellH / 2.0);
        cairo_scale(cr, squeeze, 1);
        // Every glyph on the digits' baseline, as the font sets it: the point low, the signs in the middle.
        drawText(cr, glyph, 0, 0, style);
        cairo_restore(cr);
    }
}

}  // namespace

void addDigits(std::vector<ImageJob>& jobs) {
    const Strip strips[] = {
        // The streak banner's count.
        {"number_game_time.png", 46, 60, kGameTable, pal::kGoldLight, pal::kGold, 0.035},
        // The run's count on the result panel.
        {"number_result_time.png", 64, 76, kResultTable, pal::kGoldLight, pal::kOrange, 0.035},
        // Best and runs played on the result panel, the best on the title.
        {"number_result_score.png", 34, 42, kResultTable, pal::kWhite, pal::kGreyLight, 0.035},
        // The shot counter during play.
        {"number_game_score.png", 70, 112, kGameTable, pal::kWhite, hex(0xD8E2F0), 0.03},
    };
    for (const Strip& s : strips) {
        jobs.push_back({s.file, s.cellW * kCells, s.cellH, [s](Canvas& c) { drawStrip(c, s); }});
    }
}

}  // namespace assetgen
