// The goal screen's pictures (page labels, condition strips, stamp, medals, glow, medal messages), the star
// frames of the result and medal showers, and the two "new" notices.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/draw.h"
#include "tools/assetgen/layout.h"
#include "tools/assetgen/palette.h"

namespace assetgen {
namespace {

using namespace layout;
namespace pal = palette;
constexpr double kPi = std::numbers::pi;

// The height is tied to the layout: kConditionTop takes 35, half of 70, off the first row's
// centre, so another height here would shift the stacked rows against it.
constexpr int kStripW = 500, kStripH = 70, kRows = 5;

// Chooses the icon and nothing else, as the captions are written out in kGoals. kindIcon treats
// whatever is neither Streak nor Total as Runs, so a new kind needs its own branch there.
enum class Kind { Streak, Total, Runs };
struct Goal {
    Kind kind;
    const char* big;
    const char* small;
};
// Three pages of five rows, in the order of the goal keeper's conditions.
constexpr Goal kGoals[3][kRows] = {
    {{Kind::Streak, "20 IN A ROW", "GOOD SHOTS IN ONE RUN"},
     {Kind::Streak, "30 IN A ROW", "GOOD SHOTS IN ONE RUN"},
     {Kind::Streak, "40 IN A ROW", "GOOD SHOTS IN ONE RUN"},
     {Kind::Streak, "50 IN A ROW", "GOOD SHOTS IN ONE RUN"},
     {Kind::Streak, "60 IN A ROW", "GOOD SHOTS IN ONE RUN"}},
    {{Kind::Streak, "65 IN A ROW", "GOOD SHOTS IN ONE RUN"},
     {Kind::Streak, "70 IN A ROW", "GOOD SHOTS IN ONE RUN"},
     {Kind::Total, "500 SHOTS", "GOOD SHOTS IN ALL"},
     {Kind::Total, "1,000 SHOTS", "GOOD SHOTS IN ALL"},
     {Kind::Total, "3,000 SHOTS", "GOOD SHOTS IN ALL"}},
    {{Kind::Runs, "10 RUNS", "RUNS PLAYED"},
     {Kind::Runs, "50 RUNS", "RUNS PLAYED"},
     {Kind::Runs, "100 RUNS", "RUNS PLAYED"},
     {Kind::Runs, "300 RUNS", "RUNS PLAYED"},
     {Kind::Runs, "500 RUNS", "RUNS PLAYED"}},
};

// The outline is 9% of the size passed in, 2.43 px for 27. It is not worked out again when a
// caller lowers size afterwards, as bigText does, so a shrunk caption keeps the heavier outline.
TextStyle outlined(double size, Rgba fill, Rgba outline = pal::kInk) {
    TextStyle s;
    s.size = size;
    s.fill = fill;
    s.outline = outline;
    s.outlineWidth = size * 0.09;
    return s;
}

// Draws about (x, y) on a disc of radius 25 and leaves its line cap, width and colour set on cr.
// Unlit icons put plain grey discs where drawBall would go, with the same centres and radii, so
// the shape doesn't jump when a goal lights up.
void kindIcon(cairo_t* cr, Kind kind, double x, double y, bool lit) {
    cairo_arc(cr, x, y, 25, 0, 2 * kPi);
    setColor(cr, lit ? pal::kNavy : hex(0x2A3244));
    cairo_fill(cr);
    if (kind == Kind::Streak) {
        // A ball with its speed streaks.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 4);
        setColor(cr, lit ? pal::kGold : pal::kGrey);
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, x - 20, y - 8 + i * 8);
            cairo_line_to(cr, x - 8, y - 8 + i * 8);
        }
        cairo_stroke(cr);
        if (lit) {
            drawBall(cr, x + 5, y, 13, 0.5);
        } else {
            cairo_arc(cr, x + 5, y, 13, 0, 2 * kPi);
            setColor(cr, pal::kGrey);
            cairo_fill(cr);
        }
    } else if (kind == Kind::Total) {
        const double pts[3][2] = {{-9, 7}, {9, 7}, {0, -8}};
        for (auto& p : pts) {
            if (lit) {
                drawBall(cr, x + p[0], y + p[1], 9.5, 0.3);
            } else {
                cairo_arc(cr, x + p[0], y + p[1], 9.5, 0, 2 * kPi);
                setColor(cr, pal::kGrey);
                cairo_fill(cr);
            }
        }
    } else {
        // Round arrow: runs go round and round.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_arc(cr, x, y, 13, -kPi * 0.15, kPi * 1.5);
        cairo_set_line_width(cr, 6);
        setColor(cr, lit ? pal::kTealLight : pal::kGrey);
        cairo_stroke(cr);
        // The arrowhead sits on the arc's starting end, so the angle here must match the one given
        // to cairo_arc. It is filled in the stroke's colour, which is still the source.
        const double ax = x + 13 * std::cos(-kPi * 0.15), ay = y + 13 * std::sin(-kPi * 0.15);
        cairo_move_to(cr, ax - 9, ay - 1);
        cairo_line_to(cr, ax + 8, ay - 6);
        cairo_line_to(cr, ax + 3, ay + 10);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

// Clear of the icon, whose disc ends at 42 + 25 = 67. conditionTextRight measures from the same
// place, so the stamp's left limit follows if this moves.
constexpr double kTextLeft = 80;
TextStyle bigText(cairo_t* cr, const Goal& g, bool lit) {
    TextStyle big = outlined(27, lit ? pal::kWhite : pal::kGreyLight, lit ? pal::kInk : hex(0x262C3A));
    big.size = fitTextSize(cr, g.big, 27, 300);
    return big;
}
// Size 14 and spacing 1 are repeated as plain numbers in conditionTextRight. Change them together,
// or the stamp's left limit no longer fits the drawn captions.
TextStyle smallText(bool lit) {
    TextStyle small;
    small.size = 14;
    small.fill = lit ? pal::kGoldLight : pal::kGrey;
    small.letterSpacing = 1;
    return small;
}

// Where the longest caption of any strip ends, in strip pixels: the stamp lands right of it.
double conditionTextRight(cairo_t* cr) {
    double right = 0;
    for (const auto& page : kGoals) {
        for (const Goal& g : page) {
            const TextStyle big = bigText(cr, g, true);
            right = std::max(right, kTextLeft + textWidth(cr, g.big, big.size) + big.outlineWidth);
            right = std::max(right, kTextLeft + textWidth(cr, g.small, 14, 1));
        }
    }
    return right;
}

// Five strips stacked from the top; the right end stays plain, where the stamp lands.
void drawConditionPage(Canvas& c, int page, bool lit) {
    cairo_t* cr = c.cr();
    for (int r = 0; r < kRows; ++r) {
        const Goal& g = kGoals[page][r];
        const double y = r * kStripH;
        roundedRect(cr, 4, y + 5, kStripW - 8, kStripH - 10, 18);
        if (lit) {
            setVerticalGradient(cr, y + 5, y + kStripH - 5, hex(0x2BC7B8), pal::kTealDark);
        } else {
            setVerticalGradient(cr, y + 5, y + kStripH - 5, hex(0x4B5468), hex(0x363D4E));
        }
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 3);
        setColor(cr, lit ? pal::kGoldLight : hex(0x6B7488));
        cairo_stroke(cr);
        kindIcon(cr, g.kind, 42, y + kStripH / 2.0, lit);
        TextStyle big = bigText(cr, g, lit);
        drawText(cr, g.big, kTextLeft, y + 26, big, Align::Left);
        drawText(cr, g.small, kTextLeft, y + 51, smallText(lit), Align::Left);
    }
}

// page counts from 1, as in the lettering and the file names. The total of 3 is written into the
// text and the dot loop, so another page in kGoals means changing both, and the loop in addGoals.
void drawPageLabel(Canvas& c, int page) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    roundedRect(cr, 3, 3, w - 6, h - 6, (h - 6) / 2);
    setColor(cr, hex(0x070C18, 0.75));
    cairo_fill_preserve(cr);
    setColor(cr, withAlpha(pal::kTealLight, 0.8));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    drawText(cr, std::to_string(page) + " / 3", w / 2, h / 2 - 7, outlined(30, pal::kWhite));
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, w / 2 + (i - 1) * 20, h - 14, 5, 0, 2 * kPi);
        setColor(cr, i + 1 == page ? pal::kGold : pal::kGreyDark);
        cairo_fill(cr);
    }
}

