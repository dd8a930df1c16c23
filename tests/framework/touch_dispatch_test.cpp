/*
 * Checks which actors receive touches from the dispatcher, and in what order. Recording actors
 * join both the running screen and the dispatcher, the tests send touches and step a frame, and
 * the records are compared by phase, id and position. The last test drives an actor's own touch
 * ids without a screen.
 */
#include "actor/touch_actor.h"
#include "framework_fixture.h"

namespace framework_testing {
namespace {

// Records every touch it is given.
class RecordingTouchActor : public TouchActor {
  public:
    static engine::RefPtr<RecordingTouchActor> create() {
        return engine::createWithInit<RecordingTouchActor>();
    }
    // The phases 0, 1 and 2 recorded below are compared with TOUCH_BEGIN, TOUCH_MOVE and
    // TOUCH_END, so they must stay equal to those constants.
    struct Seen {
        int phase;
        int id;
        engine::Vec2 at;
    };
    std::vector<Seen> seen;
    void touchBeginInfo(engine::Vec2 at, int id) override { seen.push_back({0, id, at}); }
    void touchMoveInfo(engine::Vec2 at, int id) override { seen.push_back({1, id, at}); }
    void touchEndInfo(engine::Vec2 at, int id) override { seen.push_back({2, id, at}); }
};

class TouchDispatchTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // The cast gives null for a missing node or one of another type, and the assertion then
        // keeps the test body from running.
        dispatcher = dynamic_cast<lib::BaseCheckTouch*>(node({data::CommonTag::COMMON_CLASS_CHECK_TOUCH}));
        ASSERT_NE(dispatcher, nullptr);
    }
    // The returned reference keeps the actor alive after it leaves the tree, so its records can
    // still be read.
    engine::RefPtr<RecordingTouchActor> addActor() {
        auto a = RecordingTouchActor::create();
        layer()->addChild(a.get());
        dispatcher->addTouch(a.get());
        return a;
    }
    lib::BaseCheckTouch* dispatcher = nullptr;
};

TEST_F(TouchDispatchTest, EveryTouchOfAnEventReachesEveryActorOnceWithItsId) {
    auto a = addActor();
    auto b = addActor();
    touch(engine::TouchPhase::Began, 100, 200, 0);
    touch(engine::TouchPhase::Began, 500, 900, 1);
    step();
    for (auto* actor : {a.get(), b.get()}) {
        ASSERT_EQ(actor->seen.size(), 2u);
        EXPECT_EQ(actor->seen[0].id, 0);
        EXPECT_EQ(actor->seen[0].at, engine::Vec2(100, 200));
        EXPECT_EQ(actor->seen[1].id, 1);
        EXPECT_EQ(actor->seen[1].phase, lib::BaseCheckTouch::TOUCH_BEGIN);
    }
    touch(engine::TouchPhase::Moved, 110, 210, 0);
    touch(engine::TouchPhase::Ended, 110, 210, 0);
    step();
    EXPECT_EQ(a->seen.size(), 4u);
    EXPECT_EQ(a->seen[2].phase, lib::BaseCheckTouch::TOUCH_MOVE);
    EXPECT_EQ(a->seen[3].phase, lib::BaseCheckTouch::TOUCH_END);
}

TEST_F(TouchDispatchTest, ADeadActorGetsNoTouchFromTheNextEventOn) {
    auto a = addActor();
    auto b = addActor();
    a->destory();  // still in the tree and drawn
    tap(10, 10);
    step();
    EXPECT_TRUE(a->seen.empty());
    EXPECT_EQ(b->seen.size(), 2u);
    EXPECT_EQ(a->getParent(), layer());
    // Counted after a has died and a tap has passed, so the drop of one below measures b's removal
    // alone.
    const size_t before = dispatcher->getTouchActorCount();
    b->removeFromParentAndTouch();
    tap(10, 10);
    step();
    EXPECT_EQ(b->seen.size(), 2u);
    EXPECT_EQ(dispatcher->getTouchActorCount(), before - 1);
}

TEST(TouchIdsTest, AddTwiceKeepsOneRemoveUnknownChangesNothing) {
    auto a = RecordingTouchActor::create();
    a->addTouchID(3);
    a->addTouchID(3);
    a->removeTouchID(7);
    EXPECT_TRUE(a->isTouchIDRegister(3));
    // One removal is enough although 3 was added twice.
    a->removeTouchID(3);
    EXPECT_FALSE(a->isTouchIDRegister(3));
}

}  // namespace
}  // namespace framework_testing
