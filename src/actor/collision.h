// Collision checking between registered participants along their motion of the frame.
#pragma once

#include <vector>

#include "actor/actor.h"

class CollisionFunction {
  public:
    virtual ~CollisionFunction() = default;
    void initCollision();

    int getCollisionKind() const { return collisionKind_; }
    void setCollisionKind(int kind) { collisionKind_ = kind; }
    const engine::Size& getCollisionSize() const { return collisionSize_; }
    void setCollisionSize(const engine::Size& s) { collisionSize_ = s; }
    // Units per frame.
    const engine::Vec2& getCollisionSpeed() const { return speed_; }
    void setCollisionSpeed(const engine::Vec2& v) { speed_ = v; }

    // The actor that takes part (its position and liveness count).
    virtual Actor* getCollisionActor() = 0;
    virtual engine::Vec2 getCollisionPosition() { return getCollisionActor()->getPosition(); }
    // Told of a hit, with the other participant.
    virtual void hitCollision(CollisionFunction* other) = 0;

  private:
    int collisionKind_ = 0;
    engine::Size collisionSize_;
    engine::Vec2 speed_;
};

namespace data {
struct CollisionDirection {
    static constexpr int COLLISION_UP = 1;
    static constexpr int COLLISION_DOWN = 2;
    static constexpr int COLLISION_LEFT = 4;
    static constexpr int COLLISION_RIGHT = 8;
};
}  // namespace data

namespace lib::check {

class CalcSpeed : public engine::Layer {
  public:
    static engine::RefPtr<CalcSpeed> create() { return engine::createWithInit<CalcSpeed>(); }
    // ceil(|speed|), at least 1.
    int calcSpeedCount(CollisionFunction* c) const;
    int calcBiggerCount(CollisionFunction* a, CollisionFunction* b) const;
    engine::Vec2 calcSpeedOnce(CollisionFunction* c, int n) const;
};

}  // namespace lib::check

namespace lib {

class BaseCheckCollision : public Actor {
  public:
    static engine::RefPtr<BaseCheckCollision> create() {
        return engine::createWithInit<BaseCheckCollision>();
    }
    bool init() override;
    std::string getDescription() const override { return "lib::BaseCheckCollision"; }

    void addCollision(CollisionFunction* participant);
    bool isHit(CollisionFunction* a, CollisionFunction* b) const;
    void updateGame(float dt);
    size_t getCollisionCount() const { return participants_.size(); }

  private:
    struct Entry {
        engine::RefPtr<Actor> keep;  // keeps the participant alive while listed
        CollisionFunction* participant;
    };
    std::vector<Entry> participants_;
    check::CalcSpeed* calc_ = nullptr;
};

}  // namespace lib

namespace lib::tool {

class CollisionPlace : public engine::Layer {
  public:
    static engine::RefPtr<CollisionPlace> create() { return engine::createWithInit<CollisionPlace>(); }
    bool init() override;
    // Where the mover must stand to touch the obstacle without overlapping; a component that need not
    // change is -999.
    engine::Vec2 whereCollisionPlace(CollisionFunction* mover, CollisionFunction* obstacle) const;

  private:
    check::CalcSpeed* calc_ = nullptr;
};

}  // namespace lib::tool
