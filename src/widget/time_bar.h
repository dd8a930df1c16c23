// A content that shows elapsed time as a horizontal progress bar, optionally on a back image: it fills
// (or empties) over a maximum time, reports the moments the fill passes chosen percentages, and starts
// over when the run is complete. A concrete bar says what those moments do.
#pragma once

#include <string>
#include <vector>

#include "actor/content.h"
#include "engine/progress_timer.h"

class BaseTimeBar : public BaseContent {
  public:
    static constexpr float MIN_MAX_TIME = 0.01f;  // the shortest run createTimeBar accepts

    bool init() override;
    std::string getDescription() const override { return "BaseTimeBar"; }

    // A reached percentage, or the end of a run (100 growing, 0 shrinking).
    virtual void executeArrivalPercent(float percent) = 0;
    void executeContent(engine::Vec2, const std::string&) override {}

    // The bar from barFile over the back image from backFile ("" for none); maxTime at least 0.01 s.
    // Making it again replaces the bar and the back image.
    void createTimeBar(const std::string& barFile, const std::string& backFile, float maxTime);
    void createTimeBar(const std::string& barFile, float maxTime);
    engine::ProgressTimer* getTimeBar() const { return timeBar_.get(); }

    void setTimeBarMax(float seconds) { maxTime_ = seconds; }  // no lower limit here
    float getMaxTime() const { return maxTime_; }
    float getSpendTime() const { return spendTime_; }
    float getBarPercent() const { return barPercent_; }

    void startBar() { isRun_ = true; }
    void stopBar() { isRun_ = false; }
    bool isRunBar() const { return isRun_; }
    // Stops, back to the start of a run, and shows the bar full.
    void stopFullInitBar();

    // true: the fill grows with time; false: it shrinks.
    void setUpOrDown(bool up) { upOrDown_ = up; }
    bool isUpOrDown() const { return upOrDown_; }
    // The side the bar fills from.
    void setStartLeftOrRight(bool left);
    bool isStartLeft() const { return startLeft_; }
    void setFrontPosition(engine::Vec2 position);

    // Jumps to a time (0 ... max) or a percentage (0 ... 100), reporting a percentage passed and showing it.
    void setBarTime(float seconds);
    void setBarPercent(float percent);

    void setBarScale(float scale);     // the back image
    void setBarRotate(float degrees);  // the bar and the back image
    void setBarOpacity(int opacity);   // the bar and the back image; the low 8 bits

    // A percentage to report once a run; an equal one already listed is reported again.
    void addArrivalPercent(float percent);
    // Every percentage may be reported again.
    void arrivalPercentAgain();
    // Whether the first unreported percentage that p has passed exists; it is marked reported.
    bool isArraivalPercent(float p);
    // The percentage isArraivalPercent marked last.
    float getArrivalPercent() const { return arrivalPercent_; }
    static float isPercentLimitOver(float percent);  // clamped to 0 ... 100
    // The percentage of the current time; a run with no length is complete.
    float calcPercent() const;
    // Clamped, kept and shown.
    void updateBarPercent(float percent);

    void updateGame(float dt);

  private:
    void moveBar(float dt);
    // Reports a percentage passed, then shows p.
    void reportAndShow(float p);

    engine::RefPtr<engine::ProgressTimer> timeBar_;  // a child
    bool upOrDown_ = true;
    bool startLeft_ = true;
    bool isRun_ = false;
    float barPercent_ = 0.0f;
    float maxTime_ = 1.0f;
    float spendTime_ = 0.0f;
    std::vector<float> arrivalPercents_;
    std::vector<bool> arrivedFlags_;  // one per entry of arrivalPercents_
    float arrivalPercent_ = 0.0f;
};
