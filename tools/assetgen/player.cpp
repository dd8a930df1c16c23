// The player, seen from behind, in 17 frames of one size: 1-2 an idle dribble, 3-12 a good shot whose ball
// drops through the hoop of the game background (frame 6 is the one shown when the point is scored),
// 13-17 a miss off the rim (a miss shows frames 3-5 first). Each frame is centred where the game puts the
// player, and everything is drawn in screen pixels, so the ball meets the hoop painted on the court.
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/draw.h"
#include "tools/assetgen/layout.h"
#include "tools/assetgen/palette.h"
#include "tools/assetgen/scenery.h"

namespace assetgen {
namespace {

using namespace layout;
namespace pal = palette;
constexpr double kPi = std::numbers::pi;

struct P {
    double x, y;
};

// Screen pixel of the frame's top-left corner.
constexpr double kFrameLeft = kPlayerX - kPlayerW / 2.0;
constexpr double kFrameTop = kPlayerY - kPlayerH / 2.0;

constexpr double kStandX = kPlayerX;
constexpr double kFloorY = 1016;  // where the feet stand

struct Arm {
    P elbow, hand;
};

struct Frame {
    double lift = 0;    // jump height
    double crouch = 0;  // knee bend, lowers the hips
    double headDrop = 0;
    Arm left, right;  // the player's left is on the left of the screen: we see his back
    P ball;
    double ballR = 30;
    double ballSpin = 0;
    bool ballOnFloor = false;
    bool throughHoop = false;  // the front of the rim and net go over the ball
    bool rimHit = false;       // a spark where the ball meets the rim
    bool trail = false;        // the arc from the hands to the ball
};

struct Body {
    P hipL, hipR, kneeL, kneeR, footL, footR, shoulderL, shoulderR, neck, head;
};

Body bodyOf(const Frame& f) {
    Body b;
    const double feetY = kFloorY - f.lift;
    const double hipY = 790 - f.lift + f.crouch;
    b.footL = {kStandX - 40, feetY};
    b.footR = {kStandX + 40, feetY};
    b.hipL = {kStandX - 26, hipY};
    b.hipR = {kStandX + 26, hipY};
    const double kneeY = (hipY + feetY) / 2 + f.crouch * 0.15;
    const double kneeOut = 36 + f.crouch * 0.45;
    b.kneeL = {kStandX - kneeOut, kneeY};
    b.kneeR = {kStandX + kneeOut, kneeY};
    const double shoulderY = hipY - 150;
    b.shoulderL = {kStandX - 50, shoulderY};
    b.shoulderR = {kStandX + 50, shoulderY};
    b.neck = {kStandX, shoulderY - 10};
    b.head = {kStandX, shoulderY - 44 + f.headDrop};
    return b;
}

// A limb: ink outline under a skin-coloured stroke.
void limb(cairo_t* cr, std::initializer_list<P> pts, double width, Rgba colour) {
    for (int pass = 0; pass < 2; ++pass) {
        bool first = true;
        for (const P& p : pts) {
            if (first)
                cairo_move_to(cr, p.x, p.y);
            else
                cairo_line_to(cr, p.x, p.y);
            first = false;
        }
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, pass == 0 ? width + 6 : width);
        setColor(cr, pass == 0 ? pal::kInk : colour);
        cairo_stroke(cr);
    }
}

void floorShadow(cairo_t* cr, double x, double y, double rx, double ry, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    setColor(cr, hex(0x000000, alpha));
    cairo_fill(cr);
}

void drawShoe(cairo_t* cr, P foot, double dir) {
    cairo_save(cr);
    cairo_translate(cr, foot.x + dir * 4, foot.y + 4);
    cairo_scale(cr, 22, 13);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    setColor(cr, pal::kWhite);
    cairo_fill_preserve(cr);
    setColor(cr, pal::kInk);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_rectangle(cr, foot.x + dir * 4 - 16, foot.y + 8, 32, 6);
    setColor(cr, pal::kOrange);
    cairo_fill(cr);
}

void drawTorso(cairo_t* cr, const Body& b) {
    // Tank top, wider at the shoulders.
    const double top = b.shoulderL.y - 8, bottom = b.hipL.y + 12;
    cairo_move_to(cr, b.shoulderL.x - 8, top + 16);
    cairo_curve_to(cr, b.shoulderL.x - 6, top, b.shoulderL.x + 20, top - 2, b.neck.x, top + 4);
    cairo_curve_to(cr, b.shoulderR.x - 20, top - 2, b.shoulderR.x + 6, top, b.shoulderR.x + 8, top + 16);
    cairo_curve_to(cr, b.shoulderR.x - 2, top + 70, b.hipR.x + 12, bottom - 40, b.hipR.x + 12, bottom);
    cairo_line_to(cr, b.hipL.x - 12, bottom);
    cairo_curve_to(cr, b.hipL.x - 12, bottom - 40, b.shoulderL.x + 2, top + 70, b.shoulderL.x - 8, top + 16);
    cairo_close_path(cr);
    setVerticalGradient(cr, top, bottom, pal::kTeal, pal::kTealDark);
    cairo_fill_preserve(cr);
    setColor(cr, pal::kInk);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // Orange trim at the neck and the number on the back.
    cairo_move_to(cr, b.neck.x - 26, top + 6);
    cairo_curve_to(cr, b.neck.x - 12, top + 16, b.neck.x + 12, top + 16, b.neck.x + 26, top + 6);
    cairo_set_line_width(cr, 5);
    setColor(cr, pal::kOrange);
    cairo_stroke(cr);
    TextStyle number;
    number.size = 58;
    number.fill = pal::kWhite;
    number.outline = pal::kInk;
    number.outlineWidth = 3;
    drawText(cr, "7", b.neck.x, (top + bottom) / 2 + 4, number);
}

void drawShorts(cairo_t* cr, const Body& b) {
    // Two wide legs from the hips to mid-thigh, under a waistband that joins them.
    auto along = [](P a, P c, double t) { return P{a.x + (c.x - a.x) * t, a.y + (c.y - a.y) * t}; };
    const P endL = along(b.hipL, b.kneeL, 0.6), endR = along(b.hipR, b.kneeR, 0.6);
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [hip, end] : {std::pair{b.hipL, endL}, std::pair{b.hipR, endR}}) {
            cairo_move_to(cr, hip.x, hip.y);
            cairo_line_to(cr, end.x, end.y);
        }
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        cairo_set_line_width(cr, pass == 0 ? 54 : 46);
        setColor(cr, pass == 0 ? pal::kInk : pal::kNavy);
        cairo_stroke(cr);
    }
    roundedRect(cr, b.hipL.x - 24, b.hipL.y - 14, b.hipR.x - b.hipL.x + 48, 30, 6);
    setColor(cr, pal::kNavy);
    cairo_fill(cr);
    // Side stripes.
    cairo_set_line_width(cr, 5);
    setColor(cr, pal::kOrange);
    cairo_move_to(cr, b.hipL.x - 21, b.hipL.y - 8);
    cairo_line_to(cr, endL.x - 20, endL.y);
    cairo_move_to(cr, b.hipR.x + 21, b.hipR.y - 8);
    cairo_line_to(cr, endR.x + 20, endR.y);
    cairo_stroke(cr);
}

