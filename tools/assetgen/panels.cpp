// Overlays and banners: the result, pause and review panels, the tutorial, the finish and streak banners, the
// app-list header.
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

// Shared by the result, pause and review panels, so a change here alters all three; the tutorial
// card passes a style of its own.
const CardStyle kPanelCard{hex(0x25407A), hex(0x172A52), pal::kGold, 5, 30, 12};

// Has to come before the card and the text: it paints over the whole canvas, and whatever was
// already there would be darkened too.
void dim(cairo_t* cr, double w, double h, double alpha) {
    cairo_rectangle(cr, 0, 0, w, h);
    setColor(cr, withAlpha(pal::kMidnight, alpha));
    cairo_fill(cr);
}

// Outline, shadow and spacing are worked out from the size once: size 50 gives an outline of 4.5,
// a shadow offset of 4 and a spacing of 2.5. A caller that changes s.size afterwards keeps the old
// values unless it sets them as well.
TextStyle heading(double size) {
    TextStyle s;
    s.size = size;
    s.fill = pal::kGoldLight;
    s.fillBottom = pal::kOrange;
    s.outline = pal::kInk;
    s.outlineWidth = size * 0.09;
    s.shadow = withAlpha(pal::kMidnight, 0.55);
    s.shadowDy = size * 0.08;
    s.letterSpacing = size * 0.05;
    return s;
}

TextStyle caption(double size, Rgba fill = pal::kCream) {
    TextStyle s;
    s.size = size;
    s.fill = fill;
    s.outline = pal::kInk;
    s.outlineWidth = size * 0.08;
    return s;
}

// y is the middle of the strip, the same y its label is drawn at, so the two move together. The
// strip runs from x 52 to 588, centred on 320.
void rowStrip(cairo_t* cr, double y, double h) {
    roundedRect(cr, 52, y - h / 2, 536, h, 16);
    setColor(cr, hex(0x0B1530, 0.55));
    cairo_fill(cr);
}

// Only the words are painted; the space to their right on the strips stays free for the digits.
// The row positions come from the layout constants, so labels and strips follow when those move.
void drawResultPanel(Canvas& c) {
    cairo_t* cr = c.cr();
    dim(cr, c.width(), c.height(), 0.62);
    drawCard(cr, kResultCardLeft, kResultCardTop, kResultCardW, kResultCardH, kPanelCard);
    drawText(cr, "RESULT", 64, kResultNewRecordY, heading(50), Align::Left);
    // The run's count (large cells, right end at kResultRunX), then best and runs played (small cells).
    rowStrip(cr, kResultRunY, 100);
    drawBall(cr, 92, kResultRunY, 26, 0.4);
    drawText(cr, "SHOTS", 132, kResultRunY, caption(40), Align::Left);
    rowStrip(cr, kResultBestY, 54);
    drawText(cr, "BEST", 76, kResultBestY, caption(30, pal::kGold), Align::Left);
    rowStrip(cr, kResultPlaysY, 54);
    drawText(cr, "RUNS PLAYED", 76, kResultPlaysY, caption(30), Align::Left);
}

