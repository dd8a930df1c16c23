#include "engine/random.h"

#include <ctime>
#include <random>
#include <sstream>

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
    g_fixed = false;
}

int32_t next() {
    return static_cast<int32_t>(generator()() >> 1);
}

double nextUnit() {
    return static_cast<double>(next()) * (1.0 / 2147483648.0);
}

std::vector<uint32_t> saveState() {
    // The standard library's text form of the state, as numbers: it reads back exactly.
    std::ostringstream out;
    out << generator();
    std::istringstream in(out.str());
    std::vector<uint32_t> words;
    for (uint64_t w; in >> w;)
        words.push_back(static_cast<uint32_t>(w));
    return words;
}

bool restoreState(const std::vector<uint32_t>& words) {
    if (words.size() != saveState().size()) return false;
    // libstdc++ keeps the position in the state last; one past the state would read beyond it.
    if (words.size() == std::mt19937::state_size + 1 && words.back() > std::mt19937::state_size) return false;
    std::ostringstream out;
    for (uint32_t w : words)
        out << w << ' ';
    std::mt19937 g;
    std::istringstream in(out.str());
    if (!(in >> g)) return false;
    generator() = g;
    return true;
}

}  // namespace engine::random
