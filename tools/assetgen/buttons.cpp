// Buttons: labelled pills and round icon buttons, one look for all.
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/draw.h"
#include "tools/assetgen/palette.h"

namespace assetgen {
namespace {

namespace pal = palette;
constexpr double kPi = std::numbers::pi;

// The face runs from top to bottom and the rim below it has the lip colour. A pressed button uses
// bottom and lip for its face instead, so it turns darker.
struct Tone {
    Rgba top, bottom, lip;
};
// Inside this file a bare kOrange is this Tone; the plain colour of the same name needs the pal::
// prefix.
const Tone kOrange{pal::kOrangeLight, pal::kOrange, pal::kOrangeDark};
const Tone kTeal{pal::kTealLight, pal::kTeal, pal::kTealDark};
const Tone kNavy{hex(0x4A66A0), pal::kNavyLight, pal::kNavy};
const Tone kGold{pal::kGoldLight, pal::kGold, hex(0xC48A12)};
const Tone kGreen{hex(0x7CEBAE), pal::kGreen, pal::kGreenDark};
const Tone kGrey{pal::kGreyLight, pal::kGrey, pal::kGreyDark};

constexpr double kLip = 7;      // the darker lip under the face gives the button its depth
// Strokes are centred on the path, so the body is stroked at twice this width: 4 lie outside the
// shape and 4 on its face.
constexpr double kOutline = 4;  // ink outline

// An icon drawn in a box centred on (x, y) of the given size; the caller has set no source.
using Icon = std::function<void(cairo_t*, double x, double y, double size)>;

// Finishes an icon from the closed path the caller has built, and uses that path up. The white
// fill comes second and covers the inner half of the stroke, so a width of 10 leaves 5 of ink
// showing. Set the line join before calling.
void inkAndWhite(cairo_t* cr, double width) {
    setColor(cr, pal::kInk);
    cairo_set_line_width(cr, width);
    cairo_stroke_preserve(cr);
    setColor(cr, pal::kWhite);
    cairo_fill(cr);
}

// The body shared by pills and round buttons: path set by shape(inset, yOffset).
void drawBody(cairo_t* cr, double w, double h, const Tone& tone, bool pressed,
              const std::function<void(double x, double y, double w, double h)>& shape) {
    // Pressing moves the face down and leaves the lip where it is. Released, the face is at y 4
    // and the lip at 4 + 7 = 11; pressed, they are at 9 and 9 + 2 = 11. The lip then ends at h -
    // 4, and its outline fills the last 4 of the canvas.
    const double lip = pressed ? 2 : kLip;
    const double x = kOutline, y = kOutline + (pressed ? kLip - 2 : 0);
    const double bw = w - 2 * kOutline, bh = h - 2 * kOutline - kLip;
    // The lip is a full copy of the shape, painted first; the face then hides all but its lower
    // rim. Fill and stroke use the path up, so shape has to build it again for each layer.
    shape(x, y + lip, bw, bh);
    setColor(cr, tone.lip);
    cairo_fill_preserve(cr);
    setColor(cr, pal::kInk);
    cairo_set_line_width(cr, kOutline * 2);
    cairo_stroke(cr);
    shape(x, y, bw, bh);
    setVerticalGradient(cr, y, y + bh, pressed ? tone.bottom : tone.top, pressed ? tone.lip : tone.bottom);
    cairo_fill_preserve(cr);
    setColor(cr, pal::kInk);
    cairo_set_line_width(cr, kOutline * 2);
    cairo_stroke(cr);
    // Gloss on the upper half.
    shape(x + bw * 0.06, y + bh * 0.08, bw * 0.88, bh * 0.4);
    setColor(cr, hex(0xFFFFFF, pressed ? 0.1 : 0.25));
    cairo_fill(cr);
}

// Face centre of a button of height h (the lip takes the bottom).
double faceCentreY(double h) {
    // Same as kOutline + bh / 2 in drawBody: for h = 124 that is 4 + 109 / 2 = 58.5. It holds for
    // a released button; drawRound adds the drop of a pressed one.
    return (h - kLip) / 2;
}

// shift moves the label sideways, to leave room for a badge the game puts on the button.
void drawPill(Canvas& c, const std::string& label, const Tone& tone, const Icon& icon, double shift) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    drawBody(cr, w, h, tone, false,
             [&](double x, double y, double bw, double bh) { roundedRect(cr, x, y, bw, bh, bh / 2); });
    const double cy = faceCentreY(h);
    // An empty icon counts as false here. Size and gap become 0, which centres the label alone,
    // and the call further down is skipped, since calling an empty std::function throws.
    const double iconSize = icon ? (h - kLip) * 0.5 : 0;
    const double gap = icon ? iconSize * 0.35 : 0;
    TextStyle t;
    t.size = (h - kLip) * 0.46;
    t.fill = pal::kWhite;
    t.outline = pal::kInk;
    t.outlineWidth = t.size * 0.1;
    t.letterSpacing = t.size * 0.04;
    // The room for the label is the width less both side margins, the icon and the gap. For START,
    // 380 by 124, that is 380 - 81.9 - 58.5 - 20.475 = 219.125. Outline and letter spacing keep
    // the values worked out from the size before fitting.
    t.size = fitTextSize(cr, label, t.size, w - 2 * (h - kLip) * 0.35 - iconSize - gap, t.letterSpacing);
    const double textW = textWidth(cr, label, t.size, t.letterSpacing);
    // Icon, gap and label are centred as one group, then shifted. The fit above doesn't allow for
    // the shift, so keep it within the side margin: 0.35 * 93 = 32.55 for a height of 100, against
    // the 30 used for GOALS.
    const double left = (w - (textW + iconSize + gap)) / 2 + shift;
    if (icon) icon(cr, left + iconSize / 2, cy, iconSize);
    drawText(cr, label, left + iconSize + gap, cy, t, Align::Left);
}

// The icon is called without a check, so it must not be empty here.
void drawRound(Canvas& c, const Tone& tone, const Icon& icon, bool pressed = false) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    drawBody(cr, w, h, tone, pressed, [&](double x, double y, double bw, double bh) {
        // Starts the ellipse without a line from an earlier point. The restore comes before
        // drawBody strokes the path, so the outline keeps an even width although the face is wider
        // than high, 96 by 89 on a 104 canvas.
        cairo_new_sub_path(cr);
        cairo_save(cr);
        cairo_translate(cr, x + bw / 2, y + bh / 2);
        cairo_scale(cr, bw / 2, bh / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
    });
    const double cy = faceCentreY(h) + (pressed ? kLip - 2 : 0);
    icon(cr, w / 2, cy, (h - kLip) * 0.5);
}

// Icons, each a white shape with the ink outline.
void playIcon(cairo_t* cr, double x, double y, double s) {
    cairo_move_to(cr, x - s * 0.32, y - s * 0.42);
    cairo_line_to(cr, x + s * 0.45, y);
    cairo_line_to(cr, x - s * 0.32, y + s * 0.42);
    cairo_close_path(cr);
    // The join is read when the stroke runs, so it can follow the path but has to come before
    // inkAndWhite.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    inkAndWhite(cr, s * 0.14);
}

void pauseIcon(cairo_t* cr, double x, double y, double s) {
    roundedRect(cr, x - s * 0.36, y - s * 0.42, s * 0.26, s * 0.84, s * 0.06);
    roundedRect(cr, x + s * 0.1, y - s * 0.42, s * 0.26, s * 0.84, s * 0.06);
    inkAndWhite(cr, s * 0.12);
}

void speakerIcon(cairo_t* cr, double x, double y, double s, bool on) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, x - s * 0.5, y - s * 0.18);
    cairo_line_to(cr, x - s * 0.25, y - s * 0.18);
    cairo_line_to(cr, x + s * 0.05, y - s * 0.45);
    cairo_line_to(cr, x + s * 0.05, y + s * 0.45);
    cairo_line_to(cr, x - s * 0.25, y + s * 0.18);
    cairo_line_to(cr, x - s * 0.5, y + s * 0.18);
    cairo_close_path(cr);
    inkAndWhite(cr, s * 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (on) {
        for (int i = 1; i <= 2; ++i) {
            // The waves have radii 0.22 and 0.44 of the size and open about 52 degrees to each
            // side. White at 0.09 over ink at 0.2 leaves a rim of 0.055 along both edges.
            cairo_arc(cr, x + s * 0.05, y, s * 0.22 * i, -0.9, 0.9);
            cairo_set_line_width(cr, s * 0.2);
            setColor(cr, pal::kInk);
            cairo_stroke_preserve(cr);
            cairo_set_line_width(cr, s * 0.09);
            setColor(cr, pal::kWhite);
            cairo_stroke(cr);
        }
    } else {
        // Both bars get their ink before either gets its red. Finishing one bar at a time would
        // let the second bar's ink cut through the first where they cross.
        for (int pass = 0; pass < 2; ++pass) {
            cairo_move_to(cr, x + s * 0.2, y - s * 0.2);
            cairo_line_to(cr, x + s * 0.55, y + s * 0.2);
            cairo_move_to(cr, x + s * 0.55, y - s * 0.2);
            cairo_line_to(cr, x + s * 0.2, y + s * 0.2);
            cairo_set_line_width(cr, pass == 0 ? s * 0.24 : s * 0.11);
            setColor(cr, pass == 0 ? pal::kInk : pal::kRed);
            cairo_stroke(cr);
        }
    }
}

