/*
 * Exercises the scene tree: draw order, parent and child links, coordinate conversion, running
 * state, opacity and sprite batching. Draw order is read from a journal the Probe nodes write to
 * during a visit, while opacity, visibility and batching are read from the quads and statistics of
 * a NullRenderer. The transform tests need no renderer and ask the nodes for positions directly.
 * Trees are visited from their root with an identity transform and full opacity, so whatever
 * differs in the result comes from the nodes themselves.
 */
#include <gtest/gtest.h>

#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine_fixture.h"

namespace engine {
namespace {

using testing::EngineTest;
using testing::Probe;

class NodeTest : public EngineTest {};

TEST_F(NodeTest, DrawsByZThenOrderOfArrivalWithNegativeZBeforeParent) {
    // The probes keep a pointer to the journal, so it is declared before the root and outlives
    // them.
    std::vector<std::string> journal;
    RefPtr<Probe> root = Probe::create(&journal, "root");
    struct Child {
        const char* name;
        // The kids are added with their z values mixed, so insertion order alone cannot pass.
        // Those with negative z come before the root, the rest after it, and equal z keeps the
        // order of adding.
        int z;
    } kids[] = {{"a1", 1}, {"m1", -1}, {"b0", 0}, {"a2", 1}, {"c0", 0}, {"m2", -1}};
    for (const Child& k : kids)
        root->addChild(Probe::create(&journal, k.name).get(), k.z);

    NullRenderer r;
    root->visit(r, AffineTransform::identity(), 1.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"m1", "m2", "root", "b0", "c0", "a1", "a2"}));

    // Reordering counts as a new arrival in its z.
    journal.clear();
    // Relies on the visit above having left the children in draw order: a1 was added first, yet m1
    // is now at the front.
    root->getChildren().front()->setLocalZOrder(1);  // m1 moves behind a2
    root->visit(r, AffineTransform::identity(), 1.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"m2", "root", "b0", "c0", "a1", "a2", "m1"}));
}

TEST_F(NodeTest, ChildByTagAndRemoval) {
    RefPtr<Node> root = Node::create();
    RefPtr<Node> a = Node::create(), b = Node::create();
    root->addChild(a.get(), 0, 7);
    root->addChild(b.get(), 0, 9);
    EXPECT_EQ(root->getChildByTag(7), a.get());
    EXPECT_EQ(root->getChildByTag(9), b.get());
    EXPECT_EQ(root->getChildByTag(8), nullptr);

    // A node cannot have two parents.
    RefPtr<Node> other = Node::create();
    // The second addChild is refused without effect: the first parent keeps the node and the other
    // stays empty.
    other->addChild(a.get());
    EXPECT_EQ(a->getParent(), root.get());
    EXPECT_EQ(other->getChildrenCount(), 0u);

    // The RefPtr in this test keeps the node alive once its parent has let go, so it can still be
    // queried.
    a->removeFromParent();
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(root->getChildByTag(7), nullptr);
    root->removeAllChildren();
    EXPECT_EQ(root->getChildrenCount(), 0u);
    // Removing all children must also clear their parent pointers, or a child still held elsewhere
    // would point to a parent it no longer has.
    EXPECT_EQ(b->getParent(), nullptr);
}

TEST_F(NodeTest, WorldPositionsOfNestedScaledRotatedAnchoredNodes) {
    struct Case {
        const char* what;
        Vec2 parentPos;
        float parentScale;
        float parentRotation;
        Vec2 parentAnchor;
        Size parentSize;
        Vec2 childPos;
        Vec2 childAnchor;
        Size childSize;
        // Worked by hand per case. With scale 2 the offset (10, 20) becomes (20, 40), giving (120,
        // 240). A 50 x 30 parent centred on (100, 100) has its corner at (75, 85), where the child
        // sits. A child anchored bottom left at (10, 10) has its centre half its size further, at
        // (30, 40).
        Vec2 expectedChildCentre;  // world position of the child's content centre
    } cases[] = {
        {"plain offset", {100, 200}, 1, 0, {0, 0}, {0, 0}, {10, 20}, {0.5f, 0.5f}, {40, 60}, {110, 220}},
        {"parent scaled 2", {100, 200}, 2, 0, {0, 0}, {0, 0}, {10, 20}, {0.5f, 0.5f}, {40, 60}, {120, 240}},
        // A child sits relative to the parent's bottom-left corner, not its anchor.
        {"parent anchored centre",
         {100, 100},
         1,
         0,
         {0.5f, 0.5f},
         {50, 30},
         {0, 0},
         {0.5f, 0.5f},
         {4, 4},
         {75, 85}},
        {"child anchored bottom left", {0, 0}, 1, 0, {0, 0}, {0, 0}, {10, 10}, {0, 0}, {40, 60}, {30, 40}},
        // 90 degrees clockwise turns +x into -y.
        {"parent rotated 90", {100, 100}, 1, 90, {0, 0}, {0, 0}, {10, 0}, {0.5f, 0.5f}, {0, 0}, {100, 90}},
    };
    for (const Case& c : cases) {
        RefPtr<Node> parent = Node::create(), child = Node::create();
        parent->setPosition(c.parentPos);
        parent->setScale(c.parentScale);
        parent->setRotation(c.parentRotation);
        parent->setAnchorPoint(c.parentAnchor);
        parent->setContentSize(c.parentSize);
        child->setPosition(c.childPos);
        child->setAnchorPoint(c.childAnchor);
        child->setContentSize(c.childSize);
        parent->addChild(child.get());
        // Node space starts at the content's bottom-left corner whatever the anchor, so the centre
        // is half the size.
        Vec2 centre = child->convertToWorldSpace(Vec2(c.childSize.x / 2, c.childSize.y / 2));
        EXPECT_NEAR(centre.x, c.expectedChildCentre.x, 1e-3) << c.what;
        EXPECT_NEAR(centre.y, c.expectedChildCentre.y, 1e-3) << c.what;
        // Converting back must return the starting point, which checks the inverse transform under
        // scale and rotation too.
        Vec2 back = child->convertToNodeSpace(centre);
        EXPECT_NEAR(back.x, c.childSize.x / 2, 1e-3) << c.what;
        EXPECT_NEAR(back.y, c.childSize.y / 2, 1e-3) << c.what;
    }
}