// The stamp drops onto its row from four times its size: at rest it sits right of the row's captions, and
// at its largest it stays inside the list's card, so its ink is moved left of the sprite's centre.
void drawStamp(Canvas& c) {
    // Turns strip pixels into screen pixels: the strips are centred, so their left edge is 320 -
    // 250 = 70.
    const double stripLeft = kScreenW / 2.0 - kStripW / 2.0;
    const double rowY = kConditionTop + kStripH / 2.0;  // any row: the stamp only moves sideways off it
    const Box rest{stripLeft + conditionTextRight(c.cr()) + 8, rowY - kStripH / 2.0 + 2,
                   stripLeft + kStripW - 8, rowY + kStripH / 2.0 - 2};
    // With the sprite centred at x 510 and scaled by 4, the edges 54 and 586 become offsets of (54
    // - 510) / 4 = -114 and (586 - 510) / 4 = 19 at rest. The ink may thus reach 114 px left of
    // the centre but 19 px right of it; in height the whole screen is allowed.
    const Box zoomed{kConditionCardLeft + 6, 0, kConditionCardLeft + kConditionCardW - 6, kScreenH};
    drawZoomFitted(c,
                   [](cairo_t* cr) {
                       constexpr double w = 124, h = 46;
                       // The stamp is drawn around the origin, so this turns it about its own
                       // middle; with y down, a negative angle is anticlockwise.
                       cairo_rotate(cr, -0.16);
                       roundedRect(cr, -w / 2, -h / 2, w, h, 9);
                       setColor(cr, hex(0xFFFFFF, 0.92));
                       cairo_fill_preserve(cr);
                       setColor(cr, pal::kRed);
                       cairo_set_line_width(cr, 5);
                       cairo_stroke(cr);
                       roundedRect(cr, -w / 2 + 6, -h / 2 + 6, w - 12, h - 12, 5);
                       cairo_set_line_width(cr, 2);
                       cairo_stroke(cr);
                       TextStyle t;
                       t.size = fitTextSize(cr, "CLEAR", 32, w - 26, 1);
                       t.fill = pal::kRed;
                       t.letterSpacing = 1;
                       drawText(cr, "CLEAR", 0, 0, t);
                   },
                   {kConditionStampX, rowY, kConditionStampZoom, rest, zoomed});
}

