/*
 * Counts the time spent in a run and turns it into the fill of a progress timer. Each frame goes
 * from updateGame through moveBar to reportAndShow, which calls executeArrivalPercent for a newly
 * passed percentage and then updates the fill; setBarTime and setBarPercent join the same path at
 * reportAndShow. The time spent is the state behind the fill, and the direction flag decides how
 * it reads as a percentage. createTimeBar has to succeed first: until then frames do not advance
 * the time.
 */
#include "widget/time_bar.h"

#include <algorithm>

#include "engine/log.h"

bool BaseTimeBar::init() {
    if (!BaseContent::init()) return false;
    arrivalPercents_.clear();
    arrivedFlags_.clear();
    schedule(&BaseTimeBar::updateGame);
    return true;
}

// The bar image is loaded before anything changes, so a failure leaves an earlier bar and its
// maximum time as they were. The time spent, the running state and the listed percentages carry
// over to the new bar.
void BaseTimeBar::createTimeBar(const std::string& barFile, const std::string& backFile, float maxTime) {
    engine::RefPtr<engine::Sprite> barSprite = engine::Sprite::create(barFile);
    if (!barSprite) {
        engine::log("BaseTimeBar: no bar image from \"%s\"", barFile.c_str());
        return;
    }
    engine::Sprite* back = nullptr;
    if (!backFile.empty()) {
        engine::RefPtr<engine::Sprite> image = engine::Sprite::create(backFile);
        if (image) {
            addChild(image.get(), data::State::VIEW_MOST_BACK);
            createContentImage(image.get());  // replaces an earlier back image
            back = image.get();
        }
    }
    // The old timer is also held as a child, so replacing the pointer alone would leave it on
    // screen.
    if (timeBar_) timeBar_->removeFromParent();
    timeBar_ = engine::ProgressTimer::create(barSprite.get());
    timeBar_->setType(engine::ProgressTimer::Type::BAR);
    timeBar_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    timeBar_->setMidpoint(engine::Vec2(0.0f, 1.0f));
    timeBar_->setBarChangeRate(engine::Vec2(1.0f, 0.0f));  // horizontal only
    addChild(timeBar_.get(), data::State::VIEW_BACK);
    if (back) timeBar_->setPosition(back->getPosition());
    maxTime_ = std::max(maxTime, MIN_MAX_TIME);
}

void BaseTimeBar::createTimeBar(const std::string& barFile, float maxTime) {
    createTimeBar(barFile, "", maxTime);
}

// Goes straight to updateBarPercent, so no percentage is reported. A growing bar shows 100 here
// with no time spent, and drops to near 0 on its first frame after startBar.
void BaseTimeBar::stopFullInitBar() {
    if (!timeBar_) {
        engine::log("バーを作って by full init");
        return;
    }
    isRun_ = false;
    spendTime_ = 0.0f;
    updateBarPercent(100.0f);
}

void BaseTimeBar::setStartLeftOrRight(bool left) {
    if (!timeBar_) {
        engine::log("バーを作って by leftright");
        return;
    }
    startLeft_ = left;
    timeBar_->setMidpoint(left ? engine::Vec2(0.0f, 1.0f) : engine::Vec2(1.0f, 0.0f));
}

void BaseTimeBar::setFrontPosition(engine::Vec2 position) {
    if (!timeBar_) {
        engine::log("バーを作って by front");
        return;
    }
    timeBar_->setPosition(position);
}

void BaseTimeBar::setBarTime(float seconds) {
    // Not std::clamp: a maximum set below zero would make its bounds cross.
    spendTime_ = std::max(0.0f, std::min(seconds, maxTime_));
    reportAndShow(calcPercent());
}

void BaseTimeBar::setBarPercent(float percent) {
    const float p = isPercentLimitOver(percent);
    // The inverse of calcPercent: with a maximum of 20 s, 75 % is 15 s spent when growing and 5 s
    // when shrinking.
    spendTime_ = upOrDown_ ? maxTime_ * p / 100.0f : maxTime_ * (100.0f - p) / 100.0f;
    reportAndShow(p);
}