void drawPauseMenu(Canvas& c) {
    cairo_t* cr = c.cr();
    dim(cr, c.width(), c.height(), 0.66);
    drawCard(cr, 70, 240, 500, 660, kPanelCard);
    // The word sits 26 right of the centre line to balance the bars on its left.
    drawText(cr, "PAUSE", 320 + 26, 318, heading(62));
    // Pause bars before the word.
    for (double x : {168.0, 192.0}) {
        // The bars cover x 168 to 184 and 192 to 208, and y 292 to 344, whose middle is the
        // heading's 318.
        roundedRect(cr, x, 292, 16, 52, 4);
        setColor(cr, pal::kGold);
        // The path must survive the fill, since the outline strokes the same shape; a plain
        // cairo_fill would clear it and leave nothing to stroke.
        cairo_fill_preserve(cr);
        setColor(cr, pal::kInk);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    // Retry and title end the run; continue, below the line, keeps it.
    cairo_move_to(cr, 120, (kMenuTitleY + kMenuContinueY) / 2);
    // Both ends use the same midpoint of the two buttons' heights, so the line stays level and
    // between them if the layout moves either.
    cairo_line_to(cr, 520, (kMenuTitleY + kMenuContinueY) / 2);
    cairo_set_line_width(cr, 3);
    setColor(cr, withAlpha(pal::kGold, 0.5));
    cairo_stroke(cr);
}

void drawReviewPanel(Canvas& c) {
    cairo_t* cr = c.cr();
    dim(cr, c.width(), c.height(), 0.7);
    drawCard(cr, 50, 300, 540, 712, kPanelCard);
    TextStyle h = heading(40);
    // The text is fitted to 470 of the card's 540, leaving 35 on either side. Letter spacing is
    // passed in because it adds to the width. Only the size changes here: outline and shadow stay
    // those of size 40.
    h.size = fitTextSize(cr, "ENJOYING THE GAME?", 40, 470, h.letterSpacing);
    drawText(cr, "ENJOYING THE GAME?", 320, 370, h);
    for (int i = 0; i < 5; ++i) {
        // The middle star, i = 2, falls on 320; the others stand 84 apart, at 152, 236, 404 and
        // 488.
        starPath(cr, 320 + (i - 2) * 84, 456, 34, 15, 5, 0);
        setColor(cr, pal::kGold);
        cairo_fill_preserve(cr);
        setColor(cr, pal::kInk);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }
    drawText(cr, "PLEASE RATE US", 320, 532, caption(34));
    drawText(cr, "IN THE STORE!", 320, 576, caption(34));
    // Placed halfway between the two buttons, so it follows them if the layout changes.
    drawText(cr, "IT ONLY TAKES A MOMENT", 320, (kReviewYesY + kReviewCloseY) / 2,
             caption(22, pal::kGreyLight));
}

// The tutorial's back spans the screen's width at its centre; its card keeps clear of the gauge on the left
// and is opaque, so the court behind does not show through the text.
constexpr double kTutorialLeft = 150, kTutorialRight = kScreenW - 12;
void drawTutorialBack(Canvas& c) {
    cairo_t* cr = c.cr();
    CardStyle s{hex(0x102042), hex(0x0A1530), pal::kTealLight, 4, 26, 0};
    drawCard(cr, kTutorialLeft, kTutorialCardInset, kTutorialRight - kTutorialLeft,
             c.height() - 2 * kTutorialCardInset, s);
    // Arrow pointing at the gauge.
    cairo_move_to(cr, kTutorialLeft - 2, 130);
    // The tip is at x 124, y 160, halfway down a base that runs from 130 to 190 and stands 2
    // outside the card's left edge. It takes the teal of the card's style so that the two read as
    // one shape.
    cairo_line_to(cr, kTutorialLeft - 26, 160);
    cairo_line_to(cr, kTutorialLeft - 2, 190);
    cairo_close_path(cr);
    setColor(cr, pal::kTealLight);
    cairo_fill(cr);
    drawText(cr, "HOW TO PLAY", (kTutorialLeft + kTutorialRight) / 2, 52, heading(36));
}

// The message sprite stands off the card's centre; its lines are moved inside the image to the card's centre.
void drawTutorialMessage(Canvas& c) {
    cairo_t* cr = c.cr();
    // How far the card's centre lies to the right of the sprite's; negative if it lies to the
    // left.
    const double shift = (kTutorialLeft + kTutorialRight) / 2 - kTutorialMessageX;
    const double cx = c.width() / 2.0 + shift;
    // Moving the text off centre brings it nearer to one edge, so the room shrinks by the shift on
    // both sides, plus a margin of 10. With a width of 440 and a shift of 30, the room is 360:
    // centred on 250, the text ends at 430, 10 short of the edge. The absolute value makes this
    // hold for a shift either way.
    const double room = c.width() - 2 * (std::abs(shift) + 10);
    TextStyle line = caption(30);
    line.size = fitTextSize(cr, "TAP WHEN THE BALL", 30, room);
    drawText(cr, "TAP WHEN THE BALL", cx, c.height() * 0.3, line);
    TextStyle green = caption(line.size, pal::kGreen);
    // Fitting starts from the first line's fitted size, not from 30, to keep the two lines close
    // in scale.
    green.size = fitTextSize(cr, "IS ON THE GREEN BAND!", line.size, room);
    drawText(cr, "IS ON THE GREEN BAND!", cx, c.height() * 0.7, green);
}

// A ribbon with folded tails, across the middle of the canvas.
void ribbon(cairo_t* cr, double w, double h, Rgba top, Rgba bottom, Rgba tail) {
    // At a height of 200 the body is 140 high and starts at 30. The tails hang 16 lower, to 186,
    // so the 15% left under the body must stay larger than 16 plus half the outline, or they are
    // cut off.
    const double body = h * 0.7, y0 = (h - body) / 2;
    for (int side = 0; side < 2; ++side) {
        const double x = side == 0 ? 6 : w - 6;
        // Mirrors the tail: offsets times dir point inwards from either edge.
        const double dir = side == 0 ? 1 : -1;
        cairo_move_to(cr, x, y0 + 16);
        cairo_line_to(cr, x + dir * 70, y0 + 16);
        cairo_line_to(cr, x + dir * 70, y0 + body + 16);
        cairo_line_to(cr, x, y0 + body + 16);
        // The notch reaches 24 inwards, to x 30 on the left, and stays visible because the body
        // starts at 40. The tail's inner end, at 76, lies under the body.
        cairo_line_to(cr, x + dir * 24, y0 + body / 2 + 16);
        cairo_close_path(cr);
        setColor(cr, tail);
        cairo_fill_preserve(cr);
        setColor(cr, pal::kInk);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }
    // Drawn after the tails so that it hides their inner ends.
    roundedRect(cr, 40, y0, w - 80, body, 14);
    setVerticalGradient(cr, y0, y0 + body, top, bottom);
    cairo_fill_preserve(cr);
    setColor(cr, pal::kInk);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // A pale gloss on the upper part, 12 in from the body's sides and 8 from its top, which keeps
    // it off the outline.
    roundedRect(cr, 52, y0 + 8, w - 104, body * 0.36, 8);
    setColor(cr, hex(0xFFFFFF, 0.18));
    cairo_fill(cr);
}

void drawFinishBanner(Canvas& c) {
    cairo_t* cr = c.cr();
    ribbon(cr, c.width(), c.height(), pal::kRed, pal::kRedDark, hex(0x7E1A16));
    TextStyle t = heading(92);
    // White to pale gold replaces the heading's gold to orange, which would stand out less on the
    // red ribbon; outline and shadow are kept.
    t.fill = pal::kWhite;
    t.fillBottom = pal::kGoldLight;
    drawText(cr, "FINISH!", c.width() / 2.0, c.height() / 2.0, t);
}

// The streak banner: the game writes the count at (-30, -5) from its centre, in 46 x 60 cells.
void drawStreakBanner(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    ribbon(cr, w, h, pal::kNavyLight, pal::kNavy, pal::kOrangeDark);
    // The y offset changes sign because y grows downwards in the image: on 600 x 170 the count's
    // centre is at 270, 90.
    const double numX = w / 2 - 30, numY = h / 2 + 5;
    // The dark plate is centred on the count. Three cells of 46 take 138 of its 156, and a height
    // of 60 leaves 10 above and below.
    roundedRect(cr, numX - 78, numY - 40, 156, 80, 16);
    setColor(cr, hex(0x070C18, 0.75));
    cairo_fill(cr);
    drawBall(cr, 112, h / 2, 32, 0.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 3; ++i) {
        // Going down, the lines get thinner (7, 5, 3), fainter (0.9, 0.65, 0.4) and start 6
        // further left. The first starts at x 70, clear of the ball, whose left edge is at 80.
        cairo_set_line_width(cr, 7 - i * 2);
        setColor(cr, withAlpha(pal::kGold, 0.9 - i * 0.25));
        cairo_move_to(cr, 70 - i * 6, h / 2 - 18 + i * 18);
        cairo_line_to(cr, 40 - i * 6, h / 2 - 18 + i * 18);
        cairo_stroke(cr);
    }
    // The plate ends at numX + 78, so the words start 14 beyond it.
    drawText(cr, "SHOTS", numX + 92, h / 2 - 18, caption(34, pal::kGold), Align::Left);
    drawText(cr, "IN A ROW!", numX + 92, h / 2 + 20, caption(28), Align::Left);
}

void drawAppListHeader(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    cairo_rectangle(cr, 0, 0, w, h);
    setVerticalGradient(cr, 0, h, pal::kNavyLight, pal::kNavy);
    cairo_fill(cr);
    // Painted over the foot of the gradient, so it must come second.
    cairo_rectangle(cr, 0, h - 5, w, 5);
    setColor(cr, pal::kOrange);
    cairo_fill(cr);
    drawBall(cr, 44, h / 2, 22, 0.3);
    drawText(cr, "MORE GAMES", 80, h / 2, caption(34), Align::Left);
}

}  // namespace

// Nothing is drawn here: a job holds the function to call later with a canvas. The three
// full-screen panels use fixed coordinates around x 320 and depend on the screen size given here,
// while the ribbons and the list header take their extent from the canvas.
void addPanels(std::vector<ImageJob>& jobs) {
    jobs.push_back({"back_result.png", kScreenW, kScreenH, drawResultPanel});
    jobs.push_back({"back_game_menu.png", kScreenW, kScreenH, drawPauseMenu});
    jobs.push_back({"back_result_review.png", kScreenW, kScreenH, drawReviewPanel});
    jobs.push_back({"ui_game_message_tutorial_back.png", kScreenW, kTutorialBackH, drawTutorialBack});
    jobs.push_back({"ui_game_message_tutorial.png", 440, 150, drawTutorialMessage});
    jobs.push_back({"ui_game_goal.png", 600, 200, drawFinishBanner});
    jobs.push_back({"eyecatch_game_success_num.png", 600, 170, drawStreakBanner});
    jobs.push_back({"quamiapps.png", kScreenW, 80, drawAppListHeader});
}

}  // namespace assetgen
