/*
 * Runs actor creators and content factories inside the fixture's bare screen, stepping frame by
 * frame and comparing counters with exact frame counts. TestCreator makes a touch actor for a
 * single tag, which must then show up in the touch dispatcher. TestFactory counts how often it is
 * asked to prepare content or do its repeated work, and the states registered on it decide when
 * that happens. The last test puts such a factory in a scene of its own, where unfinished content
 * holds back the change of state.
 */
#include "actor/creator.h"
#include "actor/touch_actor.h"
#include "data/data_key.h"
#include "framework_fixture.h"

namespace framework_testing {
namespace {

class Tapper : public TouchActor {
  public:
    static engine::RefPtr<Tapper> create() { return engine::createWithInit<Tapper>(); }
    int begins = 0;
    void touchBeginInfo(engine::Vec2, int) override { ++begins; }
    void touchMoveInfo(engine::Vec2, int) override {}
    void touchEndInfo(engine::Vec2, int) override {}
};

class TestCreator : public BaseCreator {
  public:
    static engine::RefPtr<TestCreator> create() { return engine::createWithInit<TestCreator>(); }
    engine::RefPtr<Actor> createActor(int tag) override {
        // Any other tag leaves before a Tapper exists, so a refused request such as 901 cannot
        // change the dispatcher's count.
        if (tag != 900) return nullptr;
        engine::RefPtr<Tapper> t = Tapper::create();
        t->initTag(900);
        // The tag is already set when initActor() gets the actor. The local reference keeps the
        // actor alive until the caller adds it to a layer.
        initActor(t.get());
        return t;
    }
};

// Makes `total` plain actors, one a frame, and counts repeated makes.
class TestFactory : public BaseFactory {
  public:
    static engine::RefPtr<TestFactory> create(int total) {
        auto f = engine::createWithInit<TestFactory>();
        f->total = total;
        return f;
    }
    bool prepareContentFactory(int count) override {
        ++prepareCalls;
        // With total 3, the calls given 0, 1 and 2 make one actor each and return false; the call
        // given 3 makes none and returns true. Finishing therefore takes one call more than there
        // are actors, and a total of 0 is done on the first call.
        if (count >= total) return true;
        made.push_back(engine::createWithInit<Actor>());
        addInitCount();
        return false;
    }
    void alwaysContentFactory() override { ++always; }
    int total = 0, prepareCalls = 0, always = 0;
    // The actors get no parent here, so these references are what keeps them alive.
    std::vector<engine::RefPtr<Actor>> made;
};

class CreatorTest : public FrameworkFixture {
  protected:
    TestFactory* addFactory(int total) {
        auto f = TestFactory::create(total);
        // The layer holds the factory after the local reference goes, so the bare pointer returned
        // is good only while the factory stays a child there.
        layer()->addChild(f.get());
        return f.get();
    }
};

TEST_F(CreatorTest, CreatorRegistersByAttributeAndRefusesOtherTags) {
    auto creator = TestCreator::create();
    layer()->addChild(creator.get());
    auto* dispatcher = dynamic_cast<lib::BaseCheckTouch*>(node({data::CommonTag::COMMON_CLASS_CHECK_TOUCH}));
    // The test compares with this starting count, so it does not depend on what the bare screen
    // has registered already.
    const size_t before = dispatcher->getTouchActorCount();
    EXPECT_EQ(creator->createActor(901), nullptr);
    EXPECT_EQ(dispatcher->getTouchActorCount(), before);
    engine::RefPtr<Actor> made = creator->createActor(900);
    ASSERT_NE(made, nullptr);
    layer()->addChild(made.get(), data::State::VIEW_FRONT, made->getTag());
    EXPECT_EQ(dispatcher->getTouchActorCount(), before + 1);
    tap(1, 1);
    step();
    EXPECT_EQ(static_cast<Tapper*>(made.get())->begins, 1);
}

TEST_F(CreatorTest, FactoryLoadRules) {
    // No prepare states: confirmed in its first update, never asked to make anything.
    TestFactory* none = addFactory(3);
    // A prepare state that is not current: confirmed at once, nothing made.
    TestFactory* elsewhere = addFactory(3);
    elsewhere->addPrepareFactoryData(data::State::FLOW_GOAL_LOAD);
    // The current state: one content a frame, done on the call after the last.
    TestFactory* here = addFactory(3);
    here->addPrepareFactoryData(data::State::FLOW_TITLE_START);
    step();
    EXPECT_TRUE(none->isConfirmEnd(data::CommonConstData::CONFIRM_LOAD));
    EXPECT_EQ(none->prepareCalls, 0);
    EXPECT_TRUE(elsewhere->isConfirmEnd(data::CommonConstData::CONFIRM_LOAD));
    EXPECT_EQ(elsewhere->prepareCalls, 0);
    EXPECT_FALSE(here->isConfirmEnd(data::CommonConstData::CONFIRM_LOAD));
    // The first step made one actor and these two make the second and third. All three exist now,
    // but the load ends only on the next frame, when the call is given 3.
    step(2);
    EXPECT_EQ(here->made.size(), 3u);
    EXPECT_FALSE(here->isLoadEnd());
    step();
    EXPECT_TRUE(here->isLoadEnd());
    EXPECT_TRUE(here->isConfirmEnd(data::CommonConstData::CONFIRM_LOAD));
    EXPECT_FALSE(here->isScheduled(&BaseFactory::updateGame));  // no always states: it stops
    EXPECT_EQ(logCount("作成時間:"), 4);
}

TEST_F(CreatorTest, AlwaysConditionsByTimeAndByKey) {
    TestFactory* everyFrame = addFactory(0);
    // An interval of zero means a call on every frame: five steps, five calls.
    everyFrame->addAlwaysFactoryData(data::State::FLOW_TITLE_START, 0.0f);
    TestFactory* byKey = addFactory(0);
    byKey->addAlwaysFactoryData(data::State::FLOW_TITLE_START, std::string("DKTypeBoolTestTrigger"));
    step(5);
    EXPECT_EQ(everyFrame->always, 5);
    EXPECT_EQ(byKey->always, 0);
    lib::WriteSaveData w;
    w.writeBoolData("DKTypeBoolTestTrigger", true);
    step(3);
    EXPECT_EQ(byKey->always, 1);  // once per time the key is set, and the key is reset
    EXPECT_FALSE(store()->getBoolForKey("DKTypeBoolTestTrigger"));
    everyFrame->removeAlwaysFactory(data::State::FLOW_TITLE_START);
    step(2);
    // Five calls from the first steps and three from the next; the two steps after the removal add
    // none.
    EXPECT_EQ(everyFrame->always, 8);
}

// A scene whose factory makes five contents over its load state.
class FactoryScene : public BaseScene {
  public:
    TestFactory* factory = nullptr;
    bool init() override {
        BaseScene::init();
        addInitPrepareState(90);
        addInitLoadState(91);
        addInitFinishState(92);
        return true;
    }
    void createClasses() override {
        auto f = TestFactory::create(5);
        // The factory is tied to the load state, so it makes nothing while the scene is still in
        // state 90.
        f->addPrepareFactoryData(91);
        factory = f.get();
        addChild(f.get(), data::State::VIEW_MOST_BACK, 999);
    }
};

TEST_F(CreatorTest, TheSceneWaitsInItsLoadStateUntilTheFactoryIsDone) {
    // The scene's prepare state has to be current before the scene is built, or its own sequence
    // 90, 91, 92 would not start from the beginning.
    lib::SingletonGameState::getInstance()->changeState(90);
    auto layerNode = engine::createWithInit<FactoryScene>();
    director()->replaceScene(BaseScene::createScene(layerNode.get()).get());
    step();  // carried out at the end of this frame
    step();  // built: load state
    EXPECT_EQ(state(), 91);
    for (int i = 0; i < 5; ++i) {
        step();
        EXPECT_EQ(state(), 91) << "frame " << i;
    }
    EXPECT_GT(logCount("まだロードできない 999"), 0);
    // The five frames above cover the five actors. What remains is the call that is given 5 and
    // returns true, and then the move to 92.
    step(2);
    EXPECT_EQ(state(), 92);
    EXPECT_EQ(layerNode->factory->made.size(), 5u);
}

}  // namespace
}  // namespace framework_testing
