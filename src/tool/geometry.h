// Angles between points and a point-in-triangle test.
#pragma once

#include "engine/geometry.h"

namespace lib::tool {

class MathCalcThetaTool {
  public:
    // atan(dy / dx) of a - b, in radians, -pi/2 ... pi/2 (pi/2 or -pi/2 when the points share x).
    static float calcTheta(engine::Vec2 a, engine::Vec2 b);
    // Moves the half-plane angle into its quadrant: + pi when dx < 0, else + 2 pi when dy < 0.
    static float changeQuadrant(float theta, float dx, float dy);
    // Direction of the vector from b to a, counter-clockwise from +x, 0 ... 2 pi. Equal points give NaN.
    static float calcRadianTheta(engine::Vec2 a, engine::Vec2 b);
    // The same in degrees, 0 ... 360.
    static float calcDegreeTheta(engine::Vec2 a, engine::Vec2 b);
};

class MathTriangleInPoint {
  public:
    static constexpr int POINT_OUTSIDE = 0;
    static constexpr int POINT_INSIDE = 1;
    static constexpr int POINT_ON_EDGE = 2;  // on an edge or a corner

    // a - b.
    static engine::Vec2 calcVector(engine::Vec2 a, engine::Vec2 b);
    // Where p lies against the triangle a, b, c, in either winding. A triangle whose corners are on one
    // line has that line as its edge; one whose corners coincide has only that point.
    static int isContainPoint(engine::Vec2 p, engine::Vec2 a, engine::Vec2 b, engine::Vec2 c);
};

}  // namespace lib::tool
