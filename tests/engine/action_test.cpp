/*
 * Steps a node's actions through hand-timed frames and checks the state they leave and how many
 * frames they take. The fixture puts one node into a running scene; a test starts an action on it,
 * calls step with a frame count and sometimes its own dt, and reads position, scale, opacity or
 * rotation back. A step without a dt is 1/60 s, so the expected values are arithmetic on frame
 * times. Single interval actions come first, then combinations that must pass leftover time on,
 * and last the cases where nodes are removed, suspended or share an action.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/action.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine_fixture.h"

namespace engine {
namespace {

using testing::EngineTest;

class ActionTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
        node = Node::create();
        // The node has to be in the scene before a test runs an action on it: actions of a node
        // taken out of the scene stand still, as the suspended-node test below shows.
        scene->addChild(node.get());
    }
    // Runs the action and steps until it is done; returns the frames it took.
    int runToEnd(const RefPtr<Action>& a, int limit = 1000) {
        // Steps before it looks, so even an instant action such as Hide counts as 1 frame. The
        // count covers whatever runs on the node, so an action left over from earlier would
        // lengthen the result.
        node->runAction(a);
        for (int f = 1; f <= limit; ++f) {
            step();
            if (node->getNumberOfRunningActions() == 0) return f;
        }
        // No row expects -1, so an action that does not end within the limit fails its check and
        // does not hang the test.
        return -1;
    }
    Scene* scene = nullptr;
    RefPtr<Node> node;
};

TEST_F(ActionTest, EveryIntervalActionEndsExactlyAtItsDurationInItsEndState) {
    // A row holds a factory, so its action is created when the row runs. The frame count is the
    // duration times 60: 0.25 s is 15 frames, 0.1 s is 6, while Hide and the zero-length fade
    // still take 1.
    struct Case {
        const char* what;
        std::function<RefPtr<Action>()> make;
        int frames;  // at 1/60 s
        std::function<void(Node*)> check;
    } cases[] = {
        {"move to", [] { return MoveTo::create(0.5f, Vec2(30, 40)); }, 30,
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(30, 40)); }},
        {"move by", [] { return MoveBy::create(0.25f, Vec2(-10, 5)); }, 15,
         [](Node* n) {
             // The delta can be compared as a position because the loop puts the node back at the
             // origin; otherwise the 30, 40 of the row before would be added to it.
             EXPECT_NEAR(n->getPositionX(), -10, 1e-4);
             EXPECT_NEAR(n->getPositionY(), 5, 1e-4);
         }},
        {"jump by lands displaced", [] { return JumpBy::create(0.3f, Vec2(0, 0), 30, 1); }, 18,
         [](Node* n) { EXPECT_NEAR(n->getPositionY(), 0, 1e-4); }},
        {"scale to", [] { return ScaleTo::create(1.0f, 1.5f); }, 60,
         [](Node* n) {
             EXPECT_FLOAT_EQ(n->getScaleX(), 1.5f);
             EXPECT_FLOAT_EQ(n->getScaleY(), 1.5f);
         }},
        {"rotate by", [] { return RotateBy::create(1.0f, 360); }, 60,
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 360); }},
        {"fade out", [] { return FadeOut::create(0.1f); }, 6, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"fade to", [] { return FadeTo::create(0.1f, 100); }, 6,
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 100); }},
        {"blink restores visibility", [] { return Blink::create(0.4f, 1); }, 24,
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"delay", [] { return DelayTime::create(1.0f); }, 60, [](Node*) {}},
        {"hide", [] { return Hide::create(); }, 1, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"orbit flip", [] { return OrbitCamera::create(0.2f, 1, 0, 0, 90, 0, 0); }, 12,
         [](Node* n) { EXPECT_FLOAT_EQ(n->getOrbitAngleZ(), 90); }},
        {"ease in of move", [] { return EaseIn::create(MoveTo::create(1.0f, Vec2(100, 0)), 2.0f); }, 60,
         [](Node* n) { EXPECT_FLOAT_EQ(n->getPositionX(), 100); }},
        {"zero-length fade in", [] { return FadeIn::create(0.0f); }, 1,
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
    };
    for (const Case& c : cases) {
        // One node serves all the rows, so what a row leaves behind is undone first: "scale to"
        // ends at 1.5, "fade out" at opacity 0 and "hide" with the node invisible.
        node->setPosition(Vec2());
        node->setScale(1);
        node->setRotation(0);
        node->setOpacity(255);
        node->setVisible(true);
        node->setOrbitAngles(0, 0);
        EXPECT_EQ(runToEnd(c.make()), c.frames) << c.what;
        c.check(node.get());
    }
}

TEST_F(ActionTest, StartedInAFrameFirstAdvancesInTheNextByThatFramesDt) {
    node->schedule(
        [this](float) {
            node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
            // The callback removes itself, or the second step would start another move.
            node->unschedule("start");
        },
        "start");
    step();  // the action is started inside this frame: no zero-length first step, no movement yet
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    step(1, 0.25f);
    // A quarter of the 1 s move is 60 * 0.25 = 15. Had the starting frame's 1/60 s counted too,
    // the node would be at 16.
    EXPECT_NEAR(node->getPositionX(), 15, 1e-4);
}

TEST_F(ActionTest, SequenceHandsLeftoverTimeOnAndCallsBackInTheFrameItIsReached) {
    std::vector<uint64_t> calls;
    // Records the frame a callback runs in, so the test can tell a callback in the right frame
    // from one that comes a frame late.
    auto frame = [this] { return director()->getTotalFrames(); };
    node->runAction(Sequence::create(
        MoveTo::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { calls.push_back(frame()); }),
        MoveTo::create(0.1f, Vec2(10, 20)), CallFunc::create([&] { calls.push_back(frame()); })));
    step(3);  // 0.05
    EXPECT_NEAR(node->getPositionX(), 5, 1e-3);
    step(1, 0.075f);  // 0.125: first move done, 0.025 into the second
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    // 0.025 s is a quarter of the second move, and a quarter of 20 is 5. Dropping the time left
    // over from the first move would leave y at 0.
    EXPECT_NEAR(node->getPositionY(), 5, 1e-3);
    // Three steps and then the long one make frame 4, the frame in which the first move passes 0.1
    // s.
    EXPECT_EQ(calls, std::vector<uint64_t>{4});
    step(1, 1.0f);  // far past the end: everything finishes in this frame
    EXPECT_EQ(node->getPosition(), Vec2(10, 20));
    EXPECT_EQ(calls, (std::vector<uint64_t>{4, 5}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionTest, SpawnRepeatAndEaseTiming) {
    // Spawn lasts as long as its longest part; each part ends on its own time.
    node->runAction(Spawn::create(MoveTo::create(0.5f, Vec2(50, 0)), FadeOut::create(1.0f)));
    // 30 frames are 0.5 s: the move is done and the 1 s fade is halfway. Half of 255 is 127.5, so
    // the opacity check allows for rounding either way.
    step(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50);
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    step(30);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);

    // Repeat restarts its inner action each time: a full turn three times ends at 1080 degrees.
    int calls = 0;
    node->setRotation(0);
    node->runAction(
        Sequence::create(Repeat::create(RotateBy::create(0.5f, 360), 3), CallFunc::create([&] { ++calls; })));
    // 0.75 s at 0.5 s a turn is one and a half turns, 540 degrees; the angle is not wrapped at
    // 360.
    step(45);  // 0.75 s: the middle of the second turn
    EXPECT_NEAR(node->getRotation(), 540, 1e-2);
    step(45);
    EXPECT_NEAR(node->getRotation(), 1080, 1e-2);
    // The callback follows the whole Repeat and not its single turns, so three turns make one
    // call.
    EXPECT_EQ(calls, 1);

    // Ease values at the midpoint.
    EXPECT_FLOAT_EQ(EaseRateAction::ease(EaseRateAction::Kind::In, 0.5f, 2), 0.25f);
    // Out uses the inverse exponent: 0.25 to the power 1/2 is 0.5.
    EXPECT_NEAR(EaseRateAction::ease(EaseRateAction::Kind::Out, 0.25f, 2), 0.5f, 1e-6);
    // InOut squares the doubled time and halves the result: 0.5 * 0.5 / 2 = 0.125. The second half
    // mirrors it, so 0.75 gives 1 - 0.125 = 0.875.
    EXPECT_FLOAT_EQ(EaseRateAction::ease(EaseRateAction::Kind::InOut, 0.25f, 2), 0.125f);
    EXPECT_FLOAT_EQ(EaseRateAction::ease(EaseRateAction::Kind::InOut, 0.75f, 2), 0.875f);
    node->setPosition(Vec2());
    node->runAction(EaseIn::create(MoveTo::create(1.0f, Vec2(100, 0)), 2.0f));
    step(30);
    // Half the time with rate 2 is 0.5 * 0.5 = 0.25 of the way, so x is 25 and not 50.
    EXPECT_NEAR(node->getPositionX(), 25, 1e-3);
}

TEST_F(ActionTest, BounceCycleOfScalesMatchesItsTimeline) {
    // The label bounce: u = 0.55 / 11, rest 0.5 s, up to 1.5 in 4u, 0.7, 1.1, 0.9 in 2u each, 1.0 in u.
    const float u = 0.55f / 11, h = 0.5f;
    // The scaling takes 4 + 2 + 2 + 2 + 1 = 11 u, which is 0.55 s; with a rest on both sides a
    // cycle lasts 1.55 s.
    auto cycle =
        Sequence::create(DelayTime::create(h), ScaleTo::create(4 * u, 1.5f), ScaleTo::create(2 * u, 0.7f),
                         ScaleTo::create(2 * u, 1.1f), ScaleTo::create(2 * u, 0.9f), ScaleTo::create(u, 1.0f),
                         DelayTime::create(h));
    node->runAction(Repeat::create(cycle, 1000));
    // The samples lie where one part of the cycle ends. The last is the peak of the second cycle:
    // 1.55 + 0.5 + 0.2 = 2.25.
    struct Sample {
        float t;
        float scale;
    } samples[] = {{0.5f, 1.0f}, {0.7f, 1.5f},  {0.8f, 0.7f},  {0.9f, 1.1f},
                   {1.0f, 0.9f}, {1.05f, 1.0f}, {1.55f, 1.0f}, {2.25f, 1.5f}};
    float now = 0;
    for (const Sample& s : samples) {
        // The steps are uneven on purpose: the last one, 0.7 s, crosses a whole rest and a whole
        // scale in one frame, so time has to carry over inside the Repeat.
        step(1, s.t - now);
        now = s.t;
        EXPECT_NEAR(node->getScale(), s.scale, 1e-3) << "at " << s.t;
    }
}

TEST_F(ActionTest, RemovingTheNodeFromInsideACallBackIsSafe) {
    RefPtr<Node> doomed = Node::create();
    scene->addChild(doomed.get());
    int after = 0;
    doomed->runAction(
        Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ++after; })));
    // A second, endless action on the same node: removal has to stop this one too, or the running
    // count at the end would not be 0.
    doomed->runAction(RepeatForever::create(RotateBy::create(0.2f, 90)));
    doomed.reset();  // only the scene holds it
    // Five frames are 0.083 s, still inside the delay; two more make 0.117 s, so the removal
    // happens in that second step, while the node's own action is being advanced.
    step(5);
    EXPECT_EQ(scene->getChildrenCount(), 2u);
    step(2);
    EXPECT_EQ(scene->getChildrenCount(), 1u);  // only the fixture's node is left
    EXPECT_EQ(after, 0);                       // removal stopped the rest of the sequence
    EXPECT_EQ(director()->getActionManager()->getRunningActionCount(), 0u);
}

TEST_F(ActionTest, OnePresetRunsOnManyNodesThroughCopies) {
    RefPtr<Action> preset = MoveBy::create(0.5f, Vec2(10, 0));
    RefPtr<Node> other = Node::create();
    scene->addChild(other.get());
    node->runAction(preset);
    Action* second = other->runAction(preset);  // already running: the node runs a copy
    EXPECT_NE(second, preset.get());
    // The node now runs two copies, and moves by a delta add up: 10 + 10 = 20.
    other->runAction(preset->clone());
    step(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    EXPECT_FLOAT_EQ(other->getPositionX(), 20);
}

TEST_F(ActionTest, ActionsOfASuspendedNodeWaitAndResume) {
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    step(30);
    // The fixture's RefPtr keeps the node alive outside the scene, and its action stays with it:
    // the 30 frames spent outside add nothing, and the move goes on from 30 after the node is
    // back.
    scene->removeChild(node.get(), false);
    step(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    scene->addChild(node.get());
    step(30);
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
}

TEST_F(ActionTest, FrameAnimationShowsEachFrameForItsDelay) {
    TextureCache* cache = TextureCache::getInstance();
    for (const char* f : {"f1.png", "f2.png", "f3.png", "start.png"})
        cache->addTexture(f, RefPtr<Texture>(new Texture(f, 10, 10)));
    RefPtr<Sprite> sprite = Sprite::create("start.png");
    scene->addChild(sprite.get());
    RefPtr<Animation> anim = Animation::create({"f1.png", "f2.png", "f3.png"}, 0.1f);
    AnimationCache::getInstance()->addAnimation(anim, "walk");
    sprite->runAction(Animate::create(AnimationCache::getInstance()->getAnimation("walk")));
    std::vector<std::string> shown;
    // Entry f holds what is shown after (f + 1) * 0.05 s, so entry 1 is exactly 0.1 s and already
    // has the second frame. Twenty steps are 1 s, well past the 0.3 s of the animation.
    for (int f = 0; f < 20; ++f) {
        step(1, 0.05f);
        shown.push_back(sprite->getTextureFile());
    }
    EXPECT_EQ(shown[0], "f1.png");
    EXPECT_EQ(shown[1], "f2.png");   // 0.1 s
    EXPECT_EQ(shown[3], "f3.png");   // 0.2 s
    EXPECT_EQ(shown[19], "f3.png");  // not put back at the end
    anim->setRestoreOriginalFrame(true);
    // The start texture goes back on before the second run, since the frame to restore is the one
    // the sprite had when the animation began. Seven steps are 0.35 s, just past the end.
    sprite->setTexture("start.png");
    sprite->runAction(Animate::create(anim));
    step(7, 0.05f);
    EXPECT_EQ(sprite->getTextureFile(), "start.png");
    // Both caches are reached through getInstance and outlive the test, so its entries are taken
    // out again.
    AnimationCache::getInstance()->removeAll();
    cache->removeAllTextures();
}

}  // namespace
}  // namespace engine