// name goes into the file names, title and line onto the message. The counts in line are plain
// text and must agree with kGoals, where 3 pages of 5 rows make the 15.
struct Metal {
    const char* name;
    Rgba light, dark;
    const char* title;
    const char* line;
};
// Has to outlive addGoals: the jobs made there keep references to these entries, which would
// dangle if the array were local.
const Metal kMetals[] = {
    {"bronze", pal::kBronze, pal::kBronzeDark, "BRONZE MEDAL!", "5 GOALS CLEARED"},
    {"silver", pal::kSilver, pal::kSilverDark, "SILVER MEDAL!", "10 GOALS CLEARED"},
    {"gold", pal::kGoldMedal, pal::kGoldMedalDark, "GOLD MEDAL!", "ALL 15 GOALS CLEARED"},
};

// Every length is a share of r, so one drawing serves the sprite at r 54 and the message at r 92.
// The ink outline adds 4% outside: 54 + 2.16 = 56.16, within the sprite's 60.
void drawMedal(cairo_t* cr, double cx, double cy, double r, const Metal& m) {
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    cairo_pattern_add_color_stop_rgb(p, 0, m.light.r, m.light.g, m.light.b);
    cairo_pattern_add_color_stop_rgb(p, 0.5, m.dark.r, m.dark.g, m.dark.b);
    cairo_pattern_add_color_stop_rgb(p, 1, m.light.r, m.light.g, m.light.b);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so ours can be dropped before the fill.
    cairo_pattern_destroy(p);
    cairo_fill_preserve(cr);
    setColor(cr, pal::kInk);
    cairo_set_line_width(cr, r * 0.08);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, r * 0.78, 0, 2 * kPi);
    setColor(cr, m.light);
    cairo_fill_preserve(cr);
    setColor(cr, withAlpha(m.dark, 0.9));
    cairo_set_line_width(cr, r * 0.05);
    cairo_stroke(cr);
    starPath(cr, cx, cy + r * 0.04, r * 0.55, r * 0.24, 5, 0);
    setColor(cr, pal::kWhite);
    cairo_fill_preserve(cr);
    setColor(cr, m.dark);
    cairo_set_line_width(cr, r * 0.06);
    cairo_stroke(cr);
    // Shine.
    cairo_arc(cr, cx - r * 0.35, cy - r * 0.4, r * 0.16, 0, 2 * kPi);
    setColor(cr, hex(0xFFFFFF, 0.6));
    cairo_fill(cr);
}

