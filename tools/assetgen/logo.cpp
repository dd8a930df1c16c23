// The studio's logo card: the mark (a shot's arc into a hoop, on a navy disc) and the name, lettered as
// strokes of its own rather than set in the type face, so it stays the studio's and not the game's.
#include "tools/assetgen/logo.h"

#include <cmath>
#include <numbers>
#include <string_view>

#include "tools/assetgen/draw.h"
#include "tools/assetgen/palette.h"

namespace assetgen {
namespace {

namespace pal = palette;
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;

// The letters the name needs, one stroke wide, on a box one unit high (y down); the width is the advance
// without spacing. Unknown letters are a space.
double glyphWidth(char ch) {
    switch (ch) {
        case 'T':
            return 0.72;
        case 'I':
            return 0.0;
        case 'N':
            return 0.72;
        case 'Y':
            return 0.76;
        case 'A':
            return 0.8;
        case 'R':
            return 0.66;
        case 'C':
            return 0.9;
        case 'G':
            return 0.96;
        case 'M':
            return 0.86;
        case 'E':
            return 0.6;
        case 'S':
            return 0.58;
        default:
            return 0.3;
    }
}

// Adds the letter's strokes to the path, its box's top left at (x, top), h high.
void glyphPath(cairo_t* cr, char ch, double x, double top, double h) {
    auto at = [&](double u, double v) { return std::pair{x + u * h, top + v * h}; };
    auto move = [&](double u, double v) {
        auto [px, py] = at(u, v);
        cairo_move_to(cr, px, py);
    };
    auto line = [&](double u, double v) {
        auto [px, py] = at(u, v);
        cairo_line_to(cr, px, py);
    };
    auto arc = [&](double u, double v, double r, double from, double to, bool forward) {
        auto [px, py] = at(u, v);
        if (forward)
            cairo_arc(cr, px, py, r * h, from * kDeg, to * kDeg);
        else
            cairo_arc_negative(cr, px, py, r * h, from * kDeg, to * kDeg);
    };
    switch (ch) {
        case 'T':
            move(0, 0), line(0.72, 0), move(0.36, 0), line(0.36, 1);
            break;
        case 'I':
            move(0, 0), line(0, 1);
            break;
        case 'N':
            move(0, 1), line(0, 0), line(0.72, 1), line(0.72, 0);
            break;
        case 'Y':
            move(0, 0), line(0.38, 0.52), line(0.76, 0), move(0.38, 0.52), line(0.38, 1);
            break;
        case 'A':
            move(0, 1), line(0.4, 0), line(0.8, 1), move(0.15, 0.63), line(0.65, 0.63);
            break;
        case 'R':
            move(0, 1), line(0, 0), line(0.36, 0), arc(0.36, 0.26, 0.26, -90, 90, true), line(0, 0.52);
            move(0.32, 0.52), line(0.66, 1);
            break;
        case 'C':
            cairo_new_sub_path(cr), arc(0.5, 0.5, 0.5, 42, 318, true);
            break;
        case 'G':
            cairo_new_sub_path(cr), arc(0.5, 0.5, 0.5, -42, -360, false), line(0.56, 0.5);
            break;
        case 'M':
            move(0, 1), line(0, 0), line(0.43, 0.62), line(0.86, 0), line(0.86, 1);
            break;
        case 'E':
            move(0.6, 0), line(0, 0), line(0, 1), line(0.6, 1), move(0, 0.5), line(0.5, 0.5);
            break;
        case 'S':
            cairo_new_sub_path(cr), arc(0.29, 0.25, 0.25, -25, -270, false);
            arc(0.29, 0.75, 0.25, -90, 155, true);
            break;
        default:
            break;
    }
}

double wordWidth(std::string_view word, double h, double spacing) {
    double w = 0;
    for (size_t i = 0; i < word.size(); ++i)
        w += glyphWidth(word[i]) * h + (i + 1 < word.size() ? spacing : 0);
    return w;
}

// Strokes a word starting at x, its capitals from top to top + h; returns where it ended.
double strokeWord(cairo_t* cr, std::string_view word, double x, double top, double h, double spacing,
                  double stroke, Rgba color) {
    cairo_new_path(cr);
    for (char ch : word) {
        glyphPath(cr, ch, x, top, h);
        x += glyphWidth(ch) * h + spacing;
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, stroke);
    setColor(cr, color);
    cairo_stroke(cr);
    return x - spacing;
}

// The mark: a navy disc, a dotted arc from the lower left over the top into a hoop on the right, the ball
// on its way up.
void drawMark(cairo_t* cr, double cx, double cy, double r) {
    cairo_arc(cr, cx, cy, r + 8, 0, 2 * kPi);
    setColor(cr, pal::kOrange);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    setVerticalGradient(cr, cy - r, cy + r, pal::kNavyLight, pal::kMidnight);
    cairo_fill(cr);
    const double k = r / 130;
    // The hoop: a rim seen from the side and a short net.
    const double hx = cx + 66 * k, hy = cy + 26 * k;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 3.5 * k);
    setColor(cr, withAlpha(pal::kCream, 0.9));
    for (int i = 0; i < 4; ++i) {
        const double top = hx - 30 * k + i * 20 * k;
        cairo_move_to(cr, top, hy);
        cairo_line_to(cr, hx - 18 * k + i * 12 * k, hy + 44 * k);
    }
    cairo_move_to(cr, hx - 24 * k, hy + 22 * k);
    cairo_line_to(cr, hx + 24 * k, hy + 22 * k);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, hx, hy);
    cairo_scale(cr, 36 * k, 9 * k);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_line_width(cr, 7 * k);
    setColor(cr, pal::kOrange);
    cairo_stroke(cr);
    // The shot's path, in dots.
    cairo_move_to(cr, cx - 92 * k, cy + 70 * k);
    cairo_curve_to(cr, cx - 60 * k, cy - 120 * k, cx + 50 * k, cy - 120 * k, hx, hy - 14 * k);
    const double dots[] = {0, 17 * k};
    cairo_set_dash(cr, dots, 2, 0);
    cairo_set_line_width(cr, 8 * k);
    setColor(cr, pal::kGold);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    drawBall(cr, cx - 44 * k, cy - 52 * k, 30 * k, 0.6);
}

}  // namespace

