#include "engine/random.h"

#include <ctime>
#include <random>

namespace engine::random {
namespace {

std::mt19937& generator() {
    static std::mt19937 g(static_cast<uint32_t>(std::time(nullptr)));
    return g;
}

}  // namespace

void seed(uint32_t s) {
    generator().seed(s);
}

int32_t next() {
    return static_cast<int32_t>(generator()() >> 1);
}

double nextUnit() {
    return static_cast<double>(next()) * (1.0 / 2147483648.0);
}

}  // namespace engine::random
