// The play-time timer every scene carries, and two wall-clock timers of the framework.
#pragma once

#include <cstdint>

#include "actor/actor.h"
#include "save/read_save_data.h"
#include "scene/game_state.h"

namespace lib {

class GameTimer : public Actor, public WriteSaveData, public SceneTimer {
  public:
    static engine::RefPtr<GameTimer> create() { return engine::createWithInit<GameTimer>(); }
    bool init() override;
    std::string getDescription() const override { return "lib::GameTimer"; }

    void updateGame(float dt);
    // Adds the time not saved yet to the total now stored.
    void saveSpendTime() override;
    float getSpendTime() const { return elapsed_; }

  private:
    float totalAtCreation_ = 0.0f;
    float elapsed_ = 0.0f;
    float saved_ = 0.0f;  // part of elapsed_ already added to the stored total
};

}  // namespace lib

namespace lib::tool {

// Stamps and measures wall-clock pauses under "PauseTime".
class PauseTimer : public Actor, public WriteSaveData {
  public:
    static engine::RefPtr<PauseTimer> create() { return engine::createWithInit<PauseTimer>(); }
    bool init() override { return Actor::init(); }
    std::string getDescription() const override { return "lib::tool::PauseTimer"; }
    void pauseTime();
    int getSpendTime();
};

// A wall-clock alarm that fires once per target.
class TimerTool : public Actor {
  public:
    static engine::RefPtr<TimerTool> create() { return engine::createWithInit<TimerTool>(); }
    std::string getDescription() const override { return "lib::tool::TimerTool"; }

    void setTargetTime(int64_t t) { target_ = t; }
    int64_t getTargetTime() const { return target_; }
    bool isSetTargetTime() const { return target_ != kNoTarget; }
    void setAbsoluteTargetTimer(int64_t base, int hours, int minutes, int seconds);
    // Base plus days, months and years (the last three integers); the first three do not enter it.
    void setAbsoluteTargetTimer(int64_t base, int a, int b, int c, int days, int months, int years);
    void setRelativeTargetTime(int hour, int minute, int second, int day, int month, int year);
    bool isOverTargetTime();
    static int getDayInMonth(int month);
    static bool isSetTimeOver(int64_t limit, int64_t value) { return value < limit; }
    // Seconds in the given number of calendar months / years after the current local one.
    static int64_t calcMonth(int months);
    static int64_t calcYear(int years);

    static constexpr int64_t kNoTarget = -999;

  private:
    int64_t target_ = kNoTarget;
};

}  // namespace lib::tool
