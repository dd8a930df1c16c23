/*
 * Checks ready-made actions and the sprite animation registry against a director that is rebuilt
 * for each test. The action tests run an action on one shared node, pass a zero-length frame so
 * that it starts, then jump to chosen times and compare scale, position, opacity or visibility
 * with worked values. The clock in the fixture counts from the start of the action under test, so
 * a test that starts another action after advancing must set it back to 0.
 */
#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/random.h"
#include "widget/action_presets.h"

namespace {

using namespace engine;

class ActionPresetsTest : public ::testing::Test {
  protected:
    // The director is reset before the scene is made, because the scene has to run in the new
    // instance.
    void SetUp() override {
        Director::resetInstance();
        setLogToStderr(false);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene.get());
        node = Node::create();
        scene->addChild(node.get());
    }
    void TearDown() override {
        Director::resetInstance();
        // The animation cache has its own instance apart from the director, so it is emptied here;
        // a name registered by one test would otherwise make a later registration of it do
        // nothing.
        AnimationCache::getInstance()->removeAll();
        setLogToStderr(true);
    }
    // Takes an absolute time, not a step: going from 0.5 to 0.7 runs one frame of 0.2 s. A time
    // before the current one would give a negative frame.
    void advanceTo(float t) {
        Director::getInstance()->mainLoop(t - now);
        now = t;
    }
    RefPtr<Scene> scene;
    RefPtr<Node> node;
    float now = 0;
};

TEST_F(ActionPresetsTest, LabelBounceRestsGrowsSwingsAndSettles) {
    node->runAction(data::ActionBound::createAction());
    Director::getInstance()->mainLoop(0);  // the frame it starts in does not advance it
    struct Sample {
        float t, scale;
    } samples[] = {{0.25f, 1.0f}, {0.5f, 1.0f},  {0.7f, 1.5f}, {0.8f, 0.7f},  {0.9f, 1.1f},
                   {1.0f, 0.9f},  {1.05f, 1.0f}, {1.5f, 1.0f}, {1.55f, 1.0f}, {2.25f, 1.5f}};
    // One bounce lasts 1.55 s, so the last sample, 2.25 s, is 0.7 s into the second bounce and
    // must show the same 1.5 as the sample at 0.7 s.
    for (const Sample& s : samples) {
        advanceTo(s.t);
        EXPECT_NEAR(node->getScale(), s.scale, 1e-3) << "t=" << s.t;
    }
}

// A notice that starts its next bounce from the end of each round, as the game's notices do.
class Notice : public Node {
  public:
    void start() { bounce.run(target, this, &Notice::ended); }
    void ended() {
        ++ends;
        // Starts the next round from inside the callback of the last, so the round object has to
        // accept a new run while it is reporting its end.
        start();
    }
    Node* target = nullptr;
    int ends = 0;
    data::BoundRounds bounce;
};

