// A vertical scrolling list with fling, a draggable scroll bar, and the link actor through which each
// follows the other. The list and the bar wait for the scene's other loaders before they link.
#pragma once

#include <string>
#include <vector>

#include "actor/content.h"
#include "actor/touch_area.h"
#include "scene/base_scene.h"

class ScrollWorkingBarAndManager;

// The list node moves; its children with the content attribute are the items, in rows of
// scrollWidthNum. A touch that has moved for constSpendMoveTime is a scroll and presses no item.
class BaseScrollManager : public BaseManager, public LoadFunction {
  public:
    static constexpr float ACCELERATION_DECAY = 1.96f;  // points per frame, per frame, of a fling

    bool init() override;
    std::string getDescription() const override { return "BaseScrollManager"; }

    void touchBeginInfo(engine::Vec2 location, int touchId) override;
    void touchMoveInfo(engine::Vec2 location, int touchId) override;
    void touchEndInfo(engine::Vec2 location, int touchId) override;
    // Lets go of the list where it stands: no press and no fling.
    void touchCancelInfo(engine::Vec2 location, int touchId) override;

    // The rest position (the top of the scroll range); the list moves there.
    void setScrollStartPosition(engine::Vec2 position);
    void setScrollWidthNum(int itemsPerRow) { scrollWidthNum_ = itemsPerRow; }
    // Space added below every item; measures the list again.
    void setContentBetweenSpace(float space);
    void setConstSpendMoveTime(float seconds) { constSpendMoveTime_ = seconds; }
    // Couples the list to a scroll bar through the scene's link actor.
    void useBar() { isUseBar_ = true; }
    bool isUseBarActive() const { return isUseBar_; }
    // Flow states in which a fling runs.
    void addAccelerationState(int state) { accelerationStates_.push_back(state); }
    bool isAccelerationState() const;
    // How far the list can move up from its rest position.
    float getMoveValue() const { return scrollMoveValue_; }
    float getScrollAcceleration() const { return scrollAcceleration_; }
    int getScrollRowNum() const { return scrollRowNum_; }
    bool isScrollTouch() const { return isScrollTouch_; }
    bool isMoveTouchComplete() const { return isMoveTouchComplete_; }

    // Moves the list by dy, kept within the scroll range; an end stops a fling.
    void move(float dy);
    // Measures the rows and the scroll range when the number of rows has changed; false without items.
    bool calcInitLimitMove();
    // The fling from the move before the last one to the touch's end point.
    void calcTouchAcceleration(engine::Vec2 location);
    // One frame of a fling: it slows by 1.96 and stops at zero.
    void addAcceleration();
    // Tells the bar, when there is one, that the list moved by dy.
    void sendMoveInfo(float dy);
    // Registers the list with the scene's link; false when the list uses a bar and there is no link yet.
    bool addWorkingToManager();

    void updateGame(float dt);

  private:
    ScrollWorkingBarAndManager* findLink() const;

    float scrollAcceleration_ = 0.0f;
    bool isScrollTouch_ = false;
    engine::Vec2 scrollLastPoint_{data::CommonConstData::INIT_VALUE, data::CommonConstData::INIT_VALUE};
    engine::Vec2 scrollMovePoint_{data::CommonConstData::INIT_VALUE, data::CommonConstData::INIT_VALUE};
    engine::Vec2 scrollPrevMovePoint_{data::CommonConstData::INIT_VALUE, data::CommonConstData::INIT_VALUE};
    std::vector<int> accelerationStates_;
    int scrollWidthNum_ = 1;
    engine::Vec2 scrollStartPosition_;
    float scrollMoveValue_ = 0.0f;
    bool isUseBar_ = false;
    bool isMoveTouchComplete_ = false;
    float moveTouchSpendTime_ = 0.0f;
    float constSpendMoveTime_ = 1.0f;
    bool isMoveTouch_ = false;
    int scrollRowNum_ = 0;
    float contentBetweenSpace_ = 0.0f;
};

// A thumb dragged up and down a track; the list follows it through the link, which the bar creates.
class BaseScrollBar : public TouchArea, public ContentFunction, public LoadFunction {
  public:
    bool init() override;
    std::string getDescription() const override { return "BaseScrollBar"; }

    void touchBeginInfo(engine::Vec2 location, int touchId) override;
    void touchMoveInfo(engine::Vec2 location, int touchId) override;
    void touchEndInfo(engine::Vec2 location, int touchId) override;

    bool isLoadEnd() override { return isBarLoadEnd_; }
    void executeContent(engine::Vec2, const std::string&) override {}
    // The thumb's image; the touch size becomes its size.
    void createContentImage(const std::string& file) override;

    // The track's length and its top; the bar moves there.
    void setScrollBarData(float trackLength, engine::Vec2 start);
    // The track length.
    float getMoveValue() const { return barMoveValue_; }
    // How far the thumb can travel down.
    float getMoveLimit() const { return barMoveLimit_; }
    bool isBarTouch() const { return isBarTouch_; }

    // Moves the thumb by dy within the track.
    void move(float dy);
    // The thumb's travel: the track less the thumb; false without a thumb.
    bool calcInitLimitMove();
    // Tells the list, through the link, that the thumb was dragged by dy.
    void sendMoveInfo(float dy);

    void updateGame(float dt);

  private:
    bool isBarTouch_ = false;
    engine::Vec2 barLastPoint_{data::CommonConstData::INIT_VALUE, data::CommonConstData::INIT_VALUE};
    float barMoveLimit_ = 0.0f;
    engine::Vec2 barStartPosition_;
    float barMoveValue_ = 0.0f;
    bool isBarLoadEnd_ = false;
};

// The link between one list and one bar, found among the scene's children by its tag. Each side's
// movement moves the other in proportion; with a side missing (or no longer in a tree), nothing moves.
class ScrollWorkingBarAndManager : public Actor {
  public:
    static engine::RefPtr<ScrollWorkingBarAndManager> create() {
        return engine::createWithInit<ScrollWorkingBarAndManager>();
    }
    bool init() override;
    std::string getDescription() const override { return "ScrollWorkingBarAndManager"; }

    void addManager(BaseScrollManager* manager) { manager_ = manager; }
    void addBar(BaseScrollBar* bar) { bar_ = bar; }
    BaseScrollManager* getManager() const { return manager_.get(); }
    BaseScrollBar* getBar() const { return bar_.get(); }

    // The bar was dragged by dy: the list moves by -dy x list range / track length.
    void moveManager(float dy);
    // The list moved by dy: the bar moves by -dy x track length / list range.
    void moveBar(float dy);

  private:
    bool isLinked() const;

    // Held, so that a side removed before the link cannot leave it pointing at freed memory.
    engine::RefPtr<BaseScrollManager> manager_;
    engine::RefPtr<BaseScrollBar> bar_;
};