void crossIcon(cairo_t* cr, double x, double y, double s) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Open lines have no inside to fill, so the white is a second, narrower stroke rather than
    // inkAndWhite. As in the muted speaker, the ink of both bars goes first.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, x - s * 0.34, y - s * 0.34);
        cairo_line_to(cr, x + s * 0.34, y + s * 0.34);
        cairo_move_to(cr, x + s * 0.34, y - s * 0.34);
        cairo_line_to(cr, x - s * 0.34, y + s * 0.34);
        cairo_set_line_width(cr, pass == 0 ? s * 0.34 : s * 0.18);
        setColor(cr, pass == 0 ? pal::kInk : pal::kWhite);
        cairo_stroke(cr);
    }
}

// dir is 1 for right and -1 for left. It multiplies the sideways offsets only, so the heights stay
// the same, and other values would stretch or squash the arrow.
void arrowIcon(cairo_t* cr, double x, double y, double s, double dir) {
    cairo_move_to(cr, x - dir * s * 0.42, y - s * 0.16);
    cairo_line_to(cr, x + dir * s * 0.02, y - s * 0.16);
    cairo_line_to(cr, x + dir * s * 0.02, y - s * 0.45);
    cairo_line_to(cr, x + dir * s * 0.48, y);
    cairo_line_to(cr, x + dir * s * 0.02, y + s * 0.45);
    cairo_line_to(cr, x + dir * s * 0.02, y + s * 0.16);
    cairo_line_to(cr, x - dir * s * 0.42, y + s * 0.16);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    inkAndWhite(cr, s * 0.12);
}

