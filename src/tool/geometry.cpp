/*
 * Computes directions with an arctangent plus a quadrant correction, and places a point against a
 * triangle by the signs of three cross products.
 */
#include "tool/geometry.h"

#include <cmath>
#include <numbers>

namespace lib::tool {
namespace {

float cross(engine::Vec2 u, engine::Vec2 v) {
    return u.x * v.y - u.y * v.x;
}

}  // namespace

float MathCalcThetaTool::calcTheta(engine::Vec2 a, engine::Vec2 b) {
    return std::atan((a.y - b.y) / (a.x - b.x));
}

// For a difference of (-1, -1) the arctangent gives 45 degrees and adding pi makes 225; for (1,
// -1) it gives -45 and a full turn makes 315.
float MathCalcThetaTool::changeQuadrant(float theta, float dx, float dy) {
    if (dx < 0) return static_cast<float>(static_cast<double>(theta) + std::numbers::pi);
    if (dy < 0) return static_cast<float>(static_cast<double>(theta) + 2.0 * std::numbers::pi);
    return theta;
}

float MathCalcThetaTool::calcRadianTheta(engine::Vec2 a, engine::Vec2 b) {
    return changeQuadrant(calcTheta(a, b), a.x - b.x, a.y - b.y);
}

float MathCalcThetaTool::calcDegreeTheta(engine::Vec2 a, engine::Vec2 b) {
    return static_cast<float>(calcRadianTheta(a, b) * 57.29577951308232);
}

engine::Vec2 MathTriangleInPoint::calcVector(engine::Vec2 a, engine::Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}

int MathTriangleInPoint::isContainPoint(engine::Vec2 p, engine::Vec2 a, engine::Vec2 b, engine::Vec2 c) {
    // Every cross product is zero for a triangle shrunk to a point: without this, the whole plane would
    // lie on its edge.
    if (a == b && b == c) return p == a ? POINT_ON_EDGE : POINT_OUTSIDE;
    const float r = cross(calcVector(c, b), calcVector(p, c));
    const float t = cross(calcVector(b, a), calcVector(p, b));
    const float u = cross(calcVector(a, c), calcVector(p, a));
    // The strict test must come first, since inside points pass the next one too. In the triangle
    // (0,0), (4,0), (0,4), point (1,1) gives 8, 4, 4, while (2,0) gives 8, 0, 8 and lies on the
    // edge.
    if ((r > 0 && t > 0 && u > 0) || (r < 0 && t < 0 && u < 0)) return POINT_INSIDE;
    if ((r >= 0 && t >= 0 && u >= 0) || (r <= 0 && t <= 0 && u <= 0)) return POINT_ON_EDGE;
    return POINT_OUTSIDE;
}

}  // namespace lib::tool
