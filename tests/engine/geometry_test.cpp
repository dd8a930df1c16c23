/*
 * Checks the edge rules of Rect and the multiplication order and inverse of AffineTransform.
 */
#include "engine/geometry.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Rect, ContainsPointIsInclusiveOnEveryEdge) {
    // Spans x from 10 to 40 and y from 20 to 60, with both ends inside.
    Rect r(10, 20, 30, 40);
    struct Case {
        Vec2 p;
        bool inside;
    } cases[] = {
        {{10, 20}, true},     {{40, 60}, true},      {{25, 40}, true},      {{10, 60}, true},
        {{9.99f, 30}, false}, {{40.01f, 30}, false}, {{20, 19.99f}, false}, {{20, 60.01f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(Rect, TouchingRectanglesIntersect) {
    Rect a(0, 0, 10, 10);
    EXPECT_TRUE(a.intersectsRect(Rect(10, 0, 5, 5)));
    EXPECT_TRUE(a.intersectsRect(Rect(0, 10, 5, 5)));
    EXPECT_FALSE(a.intersectsRect(Rect(10.01f, 0, 5, 5)));
    // The overlap runs from 5 to 10 on both axes, so its size is 5 x 5.
    EXPECT_EQ(a.intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
}

TEST(AffineTransform, InverseUndoesAndCompositionOrder) {
    AffineTransform move = AffineTransform::translation(5, 7);
    AffineTransform scale{2, 0, 0, 3, 0, 0};
    // scale first, then move
    AffineTransform t = move * scale;
    // 1 * 2 + 5 = 7 and 1 * 3 + 7 = 10; moving first would give (12, 24).
    EXPECT_EQ(t.apply({1, 1}), Vec2(7, 10));
    Vec2 back = t.inverse().apply({7, 10});
    EXPECT_FLOAT_EQ(back.x, 1);
    EXPECT_FLOAT_EQ(back.y, 1);
}

}  // namespace
}  // namespace engine