void drawHead(cairo_t* cr, const Body& b) {
    // Ears, then the back of the head mostly covered by short hair.
    for (double side : {-1.0, 1.0}) {
        cairo_arc(cr, b.head.x + side * 28, b.head.y + 4, 8, 0, 2 * kPi);
        setColor(cr, pal::kSkin);
        cairo_fill_preserve(cr);
        setColor(cr, pal::kInk);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    limb(cr, {b.neck, {b.head.x, b.head.y + 10}}, 24, pal::kSkinShadow);
    cairo_arc(cr, b.head.x, b.head.y, 29, 0, 2 * kPi);
    setColor(cr, pal::kSkin);
    cairo_fill_preserve(cr);
    setColor(cr, pal::kInk);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_arc(cr, b.head.x, b.head.y, 27, 0, 2 * kPi);
    cairo_clip(cr);
    cairo_move_to(cr, b.head.x - 30, b.head.y - 40);
    cairo_line_to(cr, b.head.x + 30, b.head.y - 40);
    cairo_line_to(cr, b.head.x + 30, b.head.y + 14);
    cairo_curve_to(cr, b.head.x + 12, b.head.y + 22, b.head.x - 12, b.head.y + 22, b.head.x - 30,
                   b.head.y + 14);
    cairo_close_path(cr);
    setColor(cr, pal::kHair);
    cairo_fill(cr);
    cairo_restore(cr);
    // Headband.
    cairo_save(cr);
    cairo_arc(cr, b.head.x, b.head.y, 27.5, 0, 2 * kPi);
    cairo_clip(cr);
    cairo_rectangle(cr, b.head.x - 30, b.head.y - 12, 60, 9);
    setColor(cr, pal::kOrange);
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawArm(cairo_t* cr, P shoulder, const Arm& a) {
    limb(cr, {shoulder, a.elbow, a.hand}, 19, pal::kSkin);
    // Wristband and the hand.
    const double dx = a.hand.x - a.elbow.x, dy = a.hand.y - a.elbow.y;
    const double len = std::hypot(dx, dy);
    const P band{a.hand.x - dx / len * 12, a.hand.y - dy / len * 12};
    limb(cr, {band, {band.x + dx / len * 2, band.y + dy / len * 2}}, 20, pal::kWhite);
    cairo_arc(cr, a.hand.x, a.hand.y, 11, 0, 2 * kPi);
    setColor(cr, pal::kSkin);
    cairo_fill_preserve(cr);
    setColor(cr, pal::kInk);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void drawFrame(Canvas& c, const Frame& f) {
    cairo_t* cr = c.cr();
    cairo_translate(cr, -kFrameLeft, -kFrameTop);
    const Body b = bodyOf(f);
    // Shadows on the floor: the player's, and the ball's when it is low.
    floorShadow(cr, kStandX, kFloorY + 12, 70 - f.lift * 0.3, 14 - f.lift * 0.06, 0.3);
    if (f.ballOnFloor)
        floorShadow(cr, f.ball.x, f.ball.y + f.ballR * 0.95, f.ballR * 0.9, f.ballR * 0.25, 0.3);
    if (f.trail) {
        // Speed lines under the ball, kept above the rim so they never cross the net.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 4);
        setColor(cr, hex(0xFFFFFF, 0.75));
        for (double dx : {-14.0, 0.0, 14.0}) {
            cairo_move_to(cr, f.ball.x + dx, f.ball.y + f.ballR + 6);
            cairo_line_to(cr, f.ball.x + dx * 1.3, f.ball.y + f.ballR + (dx == 0 ? 30 : 20));
        }
        cairo_stroke(cr);
    }
    // The ball is further from us than the player, except the hands that touch it.
    drawBall(cr, f.ball.x, f.ball.y, f.ballR, f.ballSpin);
    if (f.throughHoop) drawHoopFront(cr);
    if (f.rimHit) {
        starPath(cr, f.ball.x - f.ballR * 0.2, f.ball.y + f.ballR * 0.9, 22, 8, 8, 0.2);
        setColor(cr, pal::kGoldLight);
        cairo_fill_preserve(cr);
        setColor(cr, pal::kInk);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    limb(cr, {b.hipL, b.kneeL, b.footL}, 30, pal::kSkin);
    limb(cr, {b.hipR, b.kneeR, b.footR}, 30, pal::kSkin);
    drawShoe(cr, b.footL, -1);
    drawShoe(cr, b.footR, 1);
    drawArm(cr, b.shoulderL, f.left);
    drawArm(cr, b.shoulderR, f.right);
    drawShorts(cr, b);
    drawTorso(cr, b);
    drawHead(cr, b);
}

// Arms relative to the shoulders of a body, so a pose reads the same at any height.
Arm arm(const Frame& f, bool right, P elbow, P hand) {
    const Body b = bodyOf(f);
    const P s = right ? b.shoulderR : b.shoulderL;
    return {{s.x + elbow.x, s.y + elbow.y}, {s.x + hand.x, s.y + hand.y}};
}

std::vector<Frame> frames() {
    std::vector<Frame> out(17);
    auto hangL = [](const Frame& f) { return arm(f, false, {-14, 72}, {-12, 146}); };
    auto hangR = [](const Frame& f) { return arm(f, true, {14, 72}, {12, 146}); };
    // 1-2: dribbling at the right side.
    Frame& f1 = out[0];
    f1.crouch = 10;
    f1.left = hangL(f1);
    f1.right = arm(f1, true, {26, 68}, {40, 126});
    f1.ball = {kStandX + 88, 802};
    f1.ballSpin = 0.3;
    Frame& f2 = out[1];
    f2.crouch = 24;
    f2.left = hangL(f2);
    f2.right = arm(f2, true, {30, 74}, {44, 140});
    f2.ball = {kStandX + 92, 984};
    f2.ballSpin = 1.2;
    f2.ballOnFloor = true;
    // 3: gathering the ball over the right shoulder, knees bent.
    Frame& f3 = out[2];
    f3.crouch = 62;
    f3.left = arm(f3, false, {-20, 20}, {28, -30});
    f3.right = arm(f3, true, {36, 14}, {-6, -34});
    f3.ball = {kStandX + 30, 0};
    f3.ball.y = bodyOf(f3).shoulderR.y - 62;
    // 4: jumping, the ball above the head.
    Frame& f4 = out[3];
    f4.lift = 40;
    f4.left = arm(f4, false, {-22, -40}, {12, -98});
    f4.right = arm(f4, true, {22, -44}, {-18, -100});
    f4.ball = {kStandX + 8, bodyOf(f4).shoulderR.y - 132};
    f4.ballR = 29;
    // 5: released at the top of the jump; the ball flies high over the rim.
    Frame& f5 = out[4];
    f5.lift = 62;
    f5.left = arm(f5, false, {-26, -44}, {10, -84});
    f5.right = arm(f5, true, {4, -62}, {-26, -128});
    f5.ball = {kRimX + 6, kRimY - 80};
    f5.ballR = 25;
    f5.ballSpin = 0.9;
    f5.trail = true;
    // 6: swish: the ball inside the rim, the front of the hoop over it. The player comes down.
    Frame& f6 = out[5];
    f6.lift = 26;
    f6.left = arm(f6, false, {-28, -40}, {8, -80});
    f6.right = arm(f6, true, {6, -60}, {-20, -122});
    f6.ball = {kRimX, kRimY + 20};
    f6.ballR = 24;
    f6.ballSpin = 1.4;
    f6.throughHoop = true;
    // 7: out of the net.
    Frame& f7 = out[6];
    f7.crouch = 18;
    f7.left = arm(f7, false, {-30, 40}, {-20, 110});
    f7.right = arm(f7, true, {10, -56}, {-6, -118});
    f7.ball = {kRimX, kRimY + kNetDepth + 28};
    f7.ballR = 24;
    f7.ballSpin = 1.8;
    // 8: it bounces under the hoop.
    Frame& f8 = out[7];
    f8.crouch = 8;
    f8.left = hangL(f8);
    f8.right = arm(f8, true, {30, 40}, {24, 110});
    f8.ball = {kRimX + 4, kFloorTop + 4};
    f8.ballR = 25;
    f8.ballSpin = 2.2;
    f8.ballOnFloor = true;
    // 9-11: a fist pump and both arms up while the ball bounces back.
    Frame& f9 = out[8];
    f9.left = hangL(f9);
    f9.right = arm(f9, true, {52, 10}, {46, -62});
    f9.ball = {kRimX + 22, 560};
    f9.ballR = 26;
    f9.ballSpin = 2.6;
    Frame& f10 = out[9];
    f10.lift = 14;
    f10.left = arm(f10, false, {-46, -30}, {-78, -100});
    f10.right = arm(f10, true, {46, -30}, {78, -100});
    f10.ball = {kRimX + 48, 690};
    f10.ballR = 28;
    f10.ballSpin = 3.0;
    f10.ballOnFloor = true;
    Frame& f11 = out[10];
    f11.crouch = 6;
    f11.left = arm(f11, false, {-50, 20}, {-64, -40});
    f11.right = arm(f11, true, {50, 20}, {64, -40});
    f11.ball = {kStandX + 76, 740};
    f11.ballR = 29;
    f11.ballSpin = 3.3;
    // 12: ready again, the ball coming back to the right hand (frame 1 follows).
    Frame& f12 = out[11];
    f12.crouch = 10;
    f12.left = hangL(f12);
    f12.right = arm(f12, true, {28, 64}, {42, 118});
    f12.ball = {kStandX + 86, 790};
    f12.ballSpin = 3.6;
    // 13: a miss: the ball hits the right of the rim.
    Frame& f13 = out[12];
    f13.lift = 26;
    f13.left = arm(f13, false, {-28, -40}, {8, -80});
    f13.right = arm(f13, true, {6, -60}, {-20, -122});
    f13.ball = {kRimX + kRimRx - 4, kRimY - 22};
    f13.ballR = 24;
    f13.ballSpin = 1.2;
    f13.rimHit = true;
    // 14-15: it flies off to the right and falls.
    Frame& f14 = out[13];
    f14.crouch = 12;
    f14.left = arm(f14, false, {-34, 30}, {-30, 96});
    f14.right = arm(f14, true, {34, 30}, {30, 96});
    f14.ball = {kRimX + 128, kRimY - 96};
    f14.ballR = 25;
    f14.ballSpin = 2.0;
    Frame& f15 = out[14];
    f15.left = hangL(f15);
    f15.right = hangR(f15);
    f15.ball = {kRimX + 182, 420};
    f15.ballR = 26;
    f15.ballSpin = 2.8;
    // 16: hands on the head while the ball bounces away.
    Frame& f16 = out[15];
    f16.left = arm(f16, false, {-30, -40}, {24, -84});
    f16.right = arm(f16, true, {30, -40}, {-24, -84});
    f16.ball = {kRimX + 196, 596};
    f16.ballR = 28;
    f16.ballSpin = 3.4;
    f16.ballOnFloor = true;
    // 17: bent over, hands on the knees; the ball rolls off. It stays on screen under the result.
    Frame& f17 = out[16];
    f17.crouch = 30;
    f17.headDrop = 22;
    f17.left = arm(f17, false, {-22, 78}, {-6, 160});
    f17.right = arm(f17, true, {22, 78}, {6, 160});
    f17.ball = {kRimX + 188, 876};
    f17.ballSpin = 4.1;
    f17.ballOnFloor = true;
    return out;
}

}  // namespace

void addPlayer(std::vector<ImageJob>& jobs) {
    const std::vector<Frame> all = frames();
    for (size_t i = 0; i < all.size(); ++i) {
        const Frame f = all[i];
        jobs.push_back({"content_game_player_" + std::to_string(i + 1) + ".png", kPlayerW, kPlayerH,
                        [f](Canvas& c) { drawFrame(c, f); }});
    }
}

}  // namespace assetgen
