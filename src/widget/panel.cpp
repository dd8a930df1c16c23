/*
 * Turns touches and frame ticks into three behaviours: dismissing a panel, recognising a swipe and
 * running a strip of images past the screen. The panel and the strip are driven by updateGame(),
 * and their touch handlers obey the flags it sets: the panel must have been shown, the strip must
 * have finished moving. The swipe has no timer and works from points kept between begin, move and
 * end. Results leave through virtual calls made inside the touch or frame callback.
 */
#include "widget/panel.h"

#include <cmath>
#include <numbers>

#include "engine/log.h"

namespace {

bool isSet(engine::Vec2 p) {
    return p.x != data::CommonConstData::INIT_VALUE || p.y != data::CommonConstData::INIT_VALUE;
}

}  // namespace

// --- BasePanel --------------------------------------------------------------------------------------

bool BasePanel::init() {
    if (!TouchArea::init()) return false;
    initContent();
    schedule(&BasePanel::updateGame);
    setVisible(false);
    initAttribute(data::CommonAttribute::ATTR_ACTOR_CONTENT);
    setTouchPos(engine::Vec2(getDisplayWidth() * 0.5f, getDisplayHeight() * 0.5f));
    return true;
}

void BasePanel::createContentImage(const std::string& file) {
    engine::RefPtr<engine::Sprite> image = engine::Sprite::create(file);
    if (!image) {
        engine::log("BasePanel: no image from \"%s\" (tag %d)", file.c_str(), getTag());
        return;
    }
    // A second image replaces the first rather than leaving it drawn underneath.
    if (engine::Sprite* old = getContentImage()) old->removeFromParent();
    setContentImage(image.get());
    addChild(image.get());
    setTouchSize(getContentImageSize());
}

void BasePanel::executeContent(engine::Vec2, const std::string&) {
    executeContent();
}

void BasePanel::updateGame(float dt) {
    // Time adds up in enabled frames and is kept across disabled ones: 0.06 s before a state
    // change and 0.05 s after it together pass the 0.1 s limit.
    if (!isStateRegister()) return;
    panelSpendTime_ += dt;
    if (panelSpendTime_ >= PANEL_TOUCH_ENABLE_TIME && !isPanelTouchEnable_) {
        isPanelTouchEnable_ = true;
        setVisible(true);
    }
}

void BasePanel::touchPanel(engine::Vec2 location, const char* phase) {
    if (!isTouchArea(location) || !isStateRegister() || !isPanelTouchEnable_) return;
    setVisible(false);
    // The job runs while the flag and the timer still describe the shown panel. Clearing them
    // afterwards starts the next wait, so the panel comes back 0.1 s later if the flow state stays
    // enabled.
    executeContent(location, phase);
    isPanelTouchEnable_ = false;
    panelSpendTime_ = 0.0f;
}

void BasePanel::touchBeginInfo(engine::Vec2 location, int) {
    if (!isTouchPanelEnd_) touchPanel(location, "Begin");
}

void BasePanel::touchEndInfo(engine::Vec2 location, int) {
    if (isTouchPanelEnd_) touchPanel(location, "End");
}

// --- BaseSwipe --------------------------------------------------------------------------------------

bool BaseSwipe::init() {
    return TouchArea::init();
}

// The previous point stays unset here, so a tap with no move between begin and end cannot pass
// isOverAcceleration().
void BaseSwipe::touchBeginInfo(engine::Vec2 location, int) {
    if (!isStateRegister() || !isTouchArea(location)) return;
    isSwipe_ = true;
    swipeStartPoint_ = location;
    swipeLastPoint_ = location;
}

void BaseSwipe::touchMoveInfo(engine::Vec2 location, int) {
    if (!isStateRegister() || !isSwipe_) return;
    // Keeps the last two points. With a begin at x = 0, moves to 10 and 25 and an end at 32, the
    // previous point is 10 and the last stretch 22, over the default 20.
    swipePrevPoint_ = swipeLastPoint_;
    swipeLastPoint_ = location;
}

void BaseSwipe::touchEndInfo(engine::Vec2 location, int) {
    const bool swiped = isStateRegister() && isSwipe_ && isOverAcceleration(location);
    const engine::Vec2 start = swipeStartPoint_;
    // Reset first, also when the state has changed meanwhile: a stale swipe must not fire at a later end.
    resetSwipe();
    // The last stretch decides whether it is a swipe, but the direction comes from the whole path.
    if (swiped) executeSwipe(calcDirection(start, location));
}

void BaseSwipe::resetSwipe() {
    swipeLastPoint_ = engine::Vec2(data::CommonConstData::INIT_VALUE, data::CommonConstData::INIT_VALUE);
    swipePrevPoint_ = swipeLastPoint_;
    isSwipe_ = false;
}

bool BaseSwipe::isOverAcceleration(engine::Vec2 location) const {
    return isSet(swipePrevPoint_) && swipePrevPoint_.distance(location) >= swipeSpeed_;
}

