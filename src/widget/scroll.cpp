/*
 * Moves a touch-scrolled list and its scroll bar together through a link actor in the scene.
 * Whichever side is dragged moves itself and passes the distance to the link, which scales it,
 * turns its sign and calls move() on the other side; move() never reports back, so the two cannot
 * echo each other. The list travels up from its start position and the bar down from its own, each
 * clamped to its own range. At load time the bar finds or makes the link, and a list that uses a
 * bar waits until the link exists.
 */
#include "widget/scroll.h"

#include <algorithm>

#include "engine/log.h"
#include "scene/game_state.h"

namespace {

// Marks a point as not recorded, so that a missing move is not taken for a real position.
constexpr engine::Vec2 kUnset{data::CommonConstData::INIT_VALUE, data::CommonConstData::INIT_VALUE};

bool isSet(engine::Vec2 p) {
    return p != kUnset;
}

ScrollWorkingBarAndManager* linkIn(engine::Node* scene) {
    return lib::findChildByTag<ScrollWorkingBarAndManager>(
        scene, data::CommonTag::COMMON_CLASS_SCROLL_WORKING_BAR_AND_MANAGER);
}

}  // namespace

// --- BaseScrollManager ------------------------------------------------------------------------------

bool BaseScrollManager::init() {
    if (!BaseManager::init()) return false;
    initLoad();
    schedule(&BaseScrollManager::updateGame);
    initAttribute(data::CommonAttribute::ATTR_ACTOR_LOAD);
    addConfirm(data::CommonConstData::CONFIRM_LOAD);
    return true;
}

void BaseScrollManager::setScrollStartPosition(engine::Vec2 position) {
    scrollStartPosition_ = position;
    setPosition(position);
}

void BaseScrollManager::setContentBetweenSpace(float space) {
    contentBetweenSpace_ = space;
    // The measure is skipped while the row count stays; a new space must not be.
    scrollRowNum_ = -1;
    calcInitLimitMove();
}

bool BaseScrollManager::isAccelerationState() const {
    // The fling advances only in these flow states; with an empty list there is none.
    const int now = getState()->state();
    return std::find(accelerationStates_.begin(), accelerationStates_.end(), now) !=
           accelerationStates_.end();
}

void BaseScrollManager::touchBeginInfo(engine::Vec2 location, int) {
    if (!isStateRegister() || !isTouchArea(location)) return;
    scrollLastPoint_ = location;
    isScrollTouch_ = true;
    scrollAcceleration_ = 0.0f;  // a touch stops a fling
}

void BaseScrollManager::touchMoveInfo(engine::Vec2 location, int) {
    isMoveTouch_ = true;
    if (isStateRegister() && isScrollTouch_) {
        const float dy = location.y - scrollLastPoint_.y;
        sendMoveInfo(dy);
        move(dy);
        // Follows the finger even when move() was clamped, so the list turns back as soon as the
        // finger does, without first making up the overshoot.
        scrollLastPoint_ = location;
        // The previous point becomes set only at the second move, which is what
        // calcTouchAcceleration() waits for.
        scrollPrevMovePoint_ = scrollMovePoint_;
        scrollMovePoint_ = location;
    }
    // updateGame() counts the time since the first move, and it is compared only when a move
    // arrives. Once the limit is reached the touch is a scroll and its release presses no item.
    if (moveTouchSpendTime_ >= constSpendMoveTime_) isMoveTouchComplete_ = true;
}

void BaseScrollManager::touchEndInfo(engine::Vec2 location, int) {
    // Only a touch that began on the list presses an item: a finger dragged in from elsewhere does not.
    if (isScrollTouch_ && !isMoveTouchComplete_ && isViewTouch(location)) searchTouchContent(location, "End");
    // Has to come before the two points are unset, since the fling is worked out from them.
    calcTouchAcceleration(location);
    scrollMovePoint_ = kUnset;
    scrollPrevMovePoint_ = kUnset;
    isScrollTouch_ = false;
    isMoveTouchComplete_ = false;
    isMoveTouch_ = false;
}

// Unlike a normal end, a lost finger presses no item and leaves no fling.
void BaseScrollManager::touchCancelInfo(engine::Vec2, int) {
    scrollAcceleration_ = 0.0f;
    scrollMovePoint_ = kUnset;
    scrollPrevMovePoint_ = kUnset;
    isScrollTouch_ = false;
    isMoveTouchComplete_ = false;
    isMoveTouch_ = false;
}

void BaseScrollManager::calcTouchAcceleration(engine::Vec2 location) {
    // Moves at y = 100, 130 and 150 and a release at 155 give 155 - 130 = 25. With fewer than two
    // moves the value stays as it was: 0 after a begin on the list, while a touch that began
    // elsewhere lets a running fling go on.
    if (isSet(scrollMovePoint_) && isSet(scrollPrevMovePoint_))
        scrollAcceleration_ = location.y - scrollPrevMovePoint_.y;
}