TEST_F(NodeTest, OrbitFlipNarrowsAboutTheCentreAndMirrorsPastNinety) {
    RefPtr<Node> n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(Vec2(300, 300));
    n->setOrbitAngles(60, 0);  // cos 60 = half width
    // The box is 100 * cos 60 = 50 wide and still centred on x = 300; the height is untouched.
    Rect box = n->getBoundingBox();
    EXPECT_NEAR(box.size.x, 50, 1e-3);
    EXPECT_NEAR(box.getMidX(), 300, 1e-3);
    EXPECT_NEAR(box.size.y, 50, 1e-3);
    n->setOrbitAngles(180, 0);
    // At 180 degrees the cosine is -1, so the left edge moves from 300 - 50 = 250 to 300 + 50 =
    // 350.
    EXPECT_NEAR(n->convertToWorldSpace(Vec2(0, 0)).x, 350, 1e-3);  // left edge now on the right
}

TEST_F(NodeTest, RunningStateFollowsTheRunningSceneAndOpacityCascades) {
    Scene* scene = runScene();
    RefPtr<Node> a = Node::create(), b = Node::create();
    a->addChild(b.get());
    // Having a parent is not enough: b runs only once its ancestors hang from the running scene,
    // and stops when a is taken out.
    EXPECT_FALSE(b->isRunning());
    scene->addChild(a.get());
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(b->isRunning());
    a->removeFromParent();
    EXPECT_FALSE(b->isRunning());

    RefPtr<Node> parent = Node::create();
    // The sprite needs no real picture, only a texture to draw one quad with.
    RefPtr<Sprite> sprite =
        Sprite::createWithTexture(TextureCache::getInstance()->addImage("missing-for-test.png"));
    parent->setOpacity(128);
    sprite->setOpacity(128);
    parent->addChild(sprite.get());
    NullRenderer r;
    r.beginFrame(Color4B());
    parent->visit(r, AffineTransform::identity(), 1.0f);
    r.endFrame();
    ASSERT_EQ(r.getQuads().size(), 1u);
    // 128/255 of 128 is 64.25, stored as 64; the parent's own opacity reaches the child only
    // through the visit.
    EXPECT_EQ(r.getQuads()[0].corners[0].color.a, 64);  // 0.5 * 0.5
    parent->setVisible(false);
    // Starting a new frame drops the quads recorded before, so an empty list means the hidden
    // parent kept its visible child from drawing.
    r.beginFrame(Color4B());
    parent->visit(r, AffineTransform::identity(), 1.0f);
    EXPECT_TRUE(r.getQuads().empty());
}

TEST_F(NodeTest, SpriteBatchDrawsItsSpritesInOneCall) {
    TextureCache* cache = TextureCache::getInstance();
    // Textures made with only a name and a size are enough here, as the NullRenderer records quads
    // and needs no pixels.
    cache->addTexture("batch-shared", RefPtr<Texture>(new Texture("batch-shared", 64, 64)));
    cache->addTexture("batch-other", RefPtr<Texture>(new Texture("batch-other", 32, 32)));
    Texture* shared = cache->getTextureForKey("batch-shared");
    Texture* other = cache->getTextureForKey("batch-other");
    RefPtr<SpriteBatchNode> batch = SpriteBatchNode::createWithTexture(shared);
    for (int i = 0; i < 5; ++i) {
        RefPtr<Sprite> s = Sprite::createWithTexture(shared, Rect(0, 0, 8, 8));
        s->setPosition(Vec2(10.0f * i, 0));
        batch->addChild(s.get());
    }
    NullRenderer r;
    r.beginFrame(Color4B());
    batch->visit(r, AffineTransform::identity(), 1.0f);
    // Another texture cannot share the batch's draw call, so the totals are 5 + 1 = 6 quads in 2
    // calls.
    RefPtr<Sprite> loose = Sprite::createWithTexture(other);
    loose->visit(r, AffineTransform::identity(), 1.0f);
    r.endFrame();
    EXPECT_EQ(r.getStats().quads, 6);
    EXPECT_EQ(r.getStats().drawCalls, 2);
    // The texture rectangle maps to texture coordinates (v = 0 at the top).
    const auto& q = r.getQuads()[0];
    // Corner 3 is the top right: 8 of 64 pixels across gives u = 0.125, and the rectangle starts
    // at the image's top, so v = 0.
    EXPECT_FLOAT_EQ(q.corners[3].u, 8.0f / 64.0f);
    EXPECT_FLOAT_EQ(q.corners[3].v, 0.0f);
    // Emptied last, since shared and other are plain pointers obtained from the cache, and so that
    // later tests do not find these keys.
    cache->removeAllTextures();
}

}  // namespace
}  // namespace engine
