#include "actor/collision.h"
#include "framework_fixture.h"

namespace framework_testing {
namespace {

// A box that moves by its speed every frame and counts hits.
class Box : public Actor, public CollisionFunction {
  public:
    static engine::RefPtr<Box> create(engine::Vec2 at, engine::Size size, engine::Vec2 speed) {
        auto b = engine::createWithInit<Box>();
        b->initCollision();
        b->setPosition(at);
        b->setCollisionSize(size);
        b->setCollisionSpeed(speed);
        return b;
    }
    Actor* getCollisionActor() override { return this; }
    void hitCollision(CollisionFunction* other) override { hits.push_back(other); }
    std::vector<CollisionFunction*> hits;
};

using CollisionTest = FrameworkFixture;

TEST_F(CollisionTest, CollisionsAlongTheFramesMotion) {
    auto* checker =
        dynamic_cast<lib::BaseCheckCollision*>(node({data::CommonTag::COMMON_CLASS_CHECK_COLLISIION}));
    ASSERT_NE(checker, nullptr);
    struct Case {
        const char* what;
        engine::Vec2 aAt, aSpeed, bAt;
        engine::Size aSize, bSize;
        bool hit;
    } cases[] = {
        // A fast box whose path crosses a thin wall within the frame, though neither end overlaps it.
        {"crossing", {0, 0}, {100, 0}, {50, 0}, {10, 10}, {2, 40}, true},
        {"stops short", {0, 0}, {30, 0}, {50, 0}, {10, 10}, {2, 40}, false},
        // Resting boxes are tested once with a zero step: touching edges count.
        {"resting touching", {0, 0}, {0, 0}, {10, 0}, {10, 10}, {10, 10}, true},
        {"resting apart", {0, 0}, {0, 0}, {10.5f, 0}, {10, 10}, {10, 10}, false},
    };
    for (const Case& c : cases) {
        auto a = Box::create(c.aAt, c.aSize, c.aSpeed);
        auto b = Box::create(c.bAt, c.bSize, {0, 0});
        EXPECT_EQ(checker->isHit(a.get(), b.get()), c.hit) << c.what;
    }

    // Registered participants are told of each other; a dead one is neither tested nor told.
    auto a = Box::create({0, 0}, {10, 10}, {0, 0});
    auto b = Box::create({5, 0}, {10, 10}, {0, 0});
    auto c = Box::create({8, 0}, {10, 10}, {0, 0});
    for (Box* x : {a.get(), b.get(), c.get()}) {
        layer()->addChild(x);
        checker->addCollision(x);
    }
    step();
    EXPECT_EQ(a->hits.size(), 2u);
    EXPECT_EQ(b->hits.size(), 2u);
    c->destory();
    step();
    EXPECT_EQ(a->hits.size(), 3u);
    EXPECT_EQ(c->hits.size(), 2u);
    step();
    EXPECT_EQ(c->hits.size(), 2u);
}

TEST(CollisionPlaceTest, PlacesTheMoverAgainstTheSideItIsOn) {
    engine::Director::resetInstance();
    auto place = lib::tool::CollisionPlace::create();
    auto obstacle = Box::create({100, 100}, {40, 40}, {0, 0});
    struct Case {
        engine::Vec2 at, speed;
        engine::Vec2 expected;
    } cases[] = {
        {{50, 100}, {0, 0}, {80 - 5, -999}},    // left of it, without stepping back
        {{150, 100}, {0, 0}, {120 + 5, -999}},  // right of it
        {{100, 150}, {0, 0}, {-999, 120 + 5}},  // above
        {{100, 50}, {0, 0}, {-999, 80 - 5}},    // below
        // Moved into it from the left this frame: stepped back out to the left.
        {{90, 100}, {20, 0}, {75, -999}},
    };
    for (const Case& c : cases) {
        auto mover = Box::create(c.at, {10, 10}, c.speed);
        engine::Vec2 r = place->whereCollisionPlace(mover.get(), obstacle.get());
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.at.x << "," << c.at.y;
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.at.x << "," << c.at.y;
    }
}

}  // namespace
}  // namespace framework_testing
