/*
 * Drives a Director one frame at a time and checks scene changes, the fade between scenes, the
 * loop's time step, viewport scaling and touch delivery. The scene tests build layers that journal
 * their name and count ticks and touches, then alternate requests with step(). Expected counts
 * depend on how many steps have passed: a requested change is carried out at the end of the next
 * step, and a 0.5 s fade then fills 30 further steps of 1/60 s. The last two tests put layers and
 * a menu under one running scene to see which of them gets a touch.
 */
#include <gtest/gtest.h>

#include "engine/action.h"
#include "engine/menu.h"
#include "engine/renderer.h"
#include "engine_fixture.h"

namespace engine {
namespace {

using testing::EngineTest;
using testing::Probe;

// A scene whose layer counts its updates, touches and whether it is still alive.
struct SceneProbe {
    RefPtr<Scene> scene;
    // Not an owning pointer: the scene's child list keeps the layer alive, so this is valid only
    // while something still holds the scene.
    Probe* layer = nullptr;
    // The layer holds pointers to this journal and to touches, so a SceneProbe must stay at one
    // address. makeScene builds it on the heap, and moving the unique_ptr leaves it in place.
    std::vector<std::string> journal;
    int touches = 0;
};

class TouchProbe : public Probe {
  public:
    // Must point at a live int before the first touch arrives, because onTouchesBegan adds to it
    // directly. Several layers may share one counter.
    int* counter = nullptr;
    std::vector<int> ids;
    std::vector<int> cancelled;
    // Records one id per finger but raises the counter by the size of the whole set, so a set with
    // fingers 0 and 3 adds 2.
    void onTouchesBegan(const std::vector<Touch*>& ts) override {
        for (Touch* t : ts)
            ids.push_back(t->getId());
        *counter += static_cast<int>(ts.size());
    }
    void onTouchesCancelled(const std::vector<Touch*>& ts) override {
        for (Touch* t : ts)
            cancelled.push_back(t->getId());
    }
};

class DirectorTest : public EngineTest {
  protected:
    std::unique_ptr<SceneProbe> makeScene(const char* name) {
        auto p = std::make_unique<SceneProbe>();
        p->scene = Scene::create();
        RefPtr<TouchProbe> layer(new TouchProbe());
        layer->journal_ = &p->journal;
        layer->setName(name);
        layer->counter = &p->touches;
        layer->setTouchEnabled(true);
        layer->schedule(&Probe::tick);
        p->scene->addChild(layer.get());
        p->layer = layer.get();
        return p;
    }
    // Queues a complete press and release; the caller must step() afterwards for them to be
    // delivered. Both phases carry the same id and position, so the finger is no longer active
    // once the step is done.
    void tap(Vec2 at = {100, 100}, int id = 0) {
        director()->getTouchDispatcher()->queue(TouchPhase::Began, id, at);
        director()->getTouchDispatcher()->queue(TouchPhase::Ended, id, at);
    }
};

TEST_F(DirectorTest, ReplaceWithAFadeRunsTheIncomingSceneFromTheFirstFrameAndReleasesTheOutgoingAtTheEnd) {
    auto a = makeScene("a");
    auto b = makeScene("b");
    director()->runWithScene(a->scene.get());
    step();
    EXPECT_EQ(a->layer->ticks, 1);

    director()->replaceScene(b->scene.get(), 0.5f);
    EXPECT_EQ(director()->getRunningScene(), a->scene.get());  // carried out at the end of the frame
    step();  // frame k: the request is carried out; b is entered and a keeps running
    ASSERT_TRUE(director()->isInTransition());
    EXPECT_EQ(director()->getTransition()->getInScene(), b->scene.get());
    // The incoming layer gets its first tick one frame after the request is carried out, which is
    // why the loop below expects its ticks to equal f.
    EXPECT_EQ(b->layer->ticks, 0);

    Scene* outgoing = a->scene.get();
    RefPtr<Scene> watch = a->scene;  // to see when the director lets it go
    // Drops the probe's own reference. watch keeps the scene, and with it the raw a->layer
    // pointer, valid for the checks after the fade.
    a->scene.reset();
    for (int f = 1; f <= 30; ++f) {
        tap();  // no touches during the transition
        step();
        EXPECT_EQ(b->layer->ticks, f) << "frame " << f;
        if (f < 30) {
            EXPECT_TRUE(director()->isInTransition()) << "frame " << f;
            EXPECT_TRUE(outgoing->isRunning()) << "frame " << f;
        }
    }
    // One tick before the request, one in frame k and 30 during the fade make 32.
    EXPECT_EQ(a->layer->ticks, 32);  // ran through the last frame of the fade
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_EQ(director()->getRunningScene(), b->scene.get());
    EXPECT_FALSE(outgoing->isRunning());
    EXPECT_EQ(watch->getReferenceCount(), 1);  // only this test holds it now
    EXPECT_EQ(a->touches + b->touches, 0);

    tap();
    step();
    EXPECT_EQ(b->touches, 1);
    EXPECT_EQ(director()->getSceneStackDepth(), 1u);
}

TEST_F(DirectorTest, AFingerHeldWhenAFadeStartsIsCancelledOnceAndItsLaterEndIsIgnored) {
    auto a = makeScene("a");
    auto b = makeScene("b");
    director()->runWithScene(a->scene.get());
    step();
    auto* touches = director()->getTouchDispatcher();
    touches->queue(TouchPhase::Began, 0, Vec2(100, 100));
    touches->queue(TouchPhase::Began, 1, Vec2(200, 200));
    // Finger 1 goes down and up within the same step, so finger 0 is the one still active when the
    // fade begins.
    touches->queue(TouchPhase::Ended, 1, Vec2(200, 200));
    step();
    director()->pushScene(b->scene.get(), 0.5f);
    step();  // the push is carried out
    step();  // the fade's first frame
    // makeScene creates the layer as a TouchProbe and stores it as a Probe*, so this downcast is
    // valid.
    auto* layerA = static_cast<TouchProbe*>(a->layer);
    EXPECT_EQ(layerA->cancelled, (std::vector<int>{0}));  // finger 1 had already lifted
    EXPECT_EQ(touches->activeTouchCount(), 0u);
    step(40);  // past the fade
    // The cancel has already taken finger 0 off the active touches, so its real lift matches no
    // start: it is logged and does not cancel a second time.
    touches->queue(TouchPhase::Ended, 0, Vec2(100, 100));
    step();
    EXPECT_EQ(layerA->cancelled, (std::vector<int>{0}));
    EXPECT_EQ(countLog("end for finger 0 that never began"), 1);
}

TEST_F(DirectorTest, FadeDrawsTheOutgoingSceneThenTheIncomingUnderAColourThatRisesAndFalls) {
    auto a = makeScene("a");
    auto b = makeScene("b");
    director()->runWithScene(a->scene.get());
    director()->replaceScene(b->scene.get(), 0.5f);
    step();
    NullRenderer r;
    // Expected state at three points of a 30-frame fade. The colour climbs by 1/15 a frame to full
    // at frame 15, then falls: frame 22 gives (30 - 22) / 15 = 8/15.
    struct Sample {
        int frame;
        const char* shown;
        float fade;
    } samples[] = {{1, "a", 1.0f / 15}, {15, "b", 1.0f}, {22, "b", 8.0f / 15}};
    int f = 0;
    for (const Sample& s : samples) {
        // Advances by the difference from the last sample, here 1, 14 and 7 frames, so the samples
        // must stay in rising frame order.
        step(s.frame - f);
        f = s.frame;
        // Ticks write to the same journals as draws. Emptying them after stepping means that
        // whatever appears next came from drawScene.
        a->journal.clear();
        b->journal.clear();
        r.beginFrame(Color4B());
        director()->drawScene(r);
        r.endFrame();
        EXPECT_FALSE((std::string(s.shown) == "a" ? a : b)->journal.empty()) << "frame " << s.frame;
        EXPECT_NEAR(director()->getTransition()->getFadeOpacity(), s.fade, 1e-3) << "frame " << s.frame;
        ASSERT_FALSE(r.getQuads().empty());
        // The fade colour has to be the last quad, on top of the scene. Its alpha should be about
        // 17, 255 and 136 for the three samples.
        EXPECT_NEAR(r.getQuads().back().corners[0].color.a, s.fade * 255, 1.0) << "frame " << s.frame;
    }
}

TEST_F(DirectorTest, PushSuspendsTheSceneBelowAndPopResumesItWhereItWas) {
    auto below = makeScene("below");
    auto top = makeScene("top");
    director()->runWithScene(below->scene.get());
    RefPtr<Node> mover = Node::create();
    below->scene->addChild(mover.get());
    // 120 units over 2 s is 1 unit per 1/60 s frame. The move needs 120 frames, and at most 30 +
    // 31 + 10 of them have run by the last position check, so it is still under way there.
    mover->runAction(MoveBy::create(2.0f, Vec2(120, 0)));
    step(30);

    director()->pushScene(top->scene.get(), 0.5f);
    step(31);  // the transition takes 30 frames after the one that starts it
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_EQ(director()->getSceneStackDepth(), 2u);
    const int ticksAtSuspend = below->layer->ticks;
    const float xAtSuspend = mover->getPositionX();
    step(60);
    EXPECT_EQ(below->layer->ticks, ticksAtSuspend);
    EXPECT_EQ(mover->getPositionX(), xAtSuspend);
    // 30 frames of the fade plus the 60 after it; the step that carried out the push gave this
    // layer no tick.
    EXPECT_EQ(top->layer->ticks, 90);

    tap();
    step();
    EXPECT_EQ(top->touches, 1);
    EXPECT_EQ(below->touches, 0);

    director()->popScene();
    step();  // carried out at the end of this frame, without a fade
    EXPECT_EQ(director()->getRunningScene(), below->scene.get());
    EXPECT_FALSE(top->scene->isRunning());
    step(10);
    EXPECT_EQ(below->layer->ticks, ticksAtSuspend + 10);
    EXPECT_NEAR(mover->getPositionX(), xAtSuspend + 10 * 1.0f, 1e-3);

    // Nothing left to pop: the request is refused with a log line.
    director()->popScene();
    step();
    EXPECT_EQ(director()->getRunningScene(), below->scene.get());
    EXPECT_EQ(countLog("popScene with no pushed scene"), 1);
}

TEST_F(DirectorTest, StoppedLoopRunsNothingAndTheFirstFrameAfterARestartHasDtZero) {
    auto a = makeScene("a");
    director()->runWithScene(a->scene.get());
    step();
    director()->stopAnimation();
    step(5);
    EXPECT_EQ(a->layer->ticks, 1);
    director()->startAnimation();
    // The first frame after a restart ignores the 0.5 s passed in, so time spent stopped does not
    // show up as a jump. The frame itself still runs, which takes ticks to 2.
    step(1, 0.5f);
    EXPECT_EQ(a->layer->ticks, 2);
    EXPECT_EQ(a->layer->lastDt, 0.0f);
    step(1, 0.02f);
    EXPECT_FLOAT_EQ(a->layer->lastDt, 0.02f);
    // Bad frame times count as 0.
    step(1, -1.0f);
    EXPECT_EQ(a->layer->lastDt, 0.0f);
}

TEST_F(DirectorTest, ShowAllViewportKeepsTheWholeDesignAreaWithBorders) {
    struct Case {
        Size frame;
        float scale, offsetX, offsetY;
    } cases[] = {
        {{640, 1136}, 1.0f, 0, 0},   {{1280, 1136}, 1.0f, 320, 0},  // wide: borders left and right
        {{640, 2272}, 1.0f, 0, 568},                                // tall: borders top and bottom
        {{1280, 2272}, 2.0f, 0, 0},                                 // HiDPI: two pixels a unit
        {{320, 1000}, 0.5f, 0, 216},
    };
    for (const Case& c : cases) {
        // The expected scale is the smaller of width / 640 and height / 1136, with the leftover
        // space split evenly. For 320 x 1000 that is 0.5; the design area is then 568 pixels high
        // and the vertical offset is (1000 - 568) / 2 = 216.
        director()->setFrameSize(c.frame.x, c.frame.y);
        const Viewport& v = director()->getViewport();
        EXPECT_FLOAT_EQ(v.scale, c.scale);
        EXPECT_FLOAT_EQ(v.offsetX, c.offsetX);
        EXPECT_FLOAT_EQ(v.offsetY, c.offsetY);
        Size design = director()->getDesignResolutionSize();
        // The design area's top-left pixel is design (0, 1136); its bottom-right is (640, 0).
        Vec2 tl = v.pixelToDesign(Vec2(c.offsetX, c.offsetY), design);
        // Pixel y grows downwards and design y upwards, so the larger pixel y maps to design y 0.
        // For the 320 x 1000 frame this corner is pixel (320, 784).
        Vec2 br = v.pixelToDesign(Vec2(c.offsetX + 640 * c.scale, c.offsetY + 1136 * c.scale), design);
        EXPECT_NEAR(tl.x, 0, 1e-3);
        EXPECT_NEAR(tl.y, 1136, 1e-3);
        EXPECT_NEAR(br.x, 640, 1e-3);
        EXPECT_NEAR(br.y, 0, 1e-3);
        EXPECT_EQ(director()->getVisibleSize(), Size(640, 1136));
    }
}

TEST_F(DirectorTest, TwoFingerSetReachesEveryTouchLayerOncePerFingerWithDistinctIds) {
    Scene* scene = runScene();
    int count = 0;
    std::vector<RefPtr<TouchProbe>> layers;
    std::vector<std::string> journal;
    for (int i = 0; i < 3; ++i) {
        RefPtr<TouchProbe> l(new TouchProbe());
        l->journal_ = &journal;
        l->counter = &count;
        l->setTouchEnabled(i != 1);  // the middle one does not listen
        scene->addChild(l.get());
        layers.push_back(l);
    }
    auto* d = director()->getTouchDispatcher();
    d->queue(TouchPhase::Began, 0, Vec2(10, 10));
    d->queue(TouchPhase::Began, 3, Vec2(300, 500));
    step();
    // Two fingers reaching two listening layers.
    EXPECT_EQ(count, 4);
    EXPECT_EQ(layers[0]->ids, (std::vector<int>{0, 3}));
    EXPECT_TRUE(layers[1]->ids.empty());
    EXPECT_EQ(layers[2]->ids, (std::vector<int>{0, 3}));

    // A move for a finger that never began is dropped with a log line.
    d->queue(TouchPhase::Moved, 9, Vec2(1, 1));
    step();
    EXPECT_EQ(countLog("finger 9 that never began"), 1);
    // Fingers 0 and 3 are still down; the dropped move did not register finger 9.
    EXPECT_EQ(d->activeTouchCount(), 2u);
}

TEST_F(DirectorTest, MenusTakeTouchesOnTheirItemsBeforeLayers) {
    Scene* scene = runScene();
    int layerTouches = 0;
    std::vector<std::string> journal;
    RefPtr<TouchProbe> layer(new TouchProbe());
    layer->journal_ = &journal;
    layer->counter = &layerTouches;
    layer->setTouchEnabled(true);
    scene->addChild(layer.get());

    int pressed = 0;
    RefPtr<MenuItem> item = MenuItem::create([&](Ref*) { ++pressed; });
    item->setContentSize(Size(100, 40));
    item->setPosition(Vec2(320, 1076));  // centre, 60 below the top
    RefPtr<Menu> menu = Menu::createWithItem(item.get());
    scene->addChild(menu.get());

    tap(Vec2(320, 1076));
    step();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(layerTouches, 0);

    tap(Vec2(320, 900));  // off the item: the layers get it
    step();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(layerTouches, 1);

    // Sliding off the item before lifting does not press it.
    auto* d = director()->getTouchDispatcher();
    // The menu takes this Began, so the layer's counter, which rises only in onTouchesBegan, stays
    // at 1 even though the finger lifts far from the item.
    d->queue(TouchPhase::Began, 0, Vec2(300, 1070));
    d->queue(TouchPhase::Moved, 0, Vec2(300, 700));
    d->queue(TouchPhase::Ended, 0, Vec2(300, 700));
    step();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(layerTouches, 1);

    item->setEnabled(false);
    // A disabled item does not claim the touch, so the same tap that pressed it earlier now falls
    // through to the layer.
    tap(Vec2(320, 1076));
    step();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(layerTouches, 2);
}

}  // namespace
}  // namespace engine