// Builds the angle counter-clockwise from the right, 0 to 2 pi, because atan() covers only half
// the circle. For a move of (-10, 2) atan() gives -0.20, adding pi makes 2.94 and the turn by pi /
// 4 leaves 2.16, between pi / 2 and pi: left.
int BaseSwipe::calcDirection(engine::Vec2 from, engine::Vec2 to) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    // Kept apart to avoid dividing by zero; no movement at all also lands here and counts as up.
    if (dx == 0) return dy >= 0 ? data::CommonConstData::COLLISION_UP : data::CommonConstData::COLLISION_DOWN;
    constexpr double pi = std::numbers::pi;
    double theta = std::atan(dy / dx);
    if (dx < 0)
        theta += pi;
    else if (dy < 0)
        theta += 2 * pi;
    // Turned by an eighth so that each sector is centred on its axis.
    theta -= pi / 4;
    if (theta < 0) theta += 2 * pi;
    if (theta < pi / 2) return data::CommonConstData::COLLISION_UP;
    if (theta < pi) return data::CommonConstData::COLLISION_LEFT;
    if (theta < 3 * pi / 2) return data::CommonConstData::COLLISION_DOWN;
    return data::CommonConstData::COLLISION_RIGHT;  // also a hair below zero that rounded up to 2 pi
}

// --- BaseAutoScroll ---------------------------------------------------------------------------------

bool BaseAutoScroll::init() {
    if (!TouchArea::init()) return false;
    initContent();
    schedule(&BaseAutoScroll::updateGame);
    initAttribute(data::CommonAttribute::ATTR_ACTOR_CONTENT);
    scrollStartPosition_ = engine::Vec2(getDisplayWidth() * 0.5f, 0.0f);
    scrollEndPosition_ = engine::Vec2(getDisplayWidth() * 0.5f, getDisplayEndHeight());
    return true;
}

engine::Size BaseAutoScroll::getContentImageSize() const {
    if (scrollImages_.empty()) return {};
    float height = 0.0f;
    for (const auto& image : scrollImages_)
        height += image->getContentSize().height();
    return {scrollImages_.front()->getContentSize().width(), height};
}

void BaseAutoScroll::createContentImage(const std::string& file) {
    engine::RefPtr<engine::Sprite> image = engine::Sprite::create(file);
    if (!image) {
        engine::log("BaseAutoScroll: no image from \"%s\" (tag %d)", file.c_str(), getTag());
        return;
    }
    addChild(image.get());
    if (scrollImages_.empty()) {
        setContentImage(image.get());
    } else {
        // Each image is placed from the one before. Heights of 100, 60 and 40 give gaps of 80 and
        // 50, so with the first at 0 the others sit at -80 and -130 when scrolling up, and
        // scrollSize_ reaches 130.
        engine::Sprite* previous = scrollImages_.back().get();
        const float gap = calcImageSize(previous, image.get());
        image->setPosition(calcImagePos(previous, gap));
        scrollSize_.y += gap;
    }
    scrollImages_.push_back(image);
}

void BaseAutoScroll::setScrollPosition(engine::Vec2 start, engine::Vec2 end) {
    scrollStartPosition_ = start;
    scrollEndPosition_ = end;
    setTouchPos(start);
}

void BaseAutoScroll::setScrollUp(bool up) {
    // The gaps are the same both ways, so scrollSize_ stays valid; the start and end positions are
    // not swapped.
    isScrollUp_ = up;
    reverseImagePos();
}

float BaseAutoScroll::calcImageSize(engine::Sprite* previous, engine::Sprite* next) {
    return previous->getContentSize().height() * 0.5f + next->getContentSize().height() * 0.5f;
}

engine::Vec2 BaseAutoScroll::calcImagePos(engine::Sprite* previous, float gap) const {
    const engine::Vec2 p = previous->getPosition();
    return {p.x, isScrollUp_ ? p.y - gap : p.y + gap};
}

void BaseAutoScroll::reverseImagePos() {
    // Must run front to back, since each image reads the new position of the one before; the first
    // stays as the anchor.
    for (size_t i = 1; i < scrollImages_.size(); ++i) {
        engine::Sprite* previous = scrollImages_[i - 1].get();
        engine::Sprite* image = scrollImages_[i].get();
        image->setPosition(calcImagePos(previous, calcImageSize(previous, image)));
    }
}

void BaseAutoScroll::updateGame(float dt) {
    // The delay runs in any flow state, and even a delay of 0 spends the first frame here, because
    // 0 <= 0.
    if (scrollSpendTime_ <= startDelayTime_) {
        scrollSpendTime_ += dt;
        return;
    }
    if (!isStateRegister() || isMoveEnd_) return;
    const engine::Vec2 p = getPosition();
    const float y = isScrollUp_ ? p.y + scrollSpeed_ : p.y - scrollSpeed_;
    // The touch rectangle travels with the images.
    setTouchPos(engine::Vec2(p.x, y));
    // The last image trails the first by scrollSize_: with an end of 800 and a size of 130, an
    // upward scroll ends once y is above 930.
    const bool passed = isScrollUp_ ? y > scrollEndPosition_.y + scrollSize_.height()
                                    : y < scrollEndPosition_.y - scrollSize_.height();
    if (passed) {
        // Set before the call, so executeScroll() already sees isMoveEnd() true; later frames then
        // return early and the end is reported once.
        isMoveEnd_ = true;
        executeScroll("moveEnd");
    }
}

void BaseAutoScroll::touchScroll(engine::Vec2 location, const char* phase) {
    if (isMoveEnd_ && isStateRegister() && isTouchArea(location)) executeScroll(phase);
}

void BaseAutoScroll::touchBeginInfo(engine::Vec2 location, int) {
    touchScroll(location, "Begin");
}

void BaseAutoScroll::touchEndInfo(engine::Vec2 location, int) {
    touchScroll(location, "End");
}
