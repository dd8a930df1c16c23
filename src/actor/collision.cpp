/*
 * Tests registered participants pair by pair every frame, and works out where a mover comes to
 * rest against an obstacle. Both jobs cut the frame's motion into small equal steps: the checker
 * walks forward to find an overlap, the placer walks backward to undo one. The step count and step
 * length come from a CalcSpeed child that init creates, so init must succeed before either is
 * used.
 */
#include "actor/collision.h"

#include <algorithm>
#include <cmath>

#include "data/state.h"

namespace {

engine::Rect centred(engine::Vec2 c, engine::Size s) {
    return engine::Rect(c.x - s.x / 2, c.y - s.y / 2, s.x, s.y);
}

}  // namespace

void CollisionFunction::initCollision() {
    collisionKind_ = data::CommonAttribute::ATTR_COLLISION_DEFAULT;
    collisionSize_ = engine::Size();
    speed_ = engine::Vec2();
}

namespace lib::check {

int CalcSpeed::calcSpeedCount(CollisionFunction* c) const {
    const engine::Vec2& v = c->getCollisionSpeed();
    int n = static_cast<int>(std::ceil(std::sqrt(v.x * v.x + v.y * v.y)));
    // Speed (3, 4) has length 5 and gives 5 steps of (0.6, 0.8). A resting participant gives 1,
    // which keeps calcSpeedOnce from dividing by zero.
    return n == 0 ? 1 : n;
}

int CalcSpeed::calcBiggerCount(CollisionFunction* a, CollisionFunction* b) const {
    return std::max(calcSpeedCount(a), calcSpeedCount(b));
}

engine::Vec2 CalcSpeed::calcSpeedOnce(CollisionFunction* c, int n) const {
    return c->getCollisionSpeed() / static_cast<float>(n);
}

}  // namespace lib::check

namespace lib {

bool BaseCheckCollision::init() {
    if (!Actor::init()) return false;
    initTag(data::CommonTag::COMMON_CLASS_CHECK_COLLISIION);
    participants_.clear();
    engine::RefPtr<check::CalcSpeed> calc = check::CalcSpeed::create();
    calc_ = calc.get();
    addChild(calc.get());
    schedule(&BaseCheckCollision::updateGame);
    return true;
}

void BaseCheckCollision::addCollision(CollisionFunction* participant) {
    if (participant && participant->getCollisionActor())
        participants_.push_back({engine::RefPtr<Actor>(participant->getCollisionActor()), participant});
}

bool BaseCheckCollision::isHit(CollisionFunction* a, CollisionFunction* b) const {
    if (!a->getCollisionActor()->isExist() || !b->getCollisionActor()->isExist()) return false;
    const int n = calc_->calcBiggerCount(a, b);
    // Both use the larger count, so step i is the same moment for each: speeds (4, 0) and (0, -2)
    // become 4 steps of (1, 0) and (0, -0.5).
    const engine::Vec2 stepA = calc_->calcSpeedOnce(a, n), stepB = calc_->calcSpeedOnce(b, n);
    engine::Rect ra = centred(a->getCollisionPosition(), a->getCollisionSize());
    engine::Rect rb = centred(b->getCollisionPosition(), b->getCollisionSize());
    // Each step moves before it tests, so the last test is at position plus full speed, and an
    // overlap at the starting position is not tested on its own.
    for (int i = 1; i <= n; ++i) {
        ra.origin += stepA;
        rb.origin += stepB;
        if (ra.intersectsRect(rb)) return true;
    }
    return false;
}

void BaseCheckCollision::updateGame(float) {
    if (participants_.empty()) return;
    const std::vector<Entry> list = participants_;  // a notification may register more
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t j = i + 1; j < list.size(); ++j) {
            if (isHit(list[i].participant, list[j].participant)) {
                // isHit checks liveness for each pair, so a participant destroyed by a
                // notification takes no part in the pairs that follow.
                list[i].participant->hitCollision(list[j].participant);
                list[j].participant->hitCollision(list[i].participant);
            }
        }
    }
    // Runs backward, so an erase shifts only entries already visited.
    for (size_t i = participants_.size(); i-- > 0;)
        if (!participants_[i].keep->isExist())
            participants_.erase(participants_.begin() + static_cast<long>(i));
}

}  // namespace lib

namespace lib::tool {

bool CollisionPlace::init() {
    if (!engine::Layer::init()) return false;
    engine::RefPtr<check::CalcSpeed> calc = check::CalcSpeed::create();
    calc_ = calc.get();
    addChild(calc.get());
    return true;
}

engine::Vec2 CollisionPlace::whereCollisionPlace(CollisionFunction* mover,
                                                 CollisionFunction* obstacle) const {
    const int n = calc_->calcBiggerCount(mover, obstacle);
    const engine::Vec2 m = calc_->calcSpeedOnce(mover, n), o = calc_->calcSpeedOnce(obstacle, n);
    engine::Vec2 result(data::CommonConstData::INIT_VALUE, data::CommonConstData::INIT_VALUE);
    engine::Vec2 p = mover->getCollisionPosition();
    engine::Rect r = centred(obstacle->getCollisionPosition(), obstacle->getCollisionSize());
    // Backs out until the mover's centre leaves the obstacle. With a 10 by 10 obstacle at rest on
    // (0, 0) and a 4 by 4 mover at (-4.5, 0) with speed (4, 0), one step reaches x = -5.5, and the
    // result is x = -5 - 2 = -7, y = -999.
    if (n > 0 && r.containsPoint(p)) {
        for (int i = 0; i < n && r.containsPoint(p); ++i) {
            p -= m;
            r.origin -= o;
        }
    }
    const engine::Size& ms = mover->getCollisionSize();
    // At most one component is set, and left and right win over top and bottom at a corner. A
    // centre still strictly inside leaves both at -999.
    if (p.x <= r.getMinX())
        result.x = r.getMinX() - ms.x / 2;
    else if (p.x >= r.getMaxX())
        result.x = r.getMaxX() + ms.x / 2;
    else if (p.y >= r.getMaxY())
        result.y = r.getMaxY() + ms.y / 2;
    else if (p.y <= r.getMinY())
        result.y = r.getMinY() - ms.y / 2;
    return result;
}

}  // namespace lib::tool