void BaseScrollManager::move(float dy) {
    // Keeps y between the start and start + scrollMoveValue_, and stops the fling at either end.
    // With a start of 100 and a range of 300, moving by 20 from 390 gives 410, which is cut to
    // 400.
    float y = getPositionY() + dy;
    if (y < scrollStartPosition_.y) {
        y = scrollStartPosition_.y;
        scrollAcceleration_ = 0.0f;
        engine::log("上 %f", y);
    }
    if (y > scrollStartPosition_.y + scrollMoveValue_) {
        y = scrollStartPosition_.y + scrollMoveValue_;
        scrollAcceleration_ = 0.0f;
        engine::log("下 %f", y);
    }
    setPosition(getPositionX(), y);
}

bool BaseScrollManager::calcInitLimitMove() {
    if (scrollWidthNum_ < 1) scrollWidthNum_ = 1;
    const std::vector<Actor*> items = getContentChildren();
    const int count = static_cast<int>(items.size());
    // Rounds up so that a part-filled last row counts: 7 items, 3 across, make (7 + 2) / 3 = 3
    // rows.
    const int rows = (count + scrollWidthNum_ - 1) / scrollWidthNum_;
    if (rows == scrollRowNum_) return true;
    scrollRowNum_ = rows;
    if (count == 0) {
        engine::log("配列がない");
        return false;
    }
    engine::log("配列数 %d 横の数 %d", count, scrollWidthNum_);
    float total = 0.0f;
    for (int first = 0; first < count; first += scrollWidthNum_) {
        float rowHeight = 0.0f;
        for (int i = first; i < std::min(first + scrollWidthNum_, count); ++i) {
            // A row is as high as its tallest scaled item plus the space. An item that is not a
            // ContentFunction has height 0 but still takes the space.
            const auto* content = dynamic_cast<const ContentFunction*>(items[static_cast<size_t>(i)]);
            const float h =
                content ? content->getContentImageSize().height() * content->getContentImageScale() : 0;
            rowHeight = std::max(rowHeight, h + contentBetweenSpace_);
        }
        total += rowHeight;
        engine::log("全体の高さ %f 一つのサイズ %f", total, rowHeight);
    }
    // Only what overflows the touch area can be scrolled: three rows of 110 in an area of 200
    // leave 130. A list that fits gets 0, and move() then holds it at the start.
    scrollMoveValue_ = std::max(total - getTouchSize().height(), 0.0f);
    return true;
}

void BaseScrollManager::addAcceleration() {
    float& a = scrollAcceleration_;
    // Shrinks the speed towards zero before moving, and stops at zero instead of changing sign.
    // With a decay of 2, a speed of 5 would move the list by 3, then 1, then end.
    if (a > 0) {
        a -= ACCELERATION_DECAY;
        if (a <= 0) a = 0;
    } else if (a < 0) {
        a += ACCELERATION_DECAY;
        if (a >= 0) a = 0;
    }
    if (a == 0) return;
    const float dy = a;  // move() may stop the fling at an end
    sendMoveInfo(dy);
    move(dy);
}

ScrollWorkingBarAndManager* BaseScrollManager::findLink() const {
    return linkIn(getScene());
}

void BaseScrollManager::sendMoveInfo(float dy) {
    if (!isUseBar_) return;
    if (ScrollWorkingBarAndManager* link = findLink()) link->moveBar(dy);
}

// False means the link is not there yet and updateGame() must try again; a list without a bar has
// nothing to wait for.
bool BaseScrollManager::addWorkingToManager() {
    if (!isUseBar_) return true;
    ScrollWorkingBarAndManager* link = findLink();
    if (!link) return false;
    link->addManager(this);
    return true;
}

void BaseScrollManager::updateGame(float dt) {
    if (!isConfirmEnd(data::CommonConstData::CONFIRM_LOAD) && isAnotherLoadEnded()) {
        if (!addWorkingToManager()) return;  // the bar makes the link; it comes in a later frame
        finishConfirm(data::CommonConstData::CONFIRM_LOAD);
    }
    // Runs each frame, so items added later extend the range as soon as they start a new row.
    calcInitLimitMove();
    if (isAccelerationState()) addAcceleration();
    if (isMoveTouch_)
        moveTouchSpendTime_ += dt;
    else
        moveTouchSpendTime_ = 0.0f;
}

// --- BaseScrollBar ----------------------------------------------------------------------------------