void retryIcon(cairo_t* cr, double x, double y, double s) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        // Runs clockwise on screen from -36 to 261 degrees, a sweep of 297, which leaves a gap of
        // 63 at the upper right.
        cairo_arc(cr, x, y, s * 0.34, -kPi * 0.2, kPi * 1.45);
        cairo_set_line_width(cr, pass == 0 ? s * 0.3 : s * 0.15);
        setColor(cr, pass == 0 ? pal::kInk : pal::kWhite);
        cairo_stroke(cr);
    }
    // The point where the arc starts, about (x + 0.275 s, y - 0.2 s). Radius and angle must match
    // the arc call above, or the head comes off the ring.
    const double ax = x + s * 0.34 * std::cos(-kPi * 0.2), ay = y + s * 0.34 * std::sin(-kPi * 0.2);
    cairo_move_to(cr, ax - s * 0.24, ay - s * 0.02);
    cairo_line_to(cr, ax + s * 0.2, ay - s * 0.12);
    cairo_line_to(cr, ax + s * 0.06, ay + s * 0.28);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    inkAndWhite(cr, s * 0.08);
}

void homeIcon(cairo_t* cr, double x, double y, double s) {
    cairo_move_to(cr, x, y - s * 0.48);
    cairo_line_to(cr, x + s * 0.48, y - s * 0.02);
    cairo_line_to(cr, x + s * 0.32, y - s * 0.02);
    cairo_line_to(cr, x + s * 0.32, y + s * 0.42);
    cairo_line_to(cr, x - s * 0.32, y + s * 0.42);
    cairo_line_to(cr, x - s * 0.32, y - s * 0.02);
    cairo_line_to(cr, x - s * 0.48, y - s * 0.02);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    inkAndWhite(cr, s * 0.12);
}

