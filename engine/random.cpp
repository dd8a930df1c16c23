#include "engine/random.h"

#include <algorithm>
#include <ctime>

namespace engine::random {
namespace {

// MT19937, written out so that its state has one form in every build: the standard libraries agree on
// the numbers it draws, not on how they print its state (a run's record keeps it, and a record made in
// the page must replay natively). The 624 words in the order they are drawn from, then the index of the
// next; draws are those of std::mt19937 for the same seed.
class Twister {
  public:
    static constexpr int kWords = 624;

    explicit Twister(uint32_t s) { seed(s); }

    void seed(uint32_t s) {
        x_[0] = s;
        for (int i = 1; i < kWords; ++i)
            x_[i] = 1812433253u * (x_[i - 1] ^ (x_[i - 1] >> 30)) + static_cast<uint32_t>(i);
        p_ = kWords;
    }

    uint32_t operator()() {
        if (p_ >= kWords) twist();
        uint32_t y = x_[p_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= y >> 18;
        return y;
    }

    std::vector<uint32_t> state() const {
        std::vector<uint32_t> words(x_, x_ + kWords);
        words.push_back(static_cast<uint32_t>(p_));
        return words;
    }

    bool setState(const std::vector<uint32_t>& words) {
        if (words.size() != kWords + 1 || words.back() > kWords) return false;
        std::copy(words.begin(), words.end() - 1, x_);
        p_ = static_cast<int>(words.back());
        return true;
    }

  private:
    void twist() {
        constexpr int kShift = 397;
        for (int i = 0; i < kWords; ++i) {
            const uint32_t y = (x_[i] & 0x80000000u) | (x_[(i + 1) % kWords] & 0x7fffffffu);
            x_[i] = x_[(i + kShift) % kWords] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
        }
        p_ = 0;
    }

    uint32_t x_[kWords];
    int p_ = kWords;
};

Twister& generator() {
    static Twister g(static_cast<uint32_t>(std::time(nullptr)));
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

std::vector<uint32_t> saveState() {
    return generator().state();
}

bool restoreState(const std::vector<uint32_t>& words) {
    return generator().setState(words);
}

}  // namespace engine::random