void BaseTimeBar::setBarScale(float scale) {
    engine::Sprite* back = getContentImage();
    if (!back) {
        engine::log("バーを作って by bar scale");
        return;
    }
    back->setScale(scale);
}

void BaseTimeBar::setBarRotate(float degrees) {
    if (!timeBar_) {
        engine::log("バーを作って by bar rotate");
        return;
    }
    timeBar_->setRotation(degrees);
    if (engine::Sprite* back = getContentImage()) back->setRotation(degrees);
}

void BaseTimeBar::setBarOpacity(int opacity) {
    if (!timeBar_) {
        engine::log("バーを作って by bar opacity");
        return;
    }
    // Values outside 0 to 255 wrap: 300 becomes 44.
    const auto low = static_cast<uint8_t>(opacity & 0xff);
    timeBar_->setOpacity(low);
    if (engine::Sprite* back = getContentImage()) back->setOpacity(low);
}

void BaseTimeBar::addArrivalPercent(float percent) {
    for (size_t i = 0; i < arrivalPercents_.size(); ++i)
        if (arrivalPercents_[i] == percent) arrivedFlags_[i] = false;
    // The two vectors grow together because isArraivalPercent reads both with one index.
    arrivalPercents_.push_back(percent);
    arrivedFlags_.push_back(false);
}

void BaseTimeBar::arrivalPercentAgain() {
    std::fill(arrivedFlags_.begin(), arrivedFlags_.end(), false);
}

// Entries are tried in the order they were added, not by size: growing, with 80 then 30 listed and
// p at 85, the first call gives 80 and the next gives 30.
bool BaseTimeBar::isArraivalPercent(float p) {
    for (size_t i = 0; i < arrivalPercents_.size(); ++i) {
        if (arrivedFlags_[i]) continue;
        const bool passed = upOrDown_ ? p >= arrivalPercents_[i] : p <= arrivalPercents_[i];
        if (!passed) continue;
        arrivedFlags_[i] = true;
        arrivalPercent_ = arrivalPercents_[i];
        return true;  // one a call: the next passed entry waits for the next frame
    }
    return false;
}

float BaseTimeBar::isPercentLimitOver(float percent) {
    return std::max(0.0f, std::min(percent, 100.0f));
}

float BaseTimeBar::calcPercent() const {
    // A zero or negative maximum would give NaN or a negative fill: such a run is always complete.
    const float done = maxTime_ > 0.0f ? spendTime_ / maxTime_ * 100.0f : 100.0f;
    return upOrDown_ ? done : 100.0f - done;
}

void BaseTimeBar::updateBarPercent(float percent) {
    if (!timeBar_) {
        engine::log("バーを作って by update");
        return;
    }
    barPercent_ = isPercentLimitOver(percent);
    timeBar_->setPercentage(barPercent_);
}

// During the report getBarPercent still gives the earlier fill; p is shown afterwards, over
// whatever the handler showed.
void BaseTimeBar::reportAndShow(float p) {
    // The percentage reached is reported, not the current one, so a bar can tell its moments apart.
    if (isArraivalPercent(p)) executeArrivalPercent(arrivalPercent_);
    updateBarPercent(p);
}

// Time beyond the maximum is dropped: at 1.9 s of 2 s, a frame of 0.3 s ends the run and the next
// starts from 0, not 0.2. The handler sees the full time spent, since the reset follows it.
void BaseTimeBar::moveBar(float dt) {
    spendTime_ += dt;
    if (spendTime_ >= maxTime_) {
        spendTime_ = maxTime_;
        executeArrivalPercent(calcPercent());
        arrivalPercentAgain();
        spendTime_ = 0.0f;
    }
    // The report above may have stopped the bar.
    if (isRun_) reportAndShow(calcPercent());
}

// A stopped bar keeps its time, so startBar resumes from there.
void BaseTimeBar::updateGame(float dt) {
    if (isRun_ && timeBar_) moveBar(dt);
}
