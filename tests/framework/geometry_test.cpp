/*
 * Checks the angle between two points and the test for a point in a triangle. The angle is covered
 * both as a full turn and as the two steps that add up to it, a half-plane angle and a correction
 * by quadrant. The triangle test answers 0 for outside, 1 for inside and 2 for on the edge, and
 * the tables include triangles that have collapsed to a line or a point.
 */
#include "tool/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using engine::Vec2;
using lib::tool::MathCalcThetaTool;
using lib::tool::MathTriangleInPoint;

TEST(GeometryTest, DegreesRunCounterClockwiseFromPlusX) {
    const struct {
        Vec2 to;
        float degrees;
    } cases[] = {
        {{1, 1}, 45},   {{-1, 1}, 135}, {{-1, -1}, 225}, {{1, -1}, 315},       {{0, 1}, 90},
        {{0, -1}, 270}, {{1, 0}, 0},    {{-1, 0}, 180},  {{3, 4}, 53.130102f},
    };
    // The angle is that of the first point seen from the second, from 0 up to but not including
    // 360: (1, -1) gives 315, not -45. The shifted check allows a wider error than the one at the
    // origin.
    for (const auto& c : cases) {
        EXPECT_NEAR(MathCalcThetaTool::calcDegreeTheta(c.to, {0, 0}), c.degrees, 1e-4f)
            << c.to.x << ", " << c.to.y;
        // Only the difference counts.
        EXPECT_NEAR(MathCalcThetaTool::calcDegreeTheta(c.to + Vec2(50, -20), {50, -20}), c.degrees, 1e-3f);
        EXPECT_NEAR(MathCalcThetaTool::calcRadianTheta(c.to, {0, 0}), c.degrees * std::numbers::pi / 180,
                    1e-6);
    }
}

TEST(GeometryTest, ThetaIsTheHalfPlaneAngleAndTheQuadrantMovesIt) {
    const float pi = std::numbers::pi_v<float>;
    // This step cannot tell opposite directions apart: (-1, 1) gives the same -45 degrees as (1,
    // -1). Adding half a turn when dx is negative makes it 135; adding a full turn when only dy is
    // negative makes the other 315.
    EXPECT_FLOAT_EQ(MathCalcThetaTool::calcTheta({-1, 1}, {0, 0}), -pi / 4);
    EXPECT_FLOAT_EQ(MathCalcThetaTool::calcTheta({-1, -1}, {0, 0}), pi / 4);
    EXPECT_FLOAT_EQ(MathCalcThetaTool::calcTheta({0, 2}, {0, 0}), pi / 2);
    EXPECT_FLOAT_EQ(MathCalcThetaTool::calcTheta({0, -2}, {0, 0}), -pi / 2);
    EXPECT_FLOAT_EQ(MathCalcThetaTool::changeQuadrant(0.5f, -1, -1), 0.5f + pi);  // dx first
    EXPECT_FLOAT_EQ(MathCalcThetaTool::changeQuadrant(-0.5f, 1, -1), -0.5f + 2 * pi);
    EXPECT_FLOAT_EQ(MathCalcThetaTool::changeQuadrant(0.5f, 1, 1), 0.5f);
    EXPECT_FLOAT_EQ(MathCalcThetaTool::changeQuadrant(0.5f, 0, 0), 0.5f);
    // Two equal points have no direction, so the result is not a number. It has to be tested with
    // isnan() because NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(MathCalcThetaTool::calcDegreeTheta({2, 2}, {2, 2})));
}

TEST(GeometryTest, PointInTriangle) {
    const Vec2 a{0, 0}, b{10, 0}, c{0, 10};
    // The slanted edge is x + y = 10, so (5, 5) is on it, (4.9, 5) is just inside with 9.9, and
    // (6, 6) is outside with 12. Corners count as edge.
    const struct {
        Vec2 p;
        int where;
    } cases[] = {
        {{2, 2}, 1},  {{5, 0}, 2},    {{0, 0}, 2},         {{10, 10}, 0}, {{10, 0}, 2},
        {{0, 5}, 2},  {{5, 5}, 2},    {{6, 6}, 0},         {{-1, 0}, 0},  {{11, 0}, 0},
        {{1, -1}, 0}, {{4.9f, 5}, 1}, {{0.01f, 0.01f}, 1},
    };
    for (const auto& c2 : cases) {
        // Both windings and every starting corner give the same answer.
        EXPECT_EQ(MathTriangleInPoint::isContainPoint(c2.p, a, b, c), c2.where) << c2.p.x << ", " << c2.p.y;
        EXPECT_EQ(MathTriangleInPoint::isContainPoint(c2.p, a, c, b), c2.where) << c2.p.x << ", " << c2.p.y;
        EXPECT_EQ(MathTriangleInPoint::isContainPoint(c2.p, b, c, a), c2.where) << c2.p.x << ", " << c2.p.y;
    }
    // The result is the first point minus the second.
    EXPECT_EQ(MathTriangleInPoint::calcVector({3, 5}, {1, 1}), Vec2(2, 4));
}

TEST(GeometryTest, DegenerateTriangles) {
    // With the corners on one line, the endless line counts and not just the stretch between them:
    // (30, 0) still gives 2 although the corners end at x = 20.
    const struct {
        Vec2 p, a, b, c;
        int where;
    } cases[] = {
        // Corners on one line: the line is the edge.
        {{5, 0}, {0, 0}, {10, 0}, {20, 0}, 2},
        {{30, 0}, {0, 0}, {10, 0}, {20, 0}, 2},
        {{5, 1}, {0, 0}, {10, 0}, {20, 0}, 0},
        {{3, 3}, {0, 0}, {0, 0}, {5, 5}, 2},
        {{3, 4}, {0, 0}, {0, 0}, {5, 5}, 0},
        // Corners in one point: only that point.
        {{2, 2}, {2, 2}, {2, 2}, {2, 2}, 2},
        {{7, -3}, {2, 2}, {2, 2}, {2, 2}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MathTriangleInPoint::isContainPoint(c.p, c.a, c.b, c.c), c.where) << c.p.x << ", " << c.p.y;
}

}  // namespace
