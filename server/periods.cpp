/*
 * Turns a Unix time into the day number and ISO week key that scores are filed under, and turns
 * such numbers back into text. The week is worked out from the day number, so both change at the
 * same UTC midnight.
 */
#include "periods.h"

#include <chrono>
#include <cstdio>

namespace board {

namespace {

using namespace std::chrono;

// Rounds down where / rounds toward zero: -1 / 86400 gives 0, less 1 makes -1, so a second before
// 1970 falls on the day before.
int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// ISO week: the week (Monday first) holding the year's first Thursday is week 1.
int64_t isoWeekKey(sys_days day) {
    const weekday wd{day};
    const int iso = static_cast<int>(wd.iso_encoding());  // Monday 1 .. Sunday 7
    // The Thursday decides the year too: Friday 2027-01-01 goes back to 2026-12-31, 364 days into
    // 2026, so week 53 and key 202653.
    const sys_days thursday = day + days(4 - iso);
    const year_month_day ymd{thursday};
    const sys_days firstOfYear{ymd.year() / January / 1};
    const int64_t week = (thursday - firstOfYear).count() / 7 + 1;
    return static_cast<int64_t>(static_cast<int>(ymd.year())) * 100 + week;
}

}  // namespace

Periods periodsAt(int64_t unixSeconds) {
    Periods p;
    p.day = floorDiv(unixSeconds, 86400);
    p.week = isoWeekKey(sys_days(days(p.day)));
    return p;
}

std::string periodName(Window w, int64_t period) {
    char text[32];
    if (w == Window::Day) {
        const year_month_day ymd{sys_days(days(period))};
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
        return text;
    }
    if (w == Window::Week) {
        std::snprintf(text, sizeof text, "%04lld-W%02lld", static_cast<long long>(period / 100),
                      static_cast<long long>(period % 100));
        return text;
    }
    return "all";
}

}  // namespace board
