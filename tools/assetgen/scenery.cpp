#include "tools/assetgen/scenery.h"

#include <cmath>
#include <numbers>

#include "tools/assetgen/draw.h"
#include "tools/assetgen/layout.h"
#include "tools/assetgen/palette.h"

namespace assetgen {
namespace {

using namespace layout;
constexpr double kPi = std::numbers::pi;
constexpr int kNetStrings = 12;

// The net's lower ring is narrower and hangs kNetDepth below the rim; a is the angle round the rim (0 is the
// right end, pi/2 the point nearest the viewer).
void netPoint(double a, double depth, double* x, double* y) {
    const double shrink = 1 - 0.38 * depth / kNetDepth;
    *x = kRimX + kRimRx * shrink * std::cos(a);
    *y = kRimY + depth + kRimRy * shrink * std::sin(a);
}

// The strings of a diamond mesh whose middle lies at an angle in [from, to]: every knot links to the two
// nearest knots one level down.
void netStrings(cairo_t* cr, double from, double to) {
    constexpr int kLevels = 4;
    const double half = kPi / kNetStrings;
    for (int lv = 0; lv < kLevels; ++lv) {
        const double d0 = kNetDepth * lv / kLevels, d1 = kNetDepth * (lv + 1) / kLevels;
        for (int i = 0; i < kNetStrings; ++i) {
            const double a0 = 2 * kPi * i / kNetStrings + (lv % 2) * half;
            for (double side : {-half, half}) {
                const double a1 = a0 + side;
                double mid = std::fmod(0.5 * (a0 + a1) + 2 * kPi, 2 * kPi);
                if (mid < from || mid > to) continue;
                double x0, y0, x1, y1;
                netPoint(a0, d0, &x0, &y0);
                netPoint(a1, d1, &x1, &y1);
                cairo_move_to(cr, x0, y0);
                cairo_line_to(cr, x1, y1);
            }
        }
    }
    cairo_stroke(cr);
}

}  // namespace

void drawHoopBack(cairo_t* cr) {
    cairo_save(cr);
    const double bx = kRimX - kBoardW / 2, by = kBoardBottom - kBoardH;
    // Wall arms that hold the board.
    cairo_set_line_width(cr, 10);
    setColor(cr, palette::kGreyDark);
    cairo_move_to(cr, bx + 40, by + 20);
    cairo_line_to(cr, bx + 60, by - 60);
    cairo_move_to(cr, bx + kBoardW - 40, by + 20);
    cairo_line_to(cr, bx + kBoardW - 60, by - 60);
    cairo_stroke(cr);
    // Glass board with a white frame and the target square over the rim.
    roundedRect(cr, bx, by, kBoardW, kBoardH, 8);
    setVerticalGradient(cr, by, by + kBoardH, hex(0xEAF4FF, 0.92), hex(0xC4D8EE, 0.92));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 7);
    setColor(cr, palette::kWhite);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 2.5);
    setColor(cr, palette::kInk);
    cairo_stroke(cr);
    cairo_rectangle(cr, kRimX - 40, kBoardBottom - 62, 80, 52);
    cairo_set_line_width(cr, 5);
    setColor(cr, palette::kRed);
    cairo_stroke(cr);
    // Bracket from the board down to the rim.
    cairo_rectangle(cr, kRimX - 9, kBoardBottom - 4, 18, kRimY - kBoardBottom + 2);
    setColor(cr, palette::kGreyDark);
    cairo_fill(cr);
    // Back strings of the net, then the back half of the rim.
    cairo_set_line_width(cr, 2);
    setColor(cr, hex(0xDDE6F0, 0.85));
    netStrings(cr, kPi, 2 * kPi);
    cairo_set_line_width(cr, 6);
    setColor(cr, palette::kOrangeDark);
    cairo_save(cr);
    cairo_translate(cr, kRimX, kRimY);
    cairo_scale(cr, kRimRx, kRimRy);
    cairo_arc(cr, 0, 0, 1, kPi, 2 * kPi);
    cairo_restore(cr);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawHoopFront(cairo_t* cr) {
    cairo_save(cr);
    cairo_set_line_width(cr, 2.5);
    setColor(cr, palette::kWhite);
    netStrings(cr, 0, kPi);
    // Bottom ring of the net.
    cairo_save(cr);
    cairo_translate(cr, kRimX, kRimY + kNetDepth);
    cairo_scale(cr, kRimRx * 0.62, kRimRy * 0.62);
    cairo_arc(cr, 0, 0, 1, 0, kPi);
    cairo_restore(cr);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // Front half of the rim: dark edge under a bright tube.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_save(cr);
        cairo_translate(cr, kRimX, kRimY);
        cairo_scale(cr, kRimRx, kRimRy);
        cairo_arc(cr, 0, 0, 1, -0.05, kPi + 0.05);
        cairo_restore(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, pass == 0 ? 9 : 5);
        setColor(cr, pass == 0 ? palette::kOrangeDark : palette::kOrange);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void drawTitleLogo(cairo_t* cr, double cx, double cy, double scale) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, scale, scale);
    // Speed streaks behind the flying ball.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 3; ++i) {
        cairo_set_line_width(cr, 14 - i * 3);
        setColor(cr, withAlpha(palette::kGold, 0.85 - i * 0.2));
        cairo_move_to(cr, 120 - i * 30, -118 + i * 22);
        cairo_line_to(cr, 200 - i * 10, -130 + i * 14);
        cairo_stroke(cr);
    }
    drawBall(cr, 236, -118, 46, 0.5);
    TextStyle big;
    big.size = 128;
    big.fill = palette::kGoldLight;
    big.fillBottom = palette::kOrange;
    big.outline = palette::kInk;
    big.outlineWidth = 9;
    big.shadow = withAlpha(palette::kMidnight, 0.6);
    big.shadowDx = 0;
    big.shadowDy = 10;
    drawText(cr, "HOOP", -40, -62, big);
    TextStyle small = big;
    small.size = 86;
    small.fill = palette::kWhite;
    small.fillBottom = palette::kGreyLight;
    small.letterSpacing = 4;
    drawText(cr, "STREAK", 0, 62, small);
    cairo_restore(cr);
}

}  // namespace assetgen