void drawStudioLogo(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width();
    cairo_rectangle(cr, 0, 0, w, c.height());
    setColor(cr, pal::kWhite);
    cairo_fill(cr);
    drawMark(cr, w / 2, 450, 130);
    // "TINY ARC": the name, navy and orange; "GAMES" small beneath it.
    const double h = 78, spacing = 18, gap = 40, stroke = 14;
    const double nameW = wordWidth("TINY", h, spacing) + gap + wordWidth("ARC", h, spacing);
    const double x = (w - nameW) / 2 + stroke / 2, top = 650;
    const double end = strokeWord(cr, "TINY", x, top, h, spacing, stroke, pal::kNavy);
    strokeWord(cr, "ARC", end + gap, top, h, spacing, stroke, pal::kOrange);
    const double sh = 26, sspacing = 20;
    const double sw = wordWidth("GAMES", sh, sspacing);
    strokeWord(cr, "GAMES", (w - sw) / 2, top + h + 44, sh, sspacing, 5.5, pal::kGreyDark);
    // Two short rules either side of it.
    cairo_set_line_width(cr, 3);
    setColor(cr, withAlpha(pal::kGrey, 0.6));
    const double ry = top + h + 44 + sh / 2;
    cairo_move_to(cr, (w - sw) / 2 - 70, ry);
    cairo_line_to(cr, (w - sw) / 2 - 24, ry);
    cairo_move_to(cr, (w + sw) / 2 + 24, ry);
    cairo_line_to(cr, (w + sw) / 2 + 70, ry);
    cairo_stroke(cr);
}

}  // namespace assetgen