void gridIcon(cairo_t* cr, double x, double y, double s) {
    for (int i = 0; i < 4; ++i) {
        // The remainder gives the column and the whole division the row. Cells of 0.38 at steps of
        // 0.46 run from -0.42 to 0.42, so the grid is centred, with gaps of 0.08 that the ink
        // fills.
        roundedRect(cr, x - s * 0.42 + (i % 2) * s * 0.46, y - s * 0.42 + (i / 2) * s * 0.46, s * 0.38,
                    s * 0.38, s * 0.08);
    }
    inkAndWhite(cr, s * 0.1);
}

void trophyIcon(cairo_t* cr, double x, double y, double s) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, x - s * 0.36, y - s * 0.45);
    cairo_line_to(cr, x + s * 0.36, y - s * 0.45);
    cairo_curve_to(cr, x + s * 0.36, y + s * 0.05, x + s * 0.15, y + s * 0.12, x + s * 0.08, y + s * 0.14);
    cairo_line_to(cr, x + s * 0.08, y + s * 0.3);
    cairo_line_to(cr, x + s * 0.26, y + s * 0.3);
    cairo_line_to(cr, x + s * 0.26, y + s * 0.46);
    cairo_line_to(cr, x - s * 0.26, y + s * 0.46);
    cairo_line_to(cr, x - s * 0.26, y + s * 0.3);
    cairo_line_to(cr, x - s * 0.08, y + s * 0.3);
    cairo_line_to(cr, x - s * 0.08, y + s * 0.14);
    cairo_curve_to(cr, x - s * 0.15, y + s * 0.12, x - s * 0.36, y + s * 0.05, x - s * 0.36, y - s * 0.45);
    cairo_close_path(cr);
    // The same order as inkAndWhite, written out because that helper fills with white; starIcon
    // does this too.
    setColor(cr, pal::kInk);
    cairo_set_line_width(cr, s * 0.12);
    cairo_stroke_preserve(cr);
    setColor(cr, pal::kGold);
    cairo_fill(cr);
}

void shareIcon(cairo_t* cr, double x, double y, double s) {
    // Three linked dots.
    const double pts[3][2] = {{-0.3, 0}, {0.3, -0.32}, {0.3, 0.32}};
    cairo_move_to(cr, x + pts[1][0] * s, y + pts[1][1] * s);
    cairo_line_to(cr, x + pts[0][0] * s, y + pts[0][1] * s);
    cairo_line_to(cr, x + pts[2][0] * s, y + pts[2][1] * s);
    cairo_set_line_width(cr, s * 0.24);
    setColor(cr, pal::kInk);
    // The path is an open V through the left dot, kept for the white stroke. The dots come later
    // and cover its ends and its corner.
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, s * 0.1);
    setColor(cr, pal::kWhite);
    cairo_stroke(cr);
    for (auto& p : pts) {
        // Without this, a line would join each dot to the one before it.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + p[0] * s, y + p[1] * s, s * 0.17, 0, 2 * kPi);
    }
    inkAndWhite(cr, s * 0.1);
}

void planeIcon(cairo_t* cr, double x, double y, double s) {
    cairo_move_to(cr, x - s * 0.48, y - s * 0.02);
    cairo_line_to(cr, x + s * 0.48, y - s * 0.4);
    cairo_line_to(cr, x + s * 0.16, y + s * 0.44);
    cairo_line_to(cr, x - s * 0.04, y + s * 0.12);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    inkAndWhite(cr, s * 0.12);
}

void starIcon(cairo_t* cr, double x, double y, double s) {
    starPath(cr, x, y + s * 0.04, s * 0.5, s * 0.22, 5, 0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, pal::kInk);
    cairo_set_line_width(cr, s * 0.12);
    cairo_stroke_preserve(cr);
    setColor(cr, pal::kGold);
    cairo_fill(cr);
}

