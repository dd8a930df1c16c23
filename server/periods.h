// The windows' periods, all in UTC: a day is counted from 1970-01-01, a week is its ISO year and week
// (year * 100 + week), and all time is period 0.
#pragma once

#include <cstdint>
#include <string>

#include "request.h"

namespace board {

struct Periods {
    int64_t day = 0;
    int64_t week = 0;
    int64_t of(Window w) const { return w == Window::Day ? day : w == Window::Week ? week : 0; }
};

Periods periodsAt(int64_t unixSeconds);
// "2027-01-04", "2027-W01" or "all".
std::string periodName(Window w, int64_t period);

}  // namespace board
