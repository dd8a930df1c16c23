// What the two stores share: the changes a new run makes to the bests and the score counts, worked out
// from the install's bests before it, and the page built from the rows a store read.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "store.h"

namespace board {

inline constexpr Window kWindows[] = {Window::All, Window::Day, Window::Week};

struct BestChange {
    Window window;
    int64_t period;
    bool insert;  // no best yet in this period; otherwise an update
};

// (window, period, score) -> change in the number of installs holding that best; in one fixed order, so
// two writers touching the same rows take their locks in the same order.
using CountDeltas = std::map<std::tuple<int, int64_t, int32_t>, int64_t>;

struct RunChanges {
    std::vector<BestChange> bests;
    CountDeltas counts;
};

// `before[i]` is the install's best in kWindows[i]'s period of the run, if any.
RunChanges changesFor(const Run& run, const std::optional<int32_t> (&before)[3]);

// Fills ranks from the histogram (score, installs), highest score first.
void rankEntries(const std::vector<std::pair<int32_t, int64_t>>& histogram, std::vector<Entry>& entries);
int64_t playersIn(const std::vector<std::pair<int32_t, int64_t>>& histogram);

// Bytes as lowercase hexadecimal: a run's hash as PostgreSQL keeps it, a player's tag.
std::string hexOf(std::string_view bytes);

}  // namespace board