bool BaseScrollBar::init() {
    if (!TouchArea::init()) return false;
    initContent();
    initLoad();
    addConfirm(data::CommonConstData::CONFIRM_LOAD);
    schedule(&BaseScrollBar::updateGame);
    initAttribute(data::CommonAttribute::ATTR_ACTOR_CONTENT | data::CommonAttribute::ATTR_ACTOR_LOAD);
    return true;
}

void BaseScrollBar::createContentImage(const std::string& file) {
    engine::RefPtr<engine::Sprite> image = engine::Sprite::create(file);
    if (!image) {
        engine::log("BaseScrollBar: no image from \"%s\" (tag %d)", file.c_str(), getTag());
        return;
    }
    if (engine::Sprite* old = getContentImage()) old->removeFromParent();
    setContentImage(image.get());
    addChild(image.get());
    setTouchSize(getContentImageSize());
}

void BaseScrollBar::setScrollBarData(float trackLength, engine::Vec2 start) {
    barMoveValue_ = trackLength;
    barStartPosition_ = start;
    setTouchPos(start);
}

void BaseScrollBar::move(float dy) {
    // The start is the upper end of the track. With a start of 300 and a limit of 150 the bar
    // stays between 150 and 300.
    const float y =
        std::max(barStartPosition_.y - barMoveLimit_, std::min(getPositionY() + dy, barStartPosition_.y));
    setTouchPos(engine::Vec2(getTouchPos().x, y));
}

bool BaseScrollBar::calcInitLimitMove() {
    if (!getContentImage()) return false;
    // The bar's own height is taken off so that its whole image stays on the track: a track of 200
    // and a bar of 50 leave 150.
    barMoveLimit_ = std::max(barMoveValue_ - getContentImageSize().height(), 0.0f);
    return true;
}

void BaseScrollBar::sendMoveInfo(float dy) {
    if (ScrollWorkingBarAndManager* link = linkIn(getScene())) link->moveManager(dy);
}

void BaseScrollBar::touchBeginInfo(engine::Vec2 location, int) {
    if (!isStateRegister() || !isTouchArea(location)) return;
    isBarTouch_ = true;
    barLastPoint_ = location;
}

void BaseScrollBar::touchMoveInfo(engine::Vec2 location, int) {
    if (!isStateRegister() || !isBarTouch_) return;
    const float dy = location.y - barLastPoint_.y;
    sendMoveInfo(dy);
    move(dy);
    barLastPoint_ = location;
}

void BaseScrollBar::touchEndInfo(engine::Vec2, int) {
    isBarTouch_ = false;
    barLastPoint_ = kUnset;
}

void BaseScrollBar::updateGame(float) {
    if (isConfirmEnd(data::CommonConstData::CONFIRM_LOAD)) {
        // Measured again each frame after loading, so a new image or track length takes effect
        // without a further call.
        calcInitLimitMove();
        return;
    }
    if (!isAnotherLoadEnded()) return;
    engine::Node* scene = getScene();
    if (!scene) return;
    isBarLoadEnd_ = true;
    ScrollWorkingBarAndManager* link = linkIn(scene);
    if (!link) {
        engine::RefPtr<ScrollWorkingBarAndManager> made = ScrollWorkingBarAndManager::create();
        // Added under its own tag, which is how linkIn() finds it for both the list and the bar.
        scene->addChild(made.get(), data::State::VIEW_MOST_BACK, made->getTag());
        link = made.get();
    }
    link->addBar(this);
    finishConfirm(data::CommonConstData::CONFIRM_LOAD);
    calcInitLimitMove();
}

// --- ScrollWorkingBarAndManager ---------------------------------------------------------------------

bool ScrollWorkingBarAndManager::init() {
    if (!Actor::init()) return false;
    initTag(data::CommonTag::COMMON_CLASS_SCROLL_WORKING_BAR_AND_MANAGER);
    return true;
}

bool ScrollWorkingBarAndManager::isLinked() const {
    // A side that has lost its parent counts as gone, even if the link still refers to it.
    return manager_ && bar_ && manager_->getParent() && bar_->getParent();
}

void ScrollWorkingBarAndManager::moveManager(float dy) {
    if (!isLinked()) return;
    const float track = bar_->getMoveValue();
    // Scales by the ratio of the two ranges, with the sign turned because the list rises as the
    // bar sinks. With 600 for the list and 200 for the bar, dragging the bar by -10 moves the list
    // by 30. A bar value of 0 would divide by zero, so the list then moves by 0.
    manager_->move(track > 0 ? -dy * manager_->getMoveValue() / track : 0.0f);
}

void ScrollWorkingBarAndManager::moveBar(float dy) {
    if (!isLinked()) return;
    const float range = manager_->getMoveValue();
    // The reverse ratio: with the same numbers, a list move of 30 takes the bar down by 10.
    bar_->move(range > 0 ? -dy * bar_->getMoveValue() / range : 0.0f);
}
