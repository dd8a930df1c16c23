/*
 * Passes the engine's touch events to registered actors. The four engine callbacks meet in
 * touchActor(), which first drops dead actors and then calls the handler for the phase on each
 * remaining one. The dispatcher holds counted references, so an actor taken out of the tree stays
 * valid until a later purge removes it.
 */
#include "actor/touch_actor.h"

#include <algorithm>

#include "data/state.h"
#include "engine/touch.h"

bool TouchActor::init() {
    if (!Actor::init()) return false;
    initAttribute(data::CommonAttribute::ATTR_ACTOR_TOUCH);
    return true;
}

void TouchActor::addTouchID(int id) {
    // Keeps each finger id at most once, so repeated begins do not pile up.
    if (!isTouchIDRegister(id)) touchIds_.push_back(id);
}

void TouchActor::removeTouchID(int id) {
    std::erase(touchIds_, id);
}

bool TouchActor::isTouchIDRegister(int id) const {
    return std::find(touchIds_.begin(), touchIds_.end(), id) != touchIds_.end();
}

void TouchActor::touchCancelInfo(engine::Vec2, int touchId) {
    const float off = data::CommonConstData::INIT_VALUE;
    touchEndInfo(engine::Vec2(off, off), touchId);
}

void TouchActor::removeFromParentAndTouch() {
    // Marked dead first, since removeFromParent() may drop the last reference to this object.
    destory();
    removeFromParent();
}

namespace lib {

bool BaseCheckTouch::init() {
    if (!Actor::init()) return false;
    initTag(data::CommonTag::COMMON_CLASS_CHECK_TOUCH);
    actors_.clear();
    setTouchEnabled(true);
    return true;
}

void BaseCheckTouch::addTouch(TouchActor* actor) {
    if (actor) actors_.emplace_back(actor);
}

void BaseCheckTouch::touchDestory() {
    // Walking backwards is what makes erasing in the loop work: removing index 3 shifts only later
    // entries, which were already checked, and index 2 comes next.
    for (size_t i = actors_.size(); i-- > 0;)
        if (!actors_[i]->isExist()) actors_.erase(actors_.begin() + static_cast<long>(i));
}

void BaseCheckTouch::touchActor(const std::vector<engine::Touch*>& touches, int phase) {
    touchDestory();
    // A handler may register more actors; they take touches from the next event on.
    std::vector<engine::RefPtr<TouchActor>> listed = actors_;
    // An actor destroyed by a handler during this loop is kept alive by the copied list and still
    // receives the remaining touches.
    for (engine::Touch* t : touches) {
        const engine::Vec2 at = t->getLocation();
        const int id = t->getId();
        for (auto& a : listed) {
            switch (phase) {
                case TOUCH_BEGIN:
                    a->touchBeginInfo(at, id);
                    break;
                case TOUCH_MOVE:
                    a->touchMoveInfo(at, id);
                    break;
                case TOUCH_END:
                    a->touchEndInfo(at, id);
                    break;
                case TOUCH_CANCEL:
                    a->touchCancelInfo(at, id);
                    break;
                default:
                    break;
            }
        }
    }
}

void BaseCheckTouch::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    touchActor(touches, TOUCH_BEGIN);
}
void BaseCheckTouch::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    touchActor(touches, TOUCH_MOVE);
}
void BaseCheckTouch::onTouchesEnded(const std::vector<engine::Touch*>& touches) {
    touchActor(touches, TOUCH_END);
}
void BaseCheckTouch::onTouchesCancelled(const std::vector<engine::Touch*>& touches) {
    touchActor(touches, TOUCH_CANCEL);
}

}  // namespace lib
