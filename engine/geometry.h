// Points, sizes, rectangles, colours and 2D affine transforms in design units.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// A pair of floats passed by value, used for points and, under the name Size, for extents, where x
// is the width and y the height. The default is zero.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    // Compares the floats exactly, so values reached by different arithmetic may come out unequal,
    // and NaN equals nothing.
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }

    // Sizes use the same type; these read better at the call site.
    float width() const { return x; }
    float height() const { return y; }
};

using Size = Vec2;

// The minimum edges are read straight from origin, so the tests below expect a size that is not
// negative: with width -5 at x 10 the maximum is 5, and containsPoint finds no point inside.
struct Rect {
    Vec2 origin;
    Vec2 size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Vec2 s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.x; }
    float getMidX() const { return origin.x + size.x * 0.5f; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.y; }
    float getMidY() const { return origin.y + size.y * 0.5f; }

    // Edges count as inside.
    bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Touching edges count as overlapping.
    bool intersectsRect(const Rect& r) const {
        // Negates the four ways to lie apart. Spans 0 to 10 and 10 to 20 overlap because 10 < 10
        // is false; their intersection then has zero width.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    Rect intersection(const Rect& r) const;
    Rect unionWith(const Rect& r) const;
    bool operator==(const Rect&) const = default;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B&) const = default;

    static const Color3B WHITE;
    static const Color3B BLACK;
};

struct Color4B {
    // A default colour is opaque white, not transparent black.
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(Color3B c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B&) const = default;
};

// Column form [a c tx; b d ty; 0 0 1] applied to (x, y, 1).
struct AffineTransform {
    // The defaults form the identity, which is why identity() can return an empty initialiser.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this applied after `first`: (this * first)(p) = this(first(p)).
    AffineTransform operator*(const AffineTransform& first) const {
        // Order matters: a translation by 10 times a scale of 2 takes x 3 to 16, while the scale
        // times that translation takes it to 26. The last row runs the offset of `first` through
        // this linear part before adding this offset.
        return {a * first.a + c * first.b,        b * first.a + d * first.b,
                a * first.c + c * first.d,        b * first.c + d * first.d,
                a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
    }
    AffineTransform inverse() const;
    // Axis-aligned bounds of a rectangle after this transform.
    Rect applyToRect(const Rect& r) const;
};

}  // namespace engine