// Twelve rays stand 30 degrees apart, each 0.26 rad or about 15 degrees wide, so rays and gaps are
// nearly equal. The wedges form one path with one fill, and the fade reaches alpha 0 at the
// picture's edge, so the rays end without a hard rim.
void drawGlow(Canvas& c) {
    cairo_t* cr = c.cr();
    const double cx = c.width() / 2.0, cy = c.height() / 2.0, r = c.width() / 2.0;
    cairo_pattern_t* fade = cairo_pattern_create_radial(cx, cy, r * 0.2, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(fade, 0, 1, 0.93, 0.55, 0.95);
    cairo_pattern_add_color_stop_rgba(fade, 1, 1, 0.85, 0.3, 0);
    for (int i = 0; i < 12; ++i) {
        const double a = i * kPi / 6;
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, r, a - 0.13, a + 0.13);
        cairo_close_path(cr);
    }
    cairo_set_source(cr, fade);
    cairo_fill(cr);
    cairo_pattern_destroy(fade);
}

void drawMedalMessage(Canvas& c, const Metal& m) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    CardStyle card{hex(0x25407A), hex(0x172A52), m.light, 6, 32, 12};
    drawCard(cr, 10, 10, w - 20, h - 32, card);
    TextStyle title = outlined(46, pal::kGoldLight);
    title.fillBottom = m.light;
    title.size = fitTextSize(cr, m.title, 46, w - 80);
    drawText(cr, m.title, w / 2, 66, title);
    drawMedal(cr, w / 2, h / 2 - 8, 92, m);
    drawText(cr, m.line, w / 2, h - 108, outlined(28, pal::kWhite));
    TextStyle hint;
    hint.size = 20;
    hint.fill = pal::kGreyLight;
    drawText(cr, "TAP TO CONTINUE", w / 2, h - 62, hint);
}

