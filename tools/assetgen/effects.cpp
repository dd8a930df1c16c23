// Lettering over the court: count-down digits, nice shot, yes, charge max.
#include <string>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/draw.h"
#include "tools/assetgen/palette.h"

namespace assetgen {
namespace {

namespace pal = palette;

TextStyle bold(double size, Rgba top, Rgba bottom) {
    TextStyle s;
    s.size = size;
    s.fill = top;
    s.fillBottom = bottom;
    s.outline = pal::kInk;
    s.outlineWidth = size * 0.08;
    s.shadow = withAlpha(pal::kMidnight, 0.55);
    s.shadowDy = size * 0.07;
    return s;
}

// A word in the middle of its canvas, as large as fits.
void lettering(Canvas& c, const std::string& text, TextStyle style) {
    cairo_t* cr = c.cr();
    style.size =
        fitTextSize(cr, text, style.size, c.width() - 2 * style.outlineWidth - 16, style.letterSpacing);
    style.outlineWidth = style.size * 0.08;
    drawText(cr, text, c.width() / 2.0, c.height() / 2.0 - style.shadowDy / 2, style);
}

ImageJob countdown(int n) {
    return {"ui_game_countdown_" + std::to_string(n) + ".png", 220, 260, [n](Canvas& c) {
                // A white halo keeps the digit readable over the board.
                cairo_t* cr = c.cr();
                cairo_arc(cr, c.width() / 2.0, c.height() / 2.0, 104, 0, 6.2832);
                setColor(cr, hex(0xFFFFFF, 0.22));
                cairo_fill(cr);
                TextStyle s = bold(230, pal::kGoldLight, pal::kOrange);
                s.outlineWidth = 16;
                drawText(cr, std::to_string(n), c.width() / 2.0, c.height() / 2.0 - 6, s);
            }};
}

}  // namespace

void addGameEffects(std::vector<ImageJob>& jobs) {
    for (int n = 1; n <= 3; ++n)
        jobs.push_back(countdown(n));
    jobs.push_back({"effect_game_niceshot.png", 460, 140,
                    [](Canvas& c) { lettering(c, "NICE SHOT!", bold(90, pal::kGoldLight, pal::kOrange)); }});
    jobs.push_back({"effect_game_yes_string.png", 260, 130,
                    [](Canvas& c) { lettering(c, "YES!", bold(100, hex(0xB8FFD6), pal::kGreen)); }});
    jobs.push_back({"effect_game_charge_max.png", 180, 80,
                    [](Canvas& c) { lettering(c, "MAX!", bold(60, pal::kGoldLight, pal::kRed)); }});
}

}  // namespace assetgen
