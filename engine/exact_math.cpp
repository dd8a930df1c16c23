#include "engine/exact_math.h"

#include <cmath>
#include <limits>

namespace engine::exact {

namespace {

// pi / 2 in two parts: the first has 33 bits, so k * kPio2Hi is exact for the k a float argument gives.
constexpr double kPio2Hi = 1.57079632673412561417e+00;
constexpr double kPio2Lo = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kLn2Hi = 6.93147180369123816490e-01;  // ln 2 in two parts, as above
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;

// Taylor series on |r| <= pi / 4: the first left-out term is under 1e-16.
double sinPoly(double r) {
    const double z = r * r;
    return r + r * z *
                   (-1.0 / 6 +
                    z * (1.0 / 120 +
                         z * (-1.0 / 5040 + z * (1.0 / 362880 +
                                                 z * (-1.0 / 39916800 + z * (1.0 / 6227020800 +
                                                                             z * (-1.0 / 1307674368000)))))));
}

double cosPoly(double r) {
    const double z = r * r;
    return 1.0 + z * (-1.0 / 2 +
                      z * (1.0 / 24 +
                           z * (-1.0 / 720 +
                                z * (1.0 / 40320 + z * (-1.0 / 3628800 +
                                                        z * (1.0 / 479001600 + z * (-1.0 / 87178291200)))))));
}

// The quadrant and the remainder in [-pi/4, pi/4]; floor and multiplication by a power of two are exact.
double reduce(double x, int& quadrant) {
    const double k = std::floor(x * kTwoOverPi + 0.5);
    quadrant = static_cast<int>(k - 4.0 * std::floor(k * 0.25));
    return (x - k * kPio2Hi) - k * kPio2Lo;
}

// ln y for a finite y > 0: y = m 2^e with m in [sqrt(1/2), sqrt(2)), ln m = 2 atanh((m - 1) / (m + 1)).
double ln(double y) {
    int e = 0;
    double m = std::frexp(y, &e);  // exact
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        --e;
    }
    const double s = (m - 1.0) / (m + 1.0), z = s * s;  // |s| < 0.172: the first term left out is under 1e-18
    const double sum =
        1.0 + z * (1.0 / 3 +
                   z * (1.0 / 5 +
                        z * (1.0 / 7 +
                             z * (1.0 / 9 +
                                  z * (1.0 / 11 +
                                       z * (1.0 / 13 + z * (1.0 / 15 + z * (1.0 / 17 + z * (1.0 / 19)))))))));
    return e * kLn2Hi + (e * kLn2Lo + 2.0 * s * sum);
}

// e^v: v = k ln 2 + r with |r| <= ln 2 / 2, e^r by its series to r^13 (the rest under 1e-17), then scaled
// by 2^k (exact).
double expo(double v) {
    if (v > 709.0) return std::numeric_limits<double>::infinity();
    if (v < -745.0) return 0.0;
    const double k = std::floor(v * kInvLn2 + 0.5);
    const double r = (v - k * kLn2Hi) - k * kLn2Lo;
    const double sum =
        1.0 +
        r * (1.0 + r * (1.0 / 2 +
                        r * (1.0 / 6 +
                             r * (1.0 / 24 +
                                  r * (1.0 / 120 +
                                       r * (1.0 / 720 +
                                            r * (1.0 / 5040 +
                                                 r * (1.0 / 40320 +
                                                      r * (1.0 / 362880 +
                                                           r * (1.0 / 3628800 +
                                                                r * (1.0 / 39916800 +
                                                                     r * (1.0 / 479001600 +
                                                                          r * (1.0 / 6227020800)))))))))))));
    return std::ldexp(sum, static_cast<int>(k));
}

}  // namespace

float sin(float x) {
    if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
    int q = 0;
    const double r = reduce(x, q);
    const double v = q == 0 ? sinPoly(r) : q == 1 ? cosPoly(r) : q == 2 ? -sinPoly(r) : -cosPoly(r);
    return static_cast<float>(v);
}

float cos(float x) {
    if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
    int q = 0;
    const double r = reduce(x, q);
    const double v = q == 0 ? cosPoly(r) : q == 1 ? -sinPoly(r) : q == 2 ? -cosPoly(r) : sinPoly(r);
    return static_cast<float>(v);
}

float pow(float x, float y) {
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
    if (y == 0.0f || x == 1.0f) return 1.0f;
    if (y == 1.0f) return x;
    const bool whole = std::isfinite(y) && std::floor(y) == y;
    const bool odd = whole && std::fabs(y) < 1e7f && static_cast<long long>(y) % 2 != 0;
    if (x == 0.0f) {
        const float mag = y > 0 ? 0.0f : std::numeric_limits<float>::infinity();
        return odd && std::signbit(x) ? -mag : mag;
    }
    if (x < 0.0f && !whole) return std::numeric_limits<float>::quiet_NaN();
    // The eases' usual rates, and exact: IEEE rounds a product and a square root correctly.
    if (y == 2.0f) return x * x;
    if (y == 0.5f && x > 0.0f && std::isfinite(x)) return std::sqrt(x);
    const double a = std::fabs(static_cast<double>(x));
    if (std::isinf(a) || std::isinf(y)) {
        const double big = std::numeric_limits<double>::infinity();
        const double mag = std::isinf(y) ? ((a > 1.0) == (y > 0) ? big : 0.0) : (y > 0 ? big : 0.0);
        return static_cast<float>(x < 0.0f && odd ? -mag : mag);
    }
    const double v = expo(static_cast<double>(y) * ln(a));
    return static_cast<float>(x < 0.0f && odd ? -v : v);
}

}  // namespace engine::exact
