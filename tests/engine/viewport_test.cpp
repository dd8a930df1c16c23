#include <gtest/gtest.h>

#include "engine/desktop_window.h"
#include "engine_fixture.h"

namespace engine {
namespace {

using testing::EngineTest;

const Size kDesign{640, 1136};

struct WindowCase {
    const char* name;
    Size points;  // window
    Size pixels;  // drawable
    // A click in window points and where it lands in design units.
    Vec2 click;
    Vec2 design;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewportTest : public EngineTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(ViewportTest, WindowPointsMapToDesignUnitsThroughTheShowAllViewport) {
    const WindowCase& c = GetParam();
    director()->setFrameSize(c.pixels.x, c.pixels.y);
    const Viewport& vp = director()->getViewport();
    WindowMapping m{c.points, c.pixels};
    Vec2 d = m.pointToDesign(c.click, vp, kDesign);
    EXPECT_NEAR(d.x, c.design.x, 0.01f);
    EXPECT_NEAR(d.y, c.design.y, 0.01f);

    // A touch screen reports the same place as fractions of the window.
    Vec2 f = m.fractionToDesign(Vec2(c.click.x / c.points.x, c.click.y / c.points.y), vp, kDesign);
    EXPECT_NEAR(f.x, c.design.x, 0.01f);
    EXPECT_NEAR(f.y, c.design.y, 0.01f);

    // Drawing maps design units back to the same drawable pixel.
    const float hidpi = c.pixels.x / c.points.x;
    Vec2 px = vp.designToPixel(d, kDesign);
    EXPECT_NEAR(px.x, c.click.x * hidpi, 0.01f);
    EXPECT_NEAR(px.y, c.click.y * hidpi, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ViewportTest,
    ::testing::Values(
        // The design size: corners map to corners, origin bottom left.
        WindowCase{"Exact", {640, 1136}, {640, 1136}, {0, 1136}, {0, 0}},
        WindowCase{"ExactTopRight", {640, 1136}, {640, 1136}, {640, 0}, {640, 1136}},
        // Half size: one point is two design units.
        WindowCase{"HalfSize", {320, 568}, {320, 568}, {80, 142}, {160, 852}},
        // HiDPI, factor 2: 320 x 568 points, 640 x 1136 pixels.
        WindowCase{"HiDpi", {320, 568}, {640, 1136}, {80, 142}, {160, 852}},
        // Wider than the design: 180-pixel borders left and right; inside the area, and in a border.
        WindowCase{"WideInside", {1000, 1136}, {1000, 1136}, {180 + 320, 568}, {320, 568}},
        WindowCase{"WideLeftBorder", {1000, 1136}, {1000, 1136}, {90, 568}, {-90, 568}},
        // Taller than the design: borders above and below.
        WindowCase{"TallTopBorder", {640, 1336}, {640, 1336}, {320, 50}, {320, 1186}},
        // Resized to a landscape window with HiDPI: scale 0.5 in pixels, 0.25 in points.
        WindowCase{"LandscapeHiDpi", {800, 284}, {1600, 568}, {400, 142}, {320, 568}}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

TEST_F(ViewportTest, ResizingMovesTheMapping) {
    WindowMapping m{{320, 568}, {320, 568}};
    director()->setFrameSize(320, 568);
    EXPECT_NEAR(m.pointToDesign({160, 284}, director()->getViewport(), kDesign).x, 320, 0.01f);

    // The same window point after the window grew wider: now in the left border.
    m = WindowMapping{{640, 568}, {640, 568}};
    director()->setFrameSize(640, 568);
    Vec2 d = m.pointToDesign({100, 284}, director()->getViewport(), kDesign);
    EXPECT_NEAR(d.x, -120, 0.01f);
    EXPECT_NEAR(d.y, 568, 0.01f);

    // A minimised window reports 0 x 0; the last mapping stays.
    director()->setFrameSize(0, 0);
    EXPECT_EQ(director()->getFrameSize(), Size(640, 568));
}

TEST(DefaultWindowSize, FitsAboutEightyPercentOfTheScreenHeightInTheDesignAspect) {
    const struct {
        Size screen;
        Size expected;
    } cases[] = {
        {{1280, 1024}, {462, 819}},  // the virtual display of the window checks
        {{1920, 1080}, {487, 864}},
        {{3840, 2160}, {974, 1728}},  // HiDPI screen (points)
        {{600, 2000}, {540, 959}},    // a narrow portrait screen: width-bound
    };
    for (const auto& c : cases) {
        Size s = defaultWindowSize(c.screen, kDesign);
        EXPECT_EQ(s, c.expected) << c.screen.x << "x" << c.screen.y << " gave " << s.x << "x" << s.y;
    }
    EXPECT_EQ(defaultWindowSize(Size(), kDesign), kDesign);
}

}  // namespace
}  // namespace engine
