/*
 * Checks which part of a sprite a timer draws for a given percentage, midpoint, change rate and
 * direction. The parameterized test configures a timer from one table row, draws it into a
 * NullRenderer and compares the recorded quad's positions and texture coordinates with values
 * computed from the row's expected fraction of the sprite. A second fixture covers what the timer
 * takes over from its sprite and how opacity passes through both.
 */
#include <gtest/gtest.h>

#include "engine/progress_timer.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "engine_fixture.h"

namespace engine {
namespace {

using testing::EngineTest;

struct BarCase {
    // Also the test's name suffix, so it must be unique in the table and hold only letters, digits
    // or underscores.
    const char* name;
    float percent;
    Vec2 midpoint;
    Vec2 rate;
    bool reverse;
    Rect expected;  // fractions of the sprite, origin bottom left; empty: nothing drawn
};

// GoogleTest finds this through the argument's namespace and prints the row's name in failures.
void PrintTo(const BarCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgressTimerTest : public EngineTest, public ::testing::WithParamInterface<BarCase> {
  protected:
    // A 100 x 40 cut at (50, 10) of a 200 x 100 texture: texture coordinates run u 0.25..0.75,
    // v 0.1 (top)..0.5 (bottom).
    RefPtr<Sprite> makeSprite() {
        // Kept in the fixture because the test later compares the quad's texture with this very
        // pointer.
        texture_ = RefPtr<Texture>(new Texture("bar", 200, 100));
        return Sprite::createWithTexture(texture_.get(), Rect(50, 10, 100, 40));
    }
    RefPtr<Texture> texture_;
};

TEST_P(ProgressTimerTest, DrawsThePartThatPercentageAndMidpointGive) {
    const BarCase& c = GetParam();
    RefPtr<ProgressTimer> bar = ProgressTimer::create(makeSprite().get());
    bar->setMidpoint(c.midpoint);
    bar->setBarChangeRate(c.rate);
    bar->setReverseDirection(c.reverse);
    bar->setPercentage(c.percent);
    // The setter clamps: 150 reads back as 100 and -5 as 0.
    EXPECT_FLOAT_EQ(bar->getPercentage(), std::clamp(c.percent, 0.0f, 100.0f));

    NullRenderer r;
    r.beginFrame(Color4B());
    bar->visit(r, AffineTransform::translation(1000, 2000), 1.0f);
    r.endFrame();
    if (c.expected.size.x <= 0 || c.expected.size.y <= 0) {
        EXPECT_TRUE(r.getQuads().empty());
        return;
    }
    ASSERT_EQ(r.getQuads().size(), 1u);
    const auto& q = r.getQuads()[0];
    EXPECT_EQ(q.texture, texture_.get());
    // Anchor 0.5 at position 0: the sprite spans -50..50 by -20..20, moved by the parent.
    const float x0 = 1000 - 50 + c.expected.getMinX() * 100, x1 = 1000 - 50 + c.expected.getMaxX() * 100;
    const float y0 = 2000 - 20 + c.expected.getMinY() * 40, y1 = 2000 - 20 + c.expected.getMaxY() * 40;
    const float u0 = 0.25f + c.expected.getMinX() * 0.5f, u1 = 0.25f + c.expected.getMaxX() * 0.5f;
    // v runs downwards while y runs upwards, hence the subtraction. For VerticalFromTheTop, y
    // 0.75..1 gives positions 2010..2020, vBottom 0.5 - 0.3 = 0.2 and vTop 0.1.
    const float vBottom = 0.5f - c.expected.getMinY() * 0.4f, vTop = 0.5f - c.expected.getMaxY() * 0.4f;
    // Corner order is bottom left, bottom right, top left, top right.
    const float want[4][4] = {
        {x0, y0, u0, vBottom}, {x1, y0, u1, vBottom}, {x0, y1, u0, vTop}, {x1, y1, u1, vTop}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Near 2000 neighbouring floats are about 0.0001 apart, so positions get a wider tolerance
        // than texture coordinates.
        EXPECT_NEAR(q.corners[i].pos.x, want[i][0], 1e-3);
        EXPECT_NEAR(q.corners[i].pos.y, want[i][1], 1e-3);
        EXPECT_NEAR(q.corners[i].u, want[i][2], 1e-5);
        EXPECT_NEAR(q.corners[i].v, want[i][3], 1e-5);
    }
}

// The rows fit one rule per axis: shown length = 1 - rate * (1 - percent / 100), offset = midpoint
// * (1 - length). FortyFromTheRight has length 0.4 and offset 0.6; a rate of 0 leaves the axis
// whole, and reversing mirrors the offset.
INSTANTIATE_TEST_SUITE_P(
    Bars, ProgressTimerTest,
    ::testing::Values(
        BarCase{"Empty", 0, {0, 1}, {1, 0}, false, Rect()},
        BarCase{"FortyFromTheLeft", 40, {0, 1}, {1, 0}, false, Rect(0, 0, 0.4f, 1)},
        BarCase{"Full", 100, {0, 1}, {1, 0}, false, Rect(0, 0, 1, 1)},
        BarCase{"AboveRangeIsFull", 150, {0, 1}, {1, 0}, false, Rect(0, 0, 1, 1)},
        BarCase{"BelowRangeIsEmpty", -5, {0, 1}, {1, 0}, false, Rect()},
        BarCase{"FortyFromTheRight", 40, {1, 0}, {1, 0}, false, Rect(0.6f, 0, 0.4f, 1)},
        BarCase{"FortyFromTheMiddle", 40, {0.5f, 0.5f}, {1, 0}, false, Rect(0.3f, 0, 0.4f, 1)},
        BarCase{"VerticalFromTheBottom", 40, {0, 0}, {0, 1}, false, Rect(0, 0, 1, 0.4f)},
        BarCase{"VerticalFromTheTop", 25, {0, 1}, {0, 1}, false, Rect(0, 0.75f, 1, 0.25f)},
        BarCase{"BothAxesFromACorner", 50, {0, 0}, {1, 1}, false, Rect(0, 0, 0.5f, 0.5f)},
        BarCase{"ReversedGrowsFromTheOtherSide", 40, {0, 1}, {1, 0}, true, Rect(0.6f, 0, 0.4f, 1)},
        BarCase{"HalfRateKeepsPartOfTheAxis", 0, {0, 0}, {0.5f, 0}, false, Rect(0, 0, 0.5f, 1)}),
    [](const ::testing::TestParamInfo<BarCase>& info) { return info.param.name; });

class ProgressTimerLookTest : public EngineTest {};

TEST_F(ProgressTimerLookTest, TakesTheSpritesSizeColourAndOpacity) {
    RefPtr<Texture> tex(new Texture("bar", 64, 16));
    RefPtr<Sprite> sprite = Sprite::createWithTexture(tex.get());
    sprite->setColor(Color3B(10, 20, 30));
    sprite->setOpacity(200);
    RefPtr<ProgressTimer> bar = ProgressTimer::create(sprite.get());
    EXPECT_EQ(bar->getContentSize(), Size(64, 16));
    EXPECT_EQ(bar->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(bar->getColor(), Color3B(10, 20, 30));
    bar->setPercentage(100);

    // A fade on the timer reaches the sprite, and a parent's opacity cascades.
    bar->setOpacity(128);
    EXPECT_EQ(sprite->getOpacity(), 128);
    NullRenderer r;
    r.beginFrame(Color4B());
    // The timer's 128 times the parent's 0.5 gives the alpha of 64 expected in each corner.
    bar->visit(r, AffineTransform::identity(), 0.5f);
    r.endFrame();
    ASSERT_EQ(r.getQuads().size(), 1u);
    for (const Vertex& v : r.getQuads()[0].corners)
        EXPECT_EQ(v.color, Color4B(10, 20, 30, 64));

    // Creating a timer without a sprite still yields an object, whose bar is empty.
    EXPECT_EQ(ProgressTimer::create(nullptr)->getBarRect(), Rect());
}

}  // namespace
}  // namespace engine
