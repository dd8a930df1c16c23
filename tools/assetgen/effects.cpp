// Lettering over the court: count-down digits, nice shot, yes, charge max.
#include <string>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/draw.h"
#include "tools/assetgen/layout.h"
#include "tools/assetgen/palette.h"

namespace assetgen {
namespace {

using namespace layout;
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

// The board's left edge: the count-down may cover its frame but keeps off the backboard's face.
constexpr double kBoardFaceLeft = kRimX - kBoardW / 2 + 40;
// Under the heads-up bar and above the tutorial card, which shows during the whole count-down.
constexpr double kCountdownTop = kShotAreaTop + 6, kCountdownBottom = kTutorialCardTop - 8;

ImageJob countdown(int n) {
    return {"ui_game_countdown_" + std::to_string(n) + ".png", 220, 260, [n](Canvas& c) {
                // Clear of the gauge and the score bar at its pop size, and mostly off the backboard once
                // it has settled; the thick outline keeps it readable over the board and the stands.
                const Box zoomed{kGaugeRight + 8, kCountdownTop, kScreenW - 8, kCountdownBottom};
                const Box rest{zoomed.left, zoomed.top, kBoardFaceLeft, zoomed.bottom};
                drawZoomFitted(c,
                               [n](cairo_t* cr) {
                                   TextStyle s = bold(230, pal::kGoldLight, pal::kOrange);
                                   s.outlineWidth = 16;
                                   drawText(cr, std::to_string(n), 0, 0, s);
                               },
                               {kCountdownX, kCountdownY, kCountdownZoom, rest, zoomed});
            }};
}

void drawNiceShot(Canvas& c) {
    // Right of the gauge, so the next shot can be timed while it shows, and inside the screen at its peak.
    const Box room{kGaugeRight + 6, kShotAreaTop + 4, kScreenW - 8, kScreenH};
    drawZoomFitted(
        c, [](cairo_t* cr) { drawText(cr, "NICE SHOT!", 0, 0, bold(90, pal::kGoldLight, pal::kOrange)); },
        {kNiceShotX, kNiceShotY, kNiceShotZoom, room, room});
}

}  // namespace

void addGameEffects(std::vector<ImageJob>& jobs) {
    for (int n = 1; n <= 3; ++n)
        jobs.push_back(countdown(n));
    jobs.push_back({"effect_game_niceshot.png", 460, 140, drawNiceShot});
    jobs.push_back({"effect_game_yes_string.png", 260, 130,
                    [](Canvas& c) { lettering(c, "YES!", bold(100, hex(0xB8FFD6), pal::kGreen)); }});
    jobs.push_back({"effect_game_charge_max.png", 180, 80,
                    [](Canvas& c) { lettering(c, "MAX!", bold(60, pal::kGoldLight, pal::kRed)); }});
}

}  // namespace assetgen
