/*
 * Counts play time from frame deltas and measures real time against the system clock. The play
 * timer gathers seconds in memory and touches the stored total only in saveSpendTime, so seconds
 * counted after the last save are not in the store. The pause and alarm timers share now(), in
 * whole seconds, and so follow any change to the device clock. An alarm is given a target by one
 * of its setters and then polled through isOverTargetTime.
 */
#include "save/game_timer.h"

#include <ctime>

#include "data/data_key.h"
#include "engine/log.h"

namespace lib {

bool GameTimer::init() {
    if (!Actor::init()) return false;
    initTag(data::CommonTag::COMMON_CLASS_GAME_TIMER);
    schedule(&GameTimer::updateGame);
    totalAtCreation_ = getRead()->readFloatData(data::CommonDataKey::DATAKEY_FLOAT_PLAY_TIME);
    return true;
}

void GameTimer::updateGame(float dt) {
    elapsed_ += dt;
}

void GameTimer::saveSpendTime() {
    // Adds to what is stored now rather than writing creation total + elapsed: a scene pushed over this
    // one saved its own seconds meanwhile, and writing over them would lose them.
    float unsaved = elapsed_ - saved_;
    float stored = getRead()->readFloatData(data::CommonDataKey::DATAKEY_FLOAT_PLAY_TIME);
    writeFloatData(data::CommonDataKey::DATAKEY_FLOAT_PLAY_TIME, stored + unsaved);
    // Moves the mark up so the same seconds are not added twice: with 30 elapsed and 20 saved, 10
    // are added, and an immediate second call adds 0.
    saved_ = elapsed_;
}

}  // namespace lib

namespace lib::tool {

namespace {
int64_t now() {
    return static_cast<int64_t>(std::time(nullptr));
}
}  // namespace

void PauseTimer::pauseTime() {
    writeIntegerData(data::CommonDataKey::DATAKEY_INT_PAUSE_TIME, static_cast<int32_t>(now()));
}

int PauseTimer::getSpendTime() {
    // The stamp is left in place, so repeated calls keep measuring from the same pause.
    return static_cast<int>(now() - getRead()->readIntegerData(data::CommonDataKey::DATAKEY_INT_PAUSE_TIME));
}

void TimerTool::setAbsoluteTargetTimer(int64_t base, int hours, int minutes, int seconds) {
    // The LL factors make the products 64-bit; 1 hour, 2 minutes and 3 seconds add 3723.
    target_ = base + hours * 3600LL + minutes * 60LL + seconds;
}

void TimerTool::setAbsoluteTargetTimer(int64_t base, int, int, int, int days, int months, int years) {
    target_ = base + days * 86400LL + calcMonth(months) + calcYear(years);
}

// Despite the name, the arguments are a local calendar date and time, not an offset from now.
void TimerTool::setRelativeTargetTime(int hour, int minute, int second, int day, int month, int year) {
    engine::log("hour:%d min:%d sec:%d day:%d mon:%d year:%d", hour, minute, second, day, month, year);
    std::tm t{};
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_mday = day;
    // std::tm counts months from 0 and years from 1900, so March 2024 is stored as 2 and 124.
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_isdst = -1;  // let the system decide daylight saving
    target_ = static_cast<int64_t>(std::mktime(&t));
}

bool TimerTool::isOverTargetTime() {
    if (!isSetTargetTime()) return false;
    int64_t current = now();
    if (current < target_) return false;
    engine::log("超えた %ld <= %ld", static_cast<long>(target_), static_cast<long>(current));
    // Clearing the target makes the alarm fire once; otherwise every later poll would return true
    // again.
    target_ = kNoTarget;
    return true;
}

int TimerTool::getDayInMonth(int month) {
    switch (month) {
        case 2:
            return 28;
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        default:
            return 31;
    }
}

int64_t TimerTool::calcMonth(int months) {
    if (months <= 0) return 0;
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    int month = local.tm_mon + 1;
    int64_t total = 0;
    // The months that follow the current one, walking over the year end.
    for (int i = 0; i < months; ++i) {
        // December wraps to January, as 12 % 12 + 1 is 1. Two months counted in November take
        // December and January, 62 days.
        month = month % 12 + 1;
        total += getDayInMonth(month) * 86400LL;
    }
    return total;
}

int64_t TimerTool::calcYear(int years) {
    if (years <= 0) return 0;
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    int64_t total = 0;
    for (int i = 1; i <= years; ++i) {
        int sinceEpochYear = local.tm_year + i;  // that year minus 1900
        // 1900 is itself a multiple of 4, so the offset gives the same remainder as the full year:
        // 2024 is 124, and 366 days are added.
        total += (sinceEpochYear % 4 == 0) ? 31622400LL : 31536000LL;
    }
    return total;
}

}  // namespace lib::tool
