/*
 * Works on values the caller has already read, keeping no state between calls. A run and the bests
 * before it become a set of changes to apply; the per-score counts later yield ranks and player
 * totals.
 */
#include "store_common.h"

namespace board {

RunChanges changesFor(const Run& run, const std::optional<int32_t> (&before)[3]) {
    RunChanges c;
    for (int i = 0; i < 3; ++i) {
        const Window w = kWindows[i];
        const int64_t period = run.periods.of(w);
        if (!before[i]) {
            c.bests.push_back({w, period, true});
            c.counts[{static_cast<int>(w), period, run.count}] += 1;
        } else if (run.count > *before[i]) {
            // An equal count changes nothing. Going from 12 to 15 takes one install off score 12
            // and adds one to 15, leaving the player total unchanged.
            c.bests.push_back({w, period, false});
            c.counts[{static_cast<int>(w), period, *before[i]}] -= 1;
            c.counts[{static_cast<int>(w), period, run.count}] += 1;
        }
    }
    return c;
}

int64_t rankFrom(const std::vector<std::pair<int32_t, int64_t>>& histogram, int32_t best) {
    int64_t better = 0;
    // Ties share a rank: with counts 20:1, 15:2, 9:4, a best of 15 ranks 2 and a best of 9 ranks
    // 4.
    for (const auto& [score, n] : histogram)
        if (score > best) better += n;
    return better + 1;
}

void rankEntries(const std::vector<std::pair<int32_t, int64_t>>& histogram, std::vector<Entry>& entries) {
    for (Entry& e : entries)
        e.rank = rankFrom(histogram, e.best);
}

int64_t playersIn(const std::vector<std::pair<int32_t, int64_t>>& histogram) {
    int64_t n = 0;
    for (const auto& [score, count] : histogram)
        n += count;
    return n;
}

std::string hexOf(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

}  // namespace board
