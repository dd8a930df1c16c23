// Touch widgets beyond buttons: a tap-to-dismiss panel, a swipe detector and a self-running scroll of
// stacked images. Each reacts only in its enabled flow states and tests touch points itself.
#pragma once

#include <string>
#include <vector>

#include "actor/content.h"
#include "actor/touch_area.h"
#include "engine/sprite.h"

// A panel that shows itself 0.1 s into each enabled period and hides on the first touch on it, either on
// the touch end (the default) or on the touch begin.
class BasePanel : public TouchArea, public ContentFunction {
  public:
    static constexpr float PANEL_TOUCH_ENABLE_TIME = 0.1f;  // seconds of enabled frames before it shows

    bool init() override;
    std::string getDescription() const override { return "BasePanel"; }

    void touchBeginInfo(engine::Vec2 location, int touchId) override;
    void touchMoveInfo(engine::Vec2, int) override {}
    void touchEndInfo(engine::Vec2 location, int touchId) override;

    // The panel's image; the touch size becomes its size.
    void createContentImage(const std::string& file) override;
    // The touch that dismissed the panel ("Begin" or "End"); calls executeContent().
    void executeContent(engine::Vec2 location, const std::string& name) override;
    // What the panel does when dismissed.
    virtual void executeContent() = 0;

    // true: the panel reacts to the touch end; false: to the touch begin.
    void setTouchPanelEnd(bool end) { isTouchPanelEnd_ = end; }
    bool isTouchPanelEnd() const { return isTouchPanelEnd_; }
    bool isPanelTouchEnable() const { return isPanelTouchEnable_; }
    float getPanelSpendTime() const { return panelSpendTime_; }

    void updateGame(float dt);

  private:
    void touchPanel(engine::Vec2 location, const char* phase);

    bool isTouchPanelEnd_ = true;
    float panelSpendTime_ = 0.0f;
    bool isPanelTouchEnable_ = false;
};

// Tells a swipe on the widget and its direction: the last stretch of the finger's path must be at least
// the swipe speed long.
class BaseSwipe : public TouchArea {
  public:
    bool init() override;
    std::string getDescription() const override { return "BaseSwipe"; }

    void touchBeginInfo(engine::Vec2 location, int touchId) override;
    void touchMoveInfo(engine::Vec2 location, int touchId) override;
    void touchEndInfo(engine::Vec2 location, int touchId) override;
    void touchCancelInfo(engine::Vec2, int) override { resetSwipe(); }  // no swipe from a lost finger
    // One of data::CommonConstData::COLLISION_UP, _DOWN, _LEFT, _RIGHT.
    virtual void executeSwipe(int direction) = 0;

    // The shortest last stretch, in points, that makes a swipe (20 by default).
    void setSwipeSpeed(float speed) { swipeSpeed_ = speed; }
    float getSwipeSpeed() const { return swipeSpeed_; }
    // Whether the stretch from the point before the last one to `location` is at least the swipe speed.
    bool isOverAcceleration(engine::Vec2 location) const;
    // The axis sector (90 degrees wide, centred on the axis) of the movement from `from` to `to`.
    static int calcDirection(engine::Vec2 from, engine::Vec2 to);
    bool isSwipe() const { return isSwipe_; }

  private:
    void resetSwipe();

    bool isSwipe_ = false;
    engine::Vec2 swipeStartPoint_;
    engine::Vec2 swipeLastPoint_{data::CommonConstData::INIT_VALUE, data::CommonConstData::INIT_VALUE};
    engine::Vec2 swipePrevPoint_{data::CommonConstData::INIT_VALUE, data::CommonConstData::INIT_VALUE};
    float swipeSpeed_ = 20.0f;
};

// Images stacked one under the other (over, when scrolling down) that scroll by themselves once, after a
// delay, until the last has passed the end position; afterwards it only reports touches.
class BaseAutoScroll : public TouchArea, public ContentFunction {
  public:
    bool init() override;
    std::string getDescription() const override { return "BaseAutoScroll"; }

    void touchBeginInfo(engine::Vec2 location, int touchId) override;
    void touchMoveInfo(engine::Vec2, int) override {}
    void touchEndInfo(engine::Vec2 location, int touchId) override;

    // (width of the first image, sum of all image heights).
    engine::Size getContentImageSize() const override;
    // Appends an image under the last one (over it when scrolling down).
    void createContentImage(const std::string& file) override;
    // "moveEnd" when the scroll ends; "Begin" / "End" for touches on it afterwards.
    virtual void executeScroll(const std::string& phase) = 0;
    void runContentImageAction(engine::Action*) override {}
    void executeContent(engine::Vec2, const std::string&) override {}

    // Stores both and moves the widget to the start.
    void setScrollPosition(engine::Vec2 start, engine::Vec2 end);
    void setSpeed(float pointsPerFrame) { scrollSpeed_ = pointsPerFrame; }
    void setStartDelayTime(float seconds) { startDelayTime_ = seconds; }
    // Stores the direction and stacks the images for it again.
    void setScrollUp(bool up);
    // Centre-to-centre distance of two stacked images.
    static float calcImageSize(engine::Sprite* previous, engine::Sprite* next);
    // Where the image after `previous` sits: the gap below it (above when scrolling down).
    engine::Vec2 calcImagePos(engine::Sprite* previous, float gap) const;
    // Stacks every image again relative to the one before it, for the current direction.
    void reverseImagePos();

    const std::vector<engine::RefPtr<engine::Sprite>>& getScrollImages() const { return scrollImages_; }
    engine::Size getScrollSize() const { return scrollSize_; }
    engine::Vec2 getScrollStartPosition() const { return scrollStartPosition_; }
    engine::Vec2 getScrollEndPosition() const { return scrollEndPosition_; }
    bool isScrollUp() const { return isScrollUp_; }
    bool isMoveEnd() const { return isMoveEnd_; }

    void updateGame(float dt);

  private:
    void touchScroll(engine::Vec2 location, const char* phase);

    std::vector<engine::RefPtr<engine::Sprite>> scrollImages_;  // children, in stacking order
    engine::Size scrollSize_;  // height: first image's centre to the last one's
    engine::Vec2 scrollStartPosition_;
    engine::Vec2 scrollEndPosition_;
    bool isScrollUp_ = true;
    float scrollSpeed_ = 0.0f;
    bool isMoveEnd_ = false;
    float startDelayTime_ = 0.0f;
    float scrollSpendTime_ = 0.0f;
};
