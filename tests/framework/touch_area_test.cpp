#include <memory>

#include "actor/content.h"
#include "actor/manager.h"
#include "engine/headless_host.h"
#include "engine/texture.h"
#include "framework_fixture.h"
#include "touch_probes.h"

namespace framework_testing {
namespace {

using engine::Color4B;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;

// A solid rectangle (a sprite without texture draws nothing).
class Fill : public engine::Sprite {
  public:
    static RefPtr<Fill> create(Size size, engine::Color3B colour) {
        RefPtr<Fill> f = engine::createWithInit<Fill>();
        f->setTextureRect(engine::Rect(Vec2(), size));
        f->setColor(colour);
        return f;
    }
    void draw(engine::Renderer& r, const engine::AffineTransform& t, float opacity) override {
        engine::Vertex v[4];
        fillQuad(v, t, opacity);
        r.drawQuads(nullptr, v, 1);
    }
};

// A content that records what a manager asks of it.
class Box : public BaseContent {
  public:
    static RefPtr<Box> create(Vec2 at, Size size, int enabledState = data::State::FLOW_TITLE_START) {
        RefPtr<Box> b = engine::createWithInit<Box>();
        b->setPosition(at);
        b->createContentImage(Fill::create(size, engine::Color3B(200, 30, 30)).get());
        b->addEnableState(enabledState);
        return b;
    }
    void executeContent(Vec2 at, const std::string& name) override {
        hits.push_back(at);
        names.push_back(name);
    }
    std::vector<Vec2> hits;
    std::vector<std::string> names;
};

TEST(TouchAreaTest, HitRectangleTakesParentOffsetsAndScalesAndRefusesTheCutOut) {
    // scene -> scene layer (its offset is not counted) -> outer -> panel (scale 2) -> area (scale 1.5)
    RefPtr<engine::Scene> scene = engine::Scene::create();
    RefPtr<engine::Layer> sceneLayer = engine::Layer::create();
    sceneLayer->setPosition(1000, 1000);
    scene->addChild(sceneLayer.get());
    RefPtr<engine::Node> outer = engine::Node::create();
    outer->setPosition(-40, 10);
    sceneLayer->addChild(outer.get());
    RefPtr<engine::Node> panel = engine::Node::create();
    panel->setPosition(100, 50);
    panel->setScale(2.0f);
    outer->addChild(panel.get());
    RefPtr<Area> area = Area::create();
    area->setScale(1.5f);
    panel->addChild(area.get());

    area->setTouchPos(Vec2(200, 300));
    EXPECT_EQ(area->getPosition(), Vec2(200, 300));
    area->setTouchSize(Size(100, 60));
    area->extensionArea(Size(10, 20));
    area->setDisableTouchPos(Vec2(200, 300));
    area->setDisableTouchSize(Size(20, 20));
    ASSERT_EQ(area->getCalcTouchPosition()->calcDisplayPosition(area.get()), Vec2(60, 60));

    // Offset (60, 60); size 100 x 60 scaled by 3 plus the margin: 310 x 200 around (260, 360), so x 105..415
    // and y 260..460. The cut-out is 20 x 20 around (260, 360), unscaled: x 250..270, y 350..370.
    struct Case {
        Vec2 at;
        bool inside;
    } cases[] = {
        {{105, 260}, true},    {{415, 460}, true},     {{104.9f, 360}, false}, {{415.1f, 300}, false},
        {{300, 459.9f}, true}, {{300, 460.1f}, false}, {{260, 360}, false},    {{250, 350}, false},
        {{270, 370}, false},   {{249.9f, 360}, true},  {{270.1f, 370}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(area->isTouchArea(c.at), c.inside) << "at (" << c.at.x << ", " << c.at.y << ")";

    // A zero-size cut-out still refuses the one point it sits on.
    area->setDisableTouchPos(Vec2(240, 340));
    area->setDisableTouchSize(Size());
    EXPECT_FALSE(area->isTouchArea(Vec2(300, 400)));
    EXPECT_TRUE(area->isTouchArea(Vec2(300.1f, 400)));
    EXPECT_TRUE(area->isTouchArea(Vec2(260, 360)));
}

TEST(TouchAreaTest, DebugImageCoversTheTouchRectangleAndIsReused) {
    RefPtr<Area> area = Area::create();
    area->setPosition(100, 100);
    area->setTouchPos(Vec2(130, 90), false);
    area->setTouchSize(Size(40, 20));
    area->createTouchAreaImage(engine::Color3B(0, 0, 255));
    engine::Sprite* image = area->getTouchAreaImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getParent(), area.get());
    EXPECT_EQ(image->getPosition(), Vec2(30, -10));
    EXPECT_EQ(image->getContentSize(), Size(40, 20));
    EXPECT_EQ(image->getOpacity(), 100);

    const size_t children = area->getChildrenCount();
    area->setTouchSize(Size(60, 30));
    area->createTouchAreaImage(engine::Color3B(0, 255, 0));
    EXPECT_EQ(area->getTouchAreaImage(), image);
    EXPECT_EQ(area->getChildrenCount(), children);
    EXPECT_EQ(image->getContentSize(), Size(60, 30));
    EXPECT_EQ(image->getColor(), engine::Color3B(0, 255, 0));
}

class ManagerTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        step();
        manager_ = Manager::create();
        manager_->setTouchPos(Vec2(320, 600));
        manager_->setTouchSize(Size(200, 200));  // x 220..420, y 500..700
        layer()->addChild(manager_.get(), data::State::VIEW_FRONT);
    }
    Color4B at(float x, float y) const { return host().readDesignPixel(Vec2(x, y)); }

