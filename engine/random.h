// The process-wide pseudo-random generator: seeded once, draws in [0, 2^31 - 1].
#pragma once

#include <cstdint>
#include <vector>

namespace engine::random {

constexpr int32_t kMax = 2147483647;

// Seeds the generator; while a fixed seed is set (--seed N), every seeding uses it instead.
void seed(uint32_t s);
void fixSeed(uint32_t s);
void clearFixedSeed();
int32_t next();
// next() scaled to [0, 1) as r * 2^-31.
double nextUnit();
// The generator's whole state as words, the same form in every build (a run's record keeps it), and
// back; false, the state unchanged, for words that are no such state.
std::vector<uint32_t> saveState();
bool restoreState(const std::vector<uint32_t>& words);

}  // namespace engine::random
