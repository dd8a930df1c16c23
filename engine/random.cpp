/*
 * Keeps one Mersenne Twister for the process, seeded from the clock on first use.
 */
#include "engine/random.h"

#include <ctime>
#include <random>

namespace engine::random {
namespace {

std::mt19937& generator() {
    static std::mt19937 g(static_cast<uint32_t>(std::time(nullptr)));
    return g;
}

bool g_fixed = false;
uint32_t g_fixedSeed = 0;

}  // namespace

void seed(uint32_t s) {
    generator().seed(g_fixed ? g_fixedSeed : s);
}

void fixSeed(uint32_t s) {
    g_fixed = true;
    g_fixedSeed = s;
    generator().seed(s);
}

void clearFixedSeed() {
    // The generator keeps its state; only later seedings change.
    g_fixed = false;
}

int32_t next() {
    // Dropping one of 32 random bits keeps the result non-negative.
    return static_cast<int32_t>(generator()() >> 1);
}

double nextUnit() {
    return static_cast<double>(next()) * (1.0 / 2147483648.0);
}

}  // namespace engine::random