// Five stars of different colours, one per 55 x 55 frame.
void drawStars(Canvas& c) {
    cairo_t* cr = c.cr();
    const Rgba colours[] = {pal::kGold, pal::kOrangeLight, pal::kTealLight, hex(0xFF7FA8), pal::kWhite};
    for (int i = 0; i < 5; ++i) {
        // Star and outline reach 24 + 1.25 = 25.25 px from the star's centre, which sits 1.5 px
        // lower than the frame's. That stays under the 27.5 px to the frame's edge; a larger star
        // would show in the neighbouring frame.
        const double cx = i * 55 + 27.5, cy = 27.5;
        starPath(cr, cx, cy + 1.5, 24, 10.5, 5, 0);
        setColor(cr, colours[i]);
        cairo_fill_preserve(cr);
        setColor(cr, pal::kInk);
        cairo_set_line_width(cr, 2.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
}

// The record badge bounces up to 1.5 times its size in the result card's top right corner: at every size it
// keeps inside the card, right of the heading and above the run's count, so its ink sits left of the
// sprite's centre, on two lines to stay large in that room.
void drawRecordBadge(Canvas& c) {
    // In screen pixels this is 320 to 602 across and 44 to 154 down. With the sprite centred at
    // (540, 100) and a zoom of 1.5, the ink at rest may reach 220 / 1.5 = 147 px left of the
    // centre but 62 / 1.5 = 41 px right of it.
    const Box room{kResultCardLeft + kResultCardW / 2, kResultCardTop + 8, kResultCardLeft + kResultCardW - 8,
                   kResultRunY - 50 - 6};
    drawZoomFitted(c,
                   [](cairo_t* cr) {
                       constexpr double w = 180, h = 76;
                       roundedRect(cr, -w / 2, -h / 2, w, h, 22);
                       setVerticalGradient(cr, -h / 2, h / 2, pal::kGoldLight, pal::kOrange);
                       cairo_fill_preserve(cr);
                       setColor(cr, pal::kInk);
                       cairo_set_line_width(cr, 4);
                       cairo_stroke(cr);
                       TextStyle top = outlined(24, pal::kWhite);
                       top.letterSpacing = 4;
                       drawText(cr, "NEW", 0, -h * 0.2, top);
                       TextStyle bottom = outlined(fitTextSize(cr, "RECORD!", 32, w - 26), pal::kWhite);
                       drawText(cr, "RECORD!", 0, h * 0.2, bottom);
                   },
                   {kResultNewRecordX, kResultNewRecordY, kResultNewRecordZoom, room, room});
}

// The new-goal notice: a small round bubble that sits on the goal button's corner.
void drawNewBubble(Canvas& c) {
    cairo_t* cr = c.cr();
    const double cx = c.width() / 2.0, cy = c.height() / 2.0, r = c.width() / 2.0 - 4;
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    setVerticalGradient(cr, cy - r, cy + r, hex(0xFF6B5F), pal::kRedDark);
    cairo_fill_preserve(cr);
    setColor(cr, pal::kWhite);
    cairo_set_line_width(cr, 4);
    // The path is kept so that the thin ink line runs down the middle of the white ring: in the 64
    // px picture white covers radius 26 to 30 and ink 27.25 to 28.75.
    cairo_stroke_preserve(cr);
    setColor(cr, pal::kInk);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Moving first makes the tilt turn about the bubble's centre instead of the picture's corner.
    // Neither step is undone, so anything drawn after the text would be tilted too.
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -0.2);
    TextStyle t = outlined(19, pal::kWhite);
    t.size = fitTextSize(cr, "NEW", 19, r * 1.55);
    drawText(cr, "NEW", 0, 0, t);
}

}  // namespace

// Draws nothing itself: each entry pairs a file name and a pixel size with a callable that draws
// on the canvas it is handed. p and lit are captured by value, because the loop variables are gone
// once this returns.
void addGoals(std::vector<ImageJob>& jobs) {
    for (int p = 1; p <= 3; ++p) {
        jobs.push_back({"label_goal_page_" + std::to_string(p) + ".png", 180, 70,
                        [p](Canvas& c) { drawPageLabel(c, p); }});
        for (bool lit : {false, true}) {
            jobs.push_back({"label_goal_condition" + std::to_string(p) + (lit ? "_on" : "_off") + ".png",
                            kStripW, kStripH * kRows,
                            [p, lit](Canvas& c) { drawConditionPage(c, p - 1, lit); }});
        }
    }
    jobs.push_back({"label_goal_condition_clear.png", 240, 70, drawStamp});
    for (const Metal& m : kMetals) {
        jobs.push_back({std::string("label_goal_medal_") + m.name + ".png", 120, 120,
                        [&m](Canvas& c) { drawMedal(c.cr(), 60, 60, 54, m); }});
        jobs.push_back({std::string("message_goal_medal_") + m.name + ".png", 520, 440,
                        [&m](Canvas& c) { drawMedalMessage(c, m); }});
    }
    jobs.push_back({"effect_goal_medal.png", 176, 176, drawGlow});
    jobs.push_back({"effect_result_star.png", 55 * 5, 55, drawStars});
    jobs.push_back({"label_title_goal.png", 64, 64, drawNewBubble});
    jobs.push_back({"label_result_best_time.png", 300, 100, drawRecordBadge});
}

}  // namespace assetgen
