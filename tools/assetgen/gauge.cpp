// The power gauge (frame, band, band edges, ball and its shine) and the shot counter's frame.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/draw.h"
#include "tools/assetgen/layout.h"
#include "tools/assetgen/palette.h"

namespace assetgen {
namespace {

using namespace layout;
namespace pal = palette;
constexpr double kPi = std::numbers::pi;

constexpr int kBackW = 112, kBackMargin = 26;
constexpr int kBandW = 72;

void drawGaugeBack(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    roundedRect(cr, 4, 4, w - 8, h - 8, 30);
    setColor(cr, pal::kInk);
    cairo_fill_preserve(cr);
    setColor(cr, pal::kGreyLight);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // The track: as tall as the band image, dark at the bottom, warmer at the top.
    const double tx = (w - kBandW) / 2 - 4, ty = kBackMargin - 4 + 4;
    roundedRect(cr, tx, ty - 4, kBandW + 8, kGaugeTrack + 8, 16);
    setVerticalGradient(cr, ty, ty + kGaugeTrack, hex(0x3A2A52), hex(0x0E1A33));
    cairo_fill(cr);
    // Ticks every tenth of the track.
    cairo_set_line_width(cr, 3);
    setColor(cr, withAlpha(pal::kGreyLight, 0.5));
    for (int i = 1; i < 10; ++i) {
        const double y = ty + kGaugeTrack * i / 10.0;
        cairo_move_to(cr, 10, y);
        cairo_line_to(cr, tx - 2, y);
        cairo_move_to(cr, tx + kBandW + 10, y);
        cairo_line_to(cr, w - 10, y);
    }
    cairo_stroke(cr);
}

// Uniform from top to bottom: the game stretches it vertically to the band's size.
void drawGaugeBand(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, pal::kGreenDark.r, pal::kGreenDark.g, pal::kGreenDark.b, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 0.35, 0.55, 1.0, 0.7, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 1, pal::kGreenDark.r, pal::kGreenDark.g, pal::kGreenDark.b, 0.95);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    cairo_fill(cr);
}

void drawPartition(Canvas& c) {
    cairo_t* cr = c.cr();
    roundedRect(cr, 2, 2, c.width() - 4, c.height() - 4, (c.height() - 4) / 2.0);
    setColor(cr, pal::kInk);
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    setColor(cr, pal::kWhite);
    cairo_fill(cr);
}

// The marker is a ring of ball: the band shows through its middle however narrow the band gets, and the ring
// still fills the 124 pixels the shot is judged on, outline included.
constexpr double kRingInner = 0.72;  // the hole's radius, as a share of the ball's
constexpr double kHoleAlpha = 0.28;  // how much of the ball covers the hole

void ballRingPath(cairo_t* cr, double cx, double cy, double r, double inner) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy, inner, 2 * kPi, 0);
}

void drawGaugeBall(Canvas& c) {
    cairo_t* cr = c.cr();
    const double cx = c.width() / 2.0, cy = c.height() / 2.0, r = c.height() / 2.0 - 2.5;
    const double inner = r * kRingInner;
    // The whole ball, seen faintly through in the middle: it still reads as a ball, and the band under it
    // keeps its colour.
    cairo_push_group(cr);
    drawBall(cr, cx, cy, r, 0.5);
    cairo_pattern_t* ball = cairo_pop_group(cr);
    cairo_pattern_t* see = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r + 3);
    const double edge = inner / (r + 3);
    cairo_pattern_add_color_stop_rgba(see, 0, 0, 0, 0, kHoleAlpha);
    cairo_pattern_add_color_stop_rgba(see, edge, 0, 0, 0, kHoleAlpha);
    cairo_pattern_add_color_stop_rgba(see, edge, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(see, 1, 0, 0, 0, 1);
    cairo_set_source(cr, ball);
    cairo_mask(cr, see);
    cairo_pattern_destroy(see);
    cairo_pattern_destroy(ball);
    // The hole's edge.
    cairo_arc(cr, cx, cy, inner, 0, 2 * kPi);
    cairo_set_line_width(cr, std::max(1.2, r * 0.05));
    setColor(cr, pal::kInk);
    cairo_stroke(cr);
}

// Over the marker when a shot was good: a bright ring and two sparkles on it, the middle left clear.
void drawBallShine(Canvas& c) {
    cairo_t* cr = c.cr();
    const double cx = c.width() / 2.0, cy = c.height() / 2.0, r = c.height() / 2.0 - 2.5;
    const double inner = r * kRingInner;
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, inner, cx, cy, r + 2);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.8, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.95, 0.6, 0.6);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.95);
    ballRingPath(cr, cx, cy, r + 2, inner);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    cairo_fill(cr);
    const double mid = (r + inner) / 2;
    for (int i = 0; i < 2; ++i) {
        const double angle = i == 0 ? -2.3 : 0.6;
        const double sx = cx + mid * std::cos(angle), sy = cy + mid * std::sin(angle);
        const double s = i == 0 ? r * 0.36 : r * 0.24;
        starPath(cr, sx, sy, s, s * 0.18, 4, 0);
        setColor(cr, hex(0xFFFFFF, 0.95));
        cairo_fill(cr);
    }
}

// Frame around the count: open in the middle so the digits show whichever is drawn first. The game puts
// the count's right end 70 to the right of the frame's centre.
void drawCounterFrame(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    roundedRect(cr, 4, 4, w - 8, h - 8, 22);
    cairo_set_line_width(cr, 6);
    setColor(cr, pal::kOrange);
    cairo_stroke(cr);
    const double digitsRight = w / 2 + 70;
    cairo_move_to(cr, digitsRight + 8, 16);
    cairo_line_to(cr, digitsRight + 8, h - 16);
    cairo_set_line_width(cr, 3);
    setColor(cr, withAlpha(pal::kOrange, 0.6));
    cairo_stroke(cr);
    const double iconX = (digitsRight + 8 + w - 4) / 2;
    drawBall(cr, iconX, h / 2 - 12, 24, 0.4);
    TextStyle t;
    t.size = 15;
    t.fill = pal::kCream;
    drawText(cr, "SHOTS", iconX, h / 2 + 34, t);
}

}  // namespace

void addGauge(std::vector<ImageJob>& jobs) {
    jobs.push_back({"ui_game_gauge_back.png", kBackW, kGaugeTrack + 2 * kBackMargin, drawGaugeBack});
    jobs.push_back({"ui_game_gauge_enable.png", kBandW, kGaugeTrack, drawGaugeBand});
    jobs.push_back({"ui_game_gauge_enable_partition.png", 100, 14, drawPartition});
    jobs.push_back({"ui_game_gauge_ball.png", kGaugeBall, kGaugeBall, drawGaugeBall});
    jobs.push_back({"ui_game_gauge_ball_shine.png", kGaugeBall, kGaugeBall, drawBallShine});
    jobs.push_back({"ui_game_time.png", 304, 136, drawCounterFrame});
}

}  // namespace assetgen