    RefPtr<Manager> manager_;
};

bool isWhite(Color4B c) {
    return c.r > 245 && c.g > 245 && c.b > 245;
}
bool isRed(Color4B c) {
    return c.r > 180 && c.g < 60 && c.b < 60;
}

TEST_F(ManagerTest, DrawingIsClippedToTheRectangleButTheSearchFindsContentsOutsideIt) {
    // Straddles the right edge: x 320..480 on screen, y 570..630.
    RefPtr<Box> straddling = Box::create(Vec2(80, 0), Size(160, 60));
    manager_->addChild(straddling.get());
    // Wholly outside: x 20..120.
    RefPtr<Box> outside = Box::create(Vec2(-250, 0), Size(100, 60));
    manager_->addChild(outside.get());
    // A debug rectangle elsewhere, to see that it draws.
    RefPtr<Area> area = Area::create();
    area->setTouchPos(Vec2(320, 200));
    area->setTouchSize(Size(100, 50));
    area->createTouchAreaImage(engine::Color3B(0, 0, 255));
    layer()->addChild(area.get(), data::State::VIEW_FRONT);

    const std::string shot = ::testing::TempDir() + "hoopstreak_manager_clip.png";
    ASSERT_TRUE(host().screenshot(shot));
    RecordProperty("screenshot", shot);

    EXPECT_TRUE(isRed(at(330, 600)));
    EXPECT_TRUE(isRed(at(418, 600)));
    EXPECT_TRUE(isWhite(at(423, 600)));
    EXPECT_TRUE(isWhite(at(470, 600)));
    EXPECT_TRUE(isWhite(at(70, 600)));
    // 100/255 of blue over the white layer.
    const Color4B debug = at(320, 200);
    EXPECT_NEAR(debug.r, 155, 4);
    EXPECT_NEAR(debug.b, 255, 2);

    EXPECT_FALSE(manager_->isViewTouch(Vec2(70, 600)));
    EXPECT_TRUE(manager_->isViewTouch(Vec2(220, 700)));
    manager_->searchTouchContent(Vec2(70, 600), "Began");
    ASSERT_EQ(outside->hits.size(), 1u);
    EXPECT_EQ(outside->hits[0], Vec2(70, 600));
    EXPECT_EQ(outside->names[0], "Began");
    manager_->searchTouchContent(Vec2(470, 600), "End");
    EXPECT_EQ(straddling->hits.size(), 1u);

    // Hidden, it draws nothing at all.
    manager_->setVisible(false);
    host().draw();
    EXPECT_TRUE(isWhite(at(330, 600)));
}

TEST_F(ManagerTest, SearchTakesTheFirstLiveEnabledContentAndTheListTakesEveryOne) {
    // In child order: a plain node, an actor marked content without the mixin, a dead content, a content
    // for another state, then two live ones overlapping at the manager's centre.
    manager_->addChild(engine::Node::create().get());
    RefPtr<Actor> marked = engine::createWithInit<Actor>();
    marked->initAttribute(data::CommonAttribute::ATTR_ACTOR_CONTENT);
    marked->addEnableState(data::State::FLOW_TITLE_START);
    manager_->addChild(marked.get());
    RefPtr<Box> dead = Box::create(Vec2(0, 0), Size(100, 100));
    dead->destory();
    manager_->addChild(dead.get());
    RefPtr<Box> otherState = Box::create(Vec2(0, 0), Size(100, 100), data::State::FLOW_GAME_PLAY);
    manager_->addChild(otherState.get());
    RefPtr<Box> first = Box::create(Vec2(-20, 0), Size(100, 100));
    manager_->addChild(first.get());
    RefPtr<Box> second = Box::create(Vec2(20, 0), Size(100, 100));
    manager_->addChild(second.get());

    EXPECT_EQ(manager_->getContentChildrenCount(), 5);
    EXPECT_EQ(manager_->getContentChildren(),
              (std::vector<Actor*>{marked.get(), dead.get(), otherState.get(), first.get(), second.get()}));

    const Vec2 centre(320, 600);
    manager_->searchTouchContent(centre, "Began");
    EXPECT_EQ(first->hits.size(), 1u);
    EXPECT_TRUE(second->hits.empty());
    EXPECT_TRUE(dead->hits.empty());
    EXPECT_TRUE(otherState->hits.empty());
    EXPECT_EQ(manager_->searchTouchContentList(centre), (std::vector<Actor*>{first.get(), second.get()}));
    // The first covers x 250..350, the second x 290..390 (y 550..650); edges count.
    EXPECT_EQ(manager_->searchTouchContentList(Vec2(390, 650)), (std::vector<Actor*>{second.get()}));
    EXPECT_TRUE(manager_->searchTouchContentList(Vec2(390.5f, 600)).empty());

    // The rectangle is the image size times the content scale, widened by the spread size.
    second->setContentImageScale(2.0f);  // x 240..440
    EXPECT_EQ(manager_->searchTouchContentList(Vec2(440, 600)), (std::vector<Actor*>{second.get()}));
    first->setSpreadContentSize(Size(40, 0));  // 140 wide around x 300: 230..370
    EXPECT_EQ(manager_->searchTouchContentList(Vec2(230, 600)), (std::vector<Actor*>{first.get()}));

    // The manager's own position moves the search with it.
    manager_->setTouchPos(Vec2(100, 100));
    EXPECT_TRUE(manager_->searchTouchContentList(centre).empty());
    EXPECT_EQ(manager_->searchTouchContentList(Vec2(80, 100)),
              (std::vector<Actor*>{first.get(), second.get()}));
}

}  // namespace
}  // namespace framework_testing