TEST_F(ActionPresetsTest, BounceRoundsFollowEachOtherOneAtATimeAndStopWhenTheirOwnerGoes) {
    // A round is 1,000 bounces of 1.55 s; each next round starts in the frame the last one ends.
    RefPtr<Notice> notice = createWithInit<Notice>();
    notice->target = node.get();
    notice->start();
    Director* d = Director::getInstance();
    d->mainLoop(0);
    // A round is 1,550 s, so in 10 s frames the ends fall near steps 155, 310 and 465. Checking at
    // step 156 and stopping at 470 leaves a few frames for rounding.
    for (int step = 1; step <= 470; ++step) {
        d->mainLoop(10.0f);
        ASSERT_EQ(node->getNumberOfRunningActions(), 1) << "t=" << step * 10;
        if (step == 156) {
            EXPECT_EQ(notice->ends, 1);
        }
    }
    EXPECT_EQ(notice->ends, 3);  // the third round reused the first one's action

    // The notice goes mid-round: its round stops with it and nothing calls it afterwards.
    notice.reset();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    // Longer than a whole round of 1,550 s, so a round that had survived its owner would have come
    // to its end here.
    d->mainLoop(2000.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionPresetsTest, ShakeGoesHalfTheAmplitudeEachWayAlongItsAngleAndCallsBack) {
    struct Case {
        float angle;
        Vec2 first;  // after the first quarter
    } cases[] = {{0, {10, 0}}, {90, {0, 10}}};
    // An amplitude of 20 means 10 to each side: at angle 0, x goes 100, 110, 90, 100 at 0, 0.25,
    // 0.75 and 1 s, while y stays at 100. At 90 degrees the axes swap.
    for (const Case& c : cases) {
        node->setPosition(Vec2(100, 100));
        // The previous case left the clock at 1.0, which would turn the first advance into a
        // negative frame.
        now = 0;
        int called = 0;
        RefPtr<Node> target = Node::create();
        node->runAction(lib::tool::ActionShake::createAction(
            1.0f, 20.0f, [&] { ++called; }, target.get(), c.angle));
        Director::getInstance()->mainLoop(0);
        advanceTo(0.25f);
        EXPECT_NEAR(node->getPositionX(), 100 + c.first.x, 1e-3);
        EXPECT_NEAR(node->getPositionY(), 100 + c.first.y, 1e-3);
        advanceTo(0.75f);
        EXPECT_NEAR(node->getPositionX(), 100 - c.first.x, 1e-3);
        EXPECT_NEAR(node->getPositionY(), 100 - c.first.y, 1e-3);
        advanceTo(1.0f);
        EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
        EXPECT_NEAR(node->getPositionY(), 100, 1e-3);
        EXPECT_EQ(called, 1);
    }
}

TEST_F(ActionPresetsTest, FallBurstBlinkAndCameraShapes) {
    EXPECT_EQ(lib::tool::ActionFall::createSnowAction(Vec2(), 1.0f), nullptr);

    node->setPosition(Vec2(0, 1000));
    node->runAction(lib::tool::ActionFall::createRainAction(Vec2(0, -100), 1.0f));
    Director::getInstance()->mainLoop(0);
    advanceTo(0.5f);
    // The fall covers 1,100 units from 1000 to -100. Half the time eased with rate 2 is 0.5
    // squared, a quarter of the way: 275 units, so y is 725.
    EXPECT_NEAR(node->getPositionY(), 1000 - 1100 * 0.25f, 1e-2);  // eased in with rate 2
    advanceTo(1.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), -100);

    // The burst draws two values: distance between B and A, angle between the bounds.
    engine::random::seed(7);
    double u1 = engine::random::nextUnit(), u2 = engine::random::nextUnit();
    // The same seed again makes the action draw the two values just read, in the same order:
    // distance first, then angle.
    engine::random::seed(7);
    node->setPosition(Vec2());
    node->setOpacity(255);
    node->runAction(lib::tool::ActionBomb::createAction(1.0f, 100, 50, 0, 90));
    Director::getInstance()->mainLoop(0);
    now = 0;
    advanceTo(1.1f);
    // The first value picks a distance from 50 to 100, the second an angle from 0 to 90 degrees,
    // turned into radians for the cosine and sine.
    float d = static_cast<float>(50 + u1 * 50), a = static_cast<float>(u2 * 90 * 3.14159265358979 / 180);
    EXPECT_NEAR(node->getPositionX(), d * std::cos(a), 1e-2);
    EXPECT_NEAR(node->getPositionY(), d * std::sin(a), 1e-2);
    EXPECT_EQ(node->getOpacity(), 0);

    EXPECT_FLOAT_EQ(lib::ActionFade::createBlinkAction(1.0f, 0.5f, 3, 2.0f)->getDuration(), 2.0f + 3 * 2.0f);
    EXPECT_FLOAT_EQ(lib::tool::ActionCamera::createSharpToFlatAction(0.4f)->getDuration(), 0.4f);

    // Flat to sharp turns 0 to 90 and hides the node at the end.
    node->setVisible(true);
    int called = 0;
    RefPtr<Node> target = Node::create();
    node->runAction(lib::tool::ActionCamera::createFlatToSharpAction(
        0.2f, [&] { ++called; }, target.get()));
    Director::getInstance()->mainLoop(0);
    // The burst left the clock at 1.1, so it goes back to 0 for the new action.
    now = 0;
    advanceTo(0.2f);
    EXPECT_FLOAT_EQ(node->getOrbitAngleZ(), 90);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(called, 1);
}

TEST_F(ActionPresetsTest, AnimationKeeper) {
    using lib::tool::SpriteAnimationCreator;
    // The first number is the end and is left out, the second is the start: 3 and 1 give images 1
    // and 2, and equal bounds give an empty list.
    EXPECT_EQ(SpriteAnimationCreator::getImageList("content_game_player_%d.png", 3, 1),
              (std::vector<std::string>{"content_game_player_1.png", "content_game_player_2.png"}));
    EXPECT_TRUE(SpriteAnimationCreator::getImageList("f%d", 4, 4).empty());

    SpriteAnimationCreator::registerAnimation({"a.png", "b.png"}, "walk", 1.0f, true);
    ASSERT_TRUE(SpriteAnimationCreator::isRegisterAnimation("walk"));
    // The time given is for the whole animation: 1.0 s over two frames is 0.5 s each.
    EXPECT_FLOAT_EQ(SpriteAnimationCreator::getAnimation("walk")->getDelayPerUnit(), 0.5f);
    EXPECT_FALSE(
        SpriteAnimationCreator::getAnimation("walk")->getRestoreOriginalFrame());  // whatever was asked
    SpriteAnimationCreator::registerAnimation({"x.png"}, "walk", 9.0f, false);     // already there: nothing
    EXPECT_EQ(SpriteAnimationCreator::getAnimation("walk")->getFrames().size(), 2u);
    SpriteAnimationCreator::setSecond("walk", 3.0f);
    SpriteAnimationCreator::setLoop("walk", 2);
    SpriteAnimationCreator::setLastImage("walk", true);
    // 3.0 s for one pass, played twice, makes 6.0 s.
    EXPECT_FLOAT_EQ(SpriteAnimationCreator::getAnimate("walk")->getDuration(), 6.0f);
    EXPECT_TRUE(SpriteAnimationCreator::getAnimation("walk")->getRestoreOriginalFrame());
    SpriteAnimationCreator::setSecond("none", 1.0f);  // unknown names are ignored
    EXPECT_EQ(SpriteAnimationCreator::getAnimate("none"), nullptr);
    SpriteAnimationCreator::removeAnimation("walk");
    EXPECT_FALSE(SpriteAnimationCreator::isRegisterAnimation("walk"));
}

}  // namespace
