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

// A key pose: the body, both arms relative to their shoulders, and where the ball is.
struct KeyPose {
    double lift, crouch, headDrop;
    Arm left, right;  // elbow and hand from the shoulder
    P ball;           // screen pixels; with kAboveShoulder, y is the height over the right shoulder
    double ballR, ballSpin;
    int flags;
};

enum PoseFlag { kOnFloor = 1, kThroughHoop = 2, kRimHit = 4, kTrail = 8, kAboveShoulder = 16 };

constexpr Arm kHangL{{-14, 72}, {-12, 146}};
constexpr Arm kHangR{{14, 72}, {12, 146}};

// clang-format off
constexpr KeyPose kPoses[] = {
    // lift crouch head   left arm                 right arm                 ball                                    r   spin  flags
    // 1-2: dribbling at the right side.
    {0,  10, 0,  kHangL,                   {{26, 68}, {40, 126}},    {kStandX + 88, 802},                    30, 0.3, 0},
    {0,  24, 0,  kHangL,                   {{30, 74}, {44, 140}},    {kStandX + 92, 984},                    30, 1.2, kOnFloor},
    // 3: gathering the ball over the right shoulder, knees bent.
    {0,  62, 0,  {{-20, 20}, {28, -30}},   {{36, 14}, {-6, -34}},    {kStandX + 30, 62},                     30, 0,   kAboveShoulder},
    // 4: jumping, the ball above the head.
    {40, 0,  0,  {{-22, -40}, {12, -98}},  {{22, -44}, {-18, -100}}, {kStandX + 8, 132},                     29, 0,   kAboveShoulder},
    // 5: released at the top of the jump; the ball flies high over the rim.
    {62, 0,  0,  {{-26, -44}, {10, -84}},  {{4, -62}, {-26, -128}},  {kRimX + 6, kRimY - 80},                25, 0.9, kTrail},
    // 6: swish: the ball inside the rim, the front of the hoop over it. The player comes down.
    {26, 0,  0,  {{-28, -40}, {8, -80}},   {{6, -60}, {-20, -122}},  {kRimX, kRimY + 20},                    24, 1.4, kThroughHoop},
    // 7: out of the net.
    {0,  18, 0,  {{-30, 40}, {-20, 110}},  {{10, -56}, {-6, -118}},  {kRimX, kRimY + kNetDepth + 28},        24, 1.8, 0},
    // 8: it bounces under the hoop.
    {0,  8,  0,  kHangL,                   {{30, 40}, {24, 110}},    {kRimX + 4, kFloorTop + 4},             25, 2.2, kOnFloor},
    // 9-11: a fist pump and both arms up while the ball bounces back.
    {0,  0,  0,  kHangL,                   {{52, 10}, {46, -62}},    {kRimX + 22, 560},                      26, 2.6, 0},
    {14, 0,  0,  {{-46, -30}, {-78, -100}}, {{46, -30}, {78, -100}}, {kRimX + 48, 690},                      28, 3.0, kOnFloor},
    {0,  6,  0,  {{-50, 20}, {-64, -40}},  {{50, 20}, {64, -40}},    {kStandX + 76, 740},                    29, 3.3, 0},
    // 12: ready again, the ball coming back to the right hand (frame 1 follows).
    {0,  10, 0,  kHangL,                   {{28, 64}, {42, 118}},    {kStandX + 86, 790},                    30, 3.6, 0},
    // 13: a miss: the ball hits the right of the rim.
    {26, 0,  0,  {{-28, -40}, {8, -80}},   {{6, -60}, {-20, -122}},  {kRimX + kRimRx - 4, kRimY - 22},       24, 1.2, kRimHit},
    // 14-15: it flies off to the right and falls.
    {0,  12, 0,  {{-34, 30}, {-30, 96}},   {{34, 30}, {30, 96}},     {kRimX + 128, kRimY - 96},              25, 2.0, 0},
    {0,  0,  0,  kHangL,                   kHangR,                   {kRimX + 182, 420},                     26, 2.8, 0},
    // 16: hands on the head while the ball bounces away.
    {0,  0,  0,  {{-30, -40}, {24, -84}},  {{30, -40}, {-24, -84}},  {kRimX + 196, 596},                     28, 3.4, kOnFloor},
    // 17: bent over, hands on the knees; the ball rolls off. It stays on screen under the result.
    {0,  30, 22, {{-22, 78}, {-6, 160}},   {{22, 78}, {6, 160}},     {kRimX + 188, 876},                     30, 4.1, kOnFloor},
};
// clang-format on

Frame frameOf(const KeyPose& k) {
    Frame f;
    f.lift = k.lift;
    f.crouch = k.crouch;
    f.headDrop = k.headDrop;
    f.left = arm(f, false, k.left.elbow, k.left.hand);
    f.right = arm(f, true, k.right.elbow, k.right.hand);
    f.ball = k.ball;
    if (k.flags & kAboveShoulder) f.ball.y = bodyOf(f).shoulderR.y - k.ball.y;
    f.ballR = k.ballR;
    f.ballSpin = k.ballSpin;
    f.ballOnFloor = k.flags & kOnFloor;
    f.throughHoop = k.flags & kThroughHoop;
    f.rimHit = k.flags & kRimHit;
    f.trail = k.flags & kTrail;
    return f;
}

}  // namespace

void addPlayer(std::vector<ImageJob>& jobs) {
    static_assert(std::size(kPoses) == 17);
    for (size_t i = 0; i < std::size(kPoses); ++i) {
        const Frame f = frameOf(kPoses[i]);
        jobs.push_back({"content_game_player_" + std::to_string(i + 1) + ".png", kPlayerW, kPlayerH,
                        [f](Canvas& c) { drawFrame(c, f); }});
    }
}

}  // namespace assetgen
