// Full-screen backgrounds (opaque JPEG), the share picture and the title lettering.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/draw.h"
#include "tools/assetgen/layout.h"
#include "tools/assetgen/logo.h"
#include "tools/assetgen/palette.h"
#include "tools/assetgen/scenery.h"

namespace assetgen {
namespace {

using namespace layout;
namespace pal = palette;
constexpr double kPi = std::numbers::pi;

// Small deterministic generator, so every build draws the same crowd.
struct Lcg {
    uint32_t state;
    // Lets the unsigned product wrap at 32 bits, then divides the upper 24 bits by 2^24. The
    // result is at least 0 and below 1 (at most 16777215 / 16777216), so the shirt index made from
    // next() * 6 is 0 to 5.
    double next() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
};

void fillVertical(cairo_t* cr, double w, double y0, double y1, Rgba top, Rgba bottom) {
    cairo_rectangle(cr, 0, y0, w, y1 - y0);
    setVerticalGradient(cr, y0, y1, top, bottom);
    cairo_fill(cr);
}

// Both stops share one colour and only the alpha falls to zero at radius r, so the disc shows no
// rim. An arc joins on to an existing current point, so call this with an empty path.
void glow(cairo_t* cr, double x, double y, double r, Rgba c) {
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_fill(cr);
}

// Rows of spectators at the bottom of the far wall.
void drawCrowd(cairo_t* cr, double top, double bottom, double width) {
    // Each spectator takes three numbers in a fixed order: sideways shift, height shift, shirt.
    // One call more or fewer changes the look of those that follow.
    Lcg rnd{20240611u};
    const Rgba shirts[] = {pal::kOrange, pal::kTeal, pal::kRed, pal::kGold, pal::kGreyLight, pal::kNavyLight};
    int rowIndex = 0;
    for (double y = top; y < bottom; y += 24, ++rowIndex) {
        // The weights given to mix fall from row to row: the shirt's is 0.6975 in row 0 and 0.6315
        // in row 1. The skin weight, 0.55 - 0.1 * rowIndex, stays above zero up to row index 5.
        const double shade = 0.55 + 0.12 * rowIndex;
        // Odd rows start 13 further right, half the spacing of 26, so their heads show between
        // those of the row behind.
        for (double x = -10 + (rowIndex % 2) * 13; x < width + 20; x += 26) {
            const double jx = x + (rnd.next() - 0.5) * 6, jy = y + (rnd.next() - 0.5) * 4;
            const Rgba shirt =
                mix(shirts[static_cast<int>(rnd.next() * 6) % 6], pal::kNavy, 1 - shade * 0.55);
            roundedRect(cr, jx - 11, jy + 6, 22, 26, 9);
            setColor(cr, shirt);
            cairo_fill(cr);
            cairo_arc(cr, jx, jy, 7.5, 0, 2 * kPi);
            setColor(cr, mix(pal::kSkinShadow, pal::kNavy, 0.55 - 0.1 * rowIndex));
            cairo_fill(cr);
        }
    }
}

// The floor in perspective towards a vanishing point far above the hoop.
constexpr double kVanishY = -400;
// Growth of a sideways distance from kRimX at height y: 1 at the top of the floor, 0 at kVanishY,
// 2 at twice the floor top's distance from it. Lines that scale their offset by this share one
// vanishing point, as the seams and the sides of the key do.
double spread(double y) {
    return (y - kVanishY) / (kFloorTop - kVanishY);
}

void drawFloor(cairo_t* cr) {
    const double w = kScreenW, h = kScreenH;
    fillVertical(cr, w, kFloorTop, h, hex(0xC98E52), pal::kWood);
    // Plank seams running towards the hoop.
    cairo_set_line_width(cr, 1.2);
    setColor(cr, withAlpha(pal::kWoodDark, 0.45));
    for (int k = -24; k <= 24; ++k) {
        const double xf = kRimX + k * 26;
        cairo_move_to(cr, xf, kFloorTop);
        cairo_line_to(cr, kRimX + (xf - kRimX) * spread(h), h);
    }
    cairo_stroke(cr);
    // Light falls on the middle of the court.
    cairo_save(cr);
    // The scaled glow is an ellipse with radii 480 and 300 around y 760, so it starts at y 460;
    // the clip keeps it off the wall.
    cairo_rectangle(cr, 0, kFloorTop, w, h - kFloorTop);
    cairo_clip(cr);
    cairo_translate(cr, kRimX, 760);
    cairo_scale(cr, 1.6, 1);
    glow(cr, 0, 0, 300, hex(0xFFE9C4, 0.35));
    cairo_restore(cr);
    // The key, the free-throw circle and the three-point arc.
    const double keyNear = 880, keyHalf = 110;
    cairo_move_to(cr, kRimX - keyHalf, kFloorTop);
    cairo_line_to(cr, kRimX + keyHalf, kFloorTop);
    cairo_line_to(cr, kRimX + keyHalf * spread(keyNear), keyNear);
    cairo_line_to(cr, kRimX - keyHalf * spread(keyNear), keyNear);
    cairo_close_path(cr);
    setColor(cr, withAlpha(pal::kTealDark, 0.6));
    cairo_fill_preserve(cr);
    setColor(cr, pal::kCream);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_save(cr);
    // The unit circle becomes an ellipse as wide as the key's near edge, so its ends meet the
    // corners. Angles 0 to pi give the lower half, since y grows downwards. The path outlives the
    // restore, and stroking after it keeps the line evenly 4 wide instead of stretching it.
    cairo_translate(cr, kRimX, keyNear);
    cairo_scale(cr, keyHalf * spread(keyNear), 46);
    cairo_arc(cr, 0, 0, 1, 0, kPi);
    cairo_restore(cr);
    cairo_stroke(cr);
    cairo_save(cr);
    // Two saves are nested: the inner one ends before the stroke to drop the scaling, the outer
    // one after it so the clip still holds while the arc is drawn.
    cairo_rectangle(cr, 0, kFloorTop, w, h - kFloorTop);
    cairo_clip(cr);
    cairo_save(cr);
    cairo_translate(cr, kRimX, kFloorTop + 20);
    cairo_scale(cr, 390, 575);
    cairo_arc(cr, 0, 0, 1, 0, kPi);
    cairo_restore(cr);
    cairo_stroke(cr);
    cairo_restore(cr);
    // With the width still 4, a line centred 2 below the edge covers kFloorTop to kFloorTop + 4
    // and leaves the wall untouched.
    cairo_move_to(cr, 0, kFloorTop + 2);
    cairo_line_to(cr, w, kFloorTop + 2);
    cairo_stroke(cr);
}

void drawGameBackground(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width();
    // Far wall with lights and the stands.
    fillVertical(cr, w, 0, kFloorTop, pal::kMidnight, pal::kNavyLight);
    for (double x : {90.0, 250.0, 410.0, 570.0})
        glow(cr, x, 175, 90, hex(0xBFD8FF, 0.22));
    // The last row starts above kFloorTop - 20, and its bodies can reach almost 14 below
    // kFloorTop. The board and the floor hide those ends, so the crowd has to be painted before
    // them.
    drawCrowd(cr, 372, kFloorTop - 20, w);
    // Board along the front of the stands.
    cairo_rectangle(cr, 0, kFloorTop - 30, w, 30);
    setColor(cr, pal::kNavy);
    cairo_fill(cr);
    TextStyle ad;
    ad.size = 17;
    ad.fill = withAlpha(pal::kOrangeLight, 0.9);
    ad.letterSpacing = 3;
    for (double x = 20; x < w; x += 230)
        drawText(cr, "HOOP STREAK", x, kFloorTop - 15, ad, Align::Left);
    drawFloor(cr);
    drawHoopBack(cr);
    drawHoopFront(cr);
    // The top strip is the heads-up bar: taps there never shoot.
    fillVertical(cr, w, 0, kShotAreaTop, withAlpha(pal::kMidnight, 0.95), withAlpha(pal::kNavy, 0.9));
    cairo_rectangle(cr, 0, kShotAreaTop - 4, w, 4);
    setColor(cr, pal::kOrange);
    cairo_fill(cr);
    // Dark plate under the shot count; its frame is the counter's icon.
    roundedRect(cr, kCounterIconX - 152, kCounterY - 68, 304, 136, 22);
    setColor(cr, hex(0x070C18, 0.9));
    cairo_fill(cr);
}

void drawTitleBackground(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    fillVertical(cr, w, 0, h, pal::kMidnight, pal::kNavyLight);
    // Spotlights from above.
    for (int i = 0; i < 2; ++i) {
        const double x = i == 0 ? 120 : 520;
        cairo_move_to(cr, x - 30, 0);
        cairo_line_to(cr, x + 30, 0);
        cairo_line_to(cr, 320 + (i == 0 ? 160 : -160), 900);
        cairo_line_to(cr, 320 + (i == 0 ? -200 : 200), 900);
        cairo_close_path(cr);
        // The light fades to nothing at 900, above the court that starts at 930, so the beams show
        // no lower edge.
        setVerticalGradient(cr, 0, 900, hex(0xCFE3FF, 0.20), hex(0xCFE3FF, 0));
        cairo_fill(cr);
    }
    // Court at the bottom.
    fillVertical(cr, w, 930, h, hex(0x8E5C2E), hex(0x5E3A1B));
    cairo_set_line_width(cr, 4);
    setColor(cr, withAlpha(pal::kCream, 0.7));
    cairo_save(cr);
    cairo_translate(cr, 320, 930);
    cairo_scale(cr, 300, 90);
    cairo_arc(cr, 0, 0, 1, 0, kPi);
    cairo_restore(cr);
    cairo_stroke(cr);
    drawTitleLogo(cr, 320, 300, 1.0);
    // The best run: the game writes the number right-aligned on the plate.
    CardStyle plate{hex(0x22386A), hex(0x15254A), pal::kGold, 4, 24, 8};
    drawCard(cr, 110, kTitleBestY - 42, 420, 84, plate);
    TextStyle caption;
    caption.size = 34;
    caption.fill = pal::kGold;
    caption.outline = pal::kInk;
    caption.outlineWidth = 3;
    drawText(cr, "BEST", 190, kTitleBestY, caption, Align::Left);
    // A little crown before the caption.
    cairo_move_to(cr, 138, kTitleBestY + 14);
    cairo_line_to(cr, 134, kTitleBestY - 14);
    cairo_line_to(cr, 147, kTitleBestY - 2);
    cairo_line_to(cr, 156, kTitleBestY - 18);
    cairo_line_to(cr, 165, kTitleBestY - 2);
    cairo_line_to(cr, 178, kTitleBestY - 14);
    cairo_line_to(cr, 174, kTitleBestY + 14);
    cairo_close_path(cr);
    setColor(cr, pal::kGold);
    cairo_fill_preserve(cr);
    setColor(cr, pal::kInk);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    TextStyle hint;
    hint.size = 20;
    hint.fill = withAlpha(pal::kCream, 0.75);
    drawText(cr, "TAP WHEN THE BALL HITS THE BAND", 320, kTitleStartY - 92, hint);
}

void drawGoalBackground(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    fillVertical(cr, w, 0, h, pal::kNavyLight, pal::kMidnight);
    // Soft rays behind the medals.
    cairo_save(cr);
    cairo_translate(cr, 320, kMedalY);
    // Sixteen wedges, 22.5 degrees apart and 10 wide, leave gaps of 12.5. Each starts at the
    // centre, and the arc call adds the line out to the rim. One fill paints them together.
    for (int i = 0; i < 16; ++i) {
        cairo_move_to(cr, 0, 0);
        cairo_arc(cr, 0, 0, 900, i * kPi / 8, i * kPi / 8 + kPi / 18);
        cairo_close_path(cr);
    }
    setColor(cr, hex(0xFFFFFF, 0.04));
    cairo_fill(cr);
    cairo_restore(cr);
    TextStyle title;
    title.size = 58;
    title.fill = pal::kGoldLight;
    title.fillBottom = pal::kOrange;
    title.outline = pal::kInk;
    title.outlineWidth = 6;
    title.shadow = withAlpha(pal::kMidnight, 0.6);
    title.shadowDy = 6;
    title.letterSpacing = 4;
    drawText(cr, "GOALS", 320, 74, title);
    // Empty medal sockets: the medals are drawn over them once earned.
    const char* needs[] = {"5 GOALS", "10 GOALS", "ALL 15"};
    for (int i = 0; i < 3; ++i) {
        const double x = 320 + (i - 1) * kMedalGap;
        cairo_arc(cr, x, kMedalY, 52, 0, 2 * kPi);
        setColor(cr, hex(0x070C18, 0.55));
        cairo_fill_preserve(cr);
        const double dash[] = {8, 6};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_width(cr, 3);
        setColor(cr, withAlpha(pal::kGreyLight, 0.6));
        cairo_stroke(cr);
        // The dash pattern belongs to the context and would carry on into later strokes.
        cairo_set_dash(cr, nullptr, 0, 0);
        TextStyle need;
        need.size = 17;
        need.fill = pal::kGreyLight;
        drawText(cr, needs[i], x, kMedalY + 70, need);
    }
    // Card behind the five condition strips.
    CardStyle card{hex(0x13213F, 0.92), hex(0x0D1830, 0.92), withAlpha(pal::kTealLight, 0.7), 3, 26, 0};
    // The 28 is a margin of 14 above the strips, matching the raised top, and 14 below them.
    drawCard(cr, kConditionCardLeft, kConditionTop - 14, kConditionCardW, 350 + 28, card);
}

// Positions follow the canvas size: at 600 by 315 the court starts at 245.7 and the logo sits at
// (300, 144.9). Only the logo scale is fixed.
void drawShareHeader(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    fillVertical(cr, w, 0, h, pal::kMidnight, pal::kNavyLight);
    fillVertical(cr, w, h * 0.78, h, hex(0x8E5C2E), hex(0x5E3A1B));
    drawTitleLogo(cr, w / 2, h * 0.46, 0.85);
}

void drawTitleImage(Canvas& c) {
    drawTitleLogo(c.cr(), c.width() / 2.0, c.height() / 2.0 + 10, 0.92);
}

}  // namespace

// Only queues the jobs; a picture is painted when its draw function is called. JPEG has no alpha,
// so the .jpg functions above cover the whole canvas.
void addBackgrounds(std::vector<ImageJob>& jobs) {
    jobs.push_back({"logo_1136.jpg", kScreenW, kScreenH, drawStudioLogo});
    jobs.push_back({"back_title.jpg", kScreenW, kScreenH, drawTitleBackground});
    jobs.push_back({"back_game.jpg", kScreenW, kScreenH, drawGameBackground});
    jobs.push_back({"back_goal.jpg", kScreenW, kScreenH, drawGoalBackground});
    jobs.push_back({"cvaltrim_header.jpg", 600, 315, drawShareHeader});
    // One lettering for both languages: the name is the same in each.
    jobs.push_back({"title_en.png", 560, 300, drawTitleImage});
    jobs.push_back({"title_jp.png", 560, 300, drawTitleImage});
}

}  // namespace assetgen
