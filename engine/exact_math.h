// Sine, cosine and power that give the same bits in every build. A run's outcome can hang on a tween's
// value or a node's transform (a tap at a button's edge), and the C libraries of the builds (glibc
// natively, musl in the page) round these functions differently in the last bit. These use only
// arithmetic that IEEE 754 rounds exactly (with contraction into fused multiply-adds off, as the build
// sets it), in double, rounded to float once at the end.
#pragma once

namespace engine::exact {

float sin(float x);
float cos(float x);
// x^y for the eases' use (x >= 0, y > 0) and the usual special cases; a negative x gives NaN unless y
// is a whole number.
float pow(float x, float y);

}  // namespace engine::exact