ImageJob pill(std::string file, int w, int h, std::string label, Tone tone, Icon icon = nullptr,
              double shift = 0) {
    // Copies label, tone, icon and shift into the function, because it runs after this call has
    // returned and references to the parameters would no longer be valid.
    return {std::move(file), w, h, [=](Canvas& c) { drawPill(c, label, tone, icon, shift); }};
}

// One size serves as width and height. Unlike pill, this has no default icon, because drawRound
// needs one.
ImageJob round(std::string file, int size, Tone tone, Icon icon, bool pressed = false) {
    return {std::move(file), size, size, [=](Canvas& c) { drawRound(c, tone, icon, pressed); }};
}

}  // namespace

void addButtons(std::vector<ImageJob>& jobs) {
    // An Icon takes only position and size, so these wrappers fix the extra argument of
    // speakerIcon and arrowIcon. The other icons fit as they are.
    auto speakerOn = [](cairo_t* cr, double x, double y, double s) { speakerIcon(cr, x, y, s, true); };
    auto speakerOff = [](cairo_t* cr, double x, double y, double s) { speakerIcon(cr, x, y, s, false); };
    auto next = [](cairo_t* cr, double x, double y, double s) { arrowIcon(cr, x, y, s, 1); };
    auto prev = [](cairo_t* cr, double x, double y, double s) { arrowIcon(cr, x, y, s, -1); };
    // Title.
    jobs.push_back(pill("button_title_start.png", 380, 124, "START", kOrange, playIcon));
    // The new-goal badge sits on this button's top right, on the title and on the result.
    jobs.push_back(pill("button_title_goal.png", 264, 100, "GOALS", kTeal, trophyIcon, -30));
    jobs.push_back(pill("button_korvell.png", 280, 88, "PORTAL", kNavy, homeIcon));
    jobs.push_back(round("button_title_sound_on.png", 104, kTeal, speakerOn));
    jobs.push_back(round("button_title_sound_off.png", 104, kGrey, speakerOff));
    // Game and pause menu.
    jobs.push_back(round("button_game_pause.png", 104, kNavy, pauseIcon));
    jobs.push_back(pill("button_game_menu_retry.png", 380, 104, "RETRY", kTeal, retryIcon));
    jobs.push_back(pill("button_game_menu_totitle.png", 380, 104, "TITLE", kNavy, homeIcon));
    jobs.push_back(pill("button_game_menu_continue.png", 400, 124, "CONTINUE", kOrange, playIcon));
    // Result and review.
    jobs.push_back(pill("button_result_retry.png", 380, 124, "RETRY", kOrange, retryIcon));
    jobs.push_back(pill("button_result_totitle.png", 264, 100, "TITLE", kNavy, homeIcon));
    jobs.push_back(pill("button_result_review_yes.png", 400, 108, "RATE NOW", kOrange, starIcon));
    jobs.push_back(pill("button_result_review_close.png", 280, 88, "LATER", kNavy));
    jobs.push_back(round("button_result_twitter.png", 100, kTeal, shareIcon));
    jobs.push_back(round("button_result_line.png", 100, kGreen, planeIcon));
    // Goal scene.
    jobs.push_back(pill("button_goal_close.png", 280, 92, "CLOSE", kNavy, crossIcon));
    jobs.push_back(round("button_goal_page_next.png", 100, kTeal, next));
    jobs.push_back(round("button_goal_page_prev.png", 100, kTeal, prev));
    // Host services and the app list.
    jobs.push_back(pill("button_commongame_advertise.png", 280, 84, "FREE GIFT", kGold, starIcon));
    jobs.push_back(pill("button_commongame_quamiapps.png", 280, 84, "MORE GAMES", kTeal, gridIcon));
    jobs.push_back(pill("button_commongame_facebook.png", 280, 84, "OUR PAGE", kNavy, shareIcon));
    jobs.push_back(pill("button_commongame_ranking.png", 280, 84, "RANKING", kOrange, trophyIcon));
    jobs.push_back(round("button_quamiapps_close_off.png", 64, kNavy, crossIcon));
    // Same size as the released picture, with face and icon 5 lower and darker colours, so the two
    // can be swapped in place.
    jobs.push_back(round("button_quamiapps_close_on.png", 64, kNavy, crossIcon, true));
}

}  // namespace assetgen
