#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/headless_host.h"
#include "engine/label.h"
#include "engine/progress_timer.h"
#include "engine/sdl_renderer.h"
#include "engine/sprite.h"
#include "media_fixture.h"

namespace engine {
namespace {

using testing::Fill;
using testing::MediaTest;
using testing::near;

// Clips its children to its own rectangle, as the game's scrolling managers do.
class ClipNode : public Node {
  public:
    static RefPtr<ClipNode> create(Size size) {
        RefPtr<ClipNode> n(new ClipNode());
        n->setContentSize(size);
        return n;
    }
    void visit(Renderer& r, const AffineTransform& parent, float opacity) override {
        if (!isVisible()) return;
        AffineTransform t = getDrawTransform(parent);
        r.pushClip(t.applyToRect(Rect(Vec2(), getContentSize())));
        visitChildren(r, t, getDrawOpacity(opacity), true);
        r.popClip();
    }
};

const Color4B kBackground{20, 24, 48, 255};
const Color4B kWhite{255, 255, 255, 255};
const Color4B kYellow{250, 210, 40, 255};
const Color4B kCyan{40, 200, 230, 255};
const Color4B kOrange{240, 120, 30, 255};

class RenderTest : public MediaTest {
  protected:
    void SetUp() override {
        MediaTest::SetUp();
        host_ = std::make_unique<HeadlessHost>(640, 1136);
        ASSERT_TRUE(host_->init());
        scene_ = runScene();
        scene_->addChild(ColorLayer::create(kBackground).get());
    }
    void TearDown() override {
        host_.reset();
        MediaTest::TearDown();
    }

    Color4B at(float x, float y) const { return host_->readDesignPixel(Vec2(x, y)); }

    std::unique_ptr<HeadlessHost> host_;
    Scene* scene_ = nullptr;
};

TEST_F(RenderTest, HeadlessScreenshotOfATestScene) {
    writePng("white.png", 64, 64, kWhite);
    writePng("cells.png", 128, 32, kYellow, {{64, 0, 64, 32, kCyan}});
    // Two-tone bar: a squashed texture instead of a cut one would show the second tone.
    writePng("bar.png", 400, 40, kOrange, {{200, 0, 200, 40, kCyan}});
    // Red over blue: the image's top is up on screen.
    writePng("updown.png", 40, 40, Color4B(220, 30, 30, 255), {{0, 20, 40, 20, Color4B(30, 30, 220, 255)}});

    // Rotated, scaled and tinted: a green diamond.
    RefPtr<Sprite> diamond = Sprite::create("white.png");
    diamond->setPosition(160, 900);
    diamond->setRotation(45);
    diamond->setScale(1.5f);
    diamond->setColor(Color3B(40, 220, 90));
    scene_->addChild(diamond.get());

    RefPtr<Sprite> upright = Sprite::create("updown.png");
    upright->setPosition(320, 1040);
    upright->setScale(2.0f);
    scene_->addChild(upright.get());

    // Half faded.
    RefPtr<Sprite> faded = Sprite::create("white.png");
    faded->setPosition(480, 900);
    faded->setScale(1.5f);
    faded->setOpacity(128);
    scene_->addChild(faded.get());

    // A batch of cells cut from one texture, alternating yellow and cyan.
    RefPtr<SpriteBatchNode> batch = SpriteBatchNode::create("cells.png");
    for (int i = 0; i < 6; ++i) {
        RefPtr<Sprite> cell = Sprite::createWithTexture(batch->getTexture(), Rect(i % 2 ? 64 : 0, 0, 64, 32));
        cell->setPosition(70 + i * 100, 720);
        batch->addChild(cell.get());
    }
    scene_->addChild(batch.get());

    RefPtr<Label> title = Label::create("HOOP STREAK", Label::kDefaultBoldFont, 56);
    title->setPosition(320, 540);
    scene_->addChild(title.get());

    // A bar over x 120..520, 40 % full from the left.
    RefPtr<ProgressTimer> bar = ProgressTimer::create(Sprite::create("bar.png").get());
    bar->setMidpoint(Vec2(0, 1));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(40);
    bar->setPosition(320, 400);
    scene_->addChild(bar.get());

    // A container clipping x 220..420, y 150..270, whose magenta child spans x 160..480.
    RefPtr<ClipNode> clip = ClipNode::create(Size(200, 120));
    clip->setPosition(220, 150);
    RefPtr<Sprite> wide = Sprite::create("white.png");
    wide->setScale(5.0f, 1.0f);
    wide->setPosition(100, 60);
    wide->setColor(Color3B(230, 40, 200));
    clip->addChild(wide.get());
    scene_->addChild(clip.get());

    const std::string shot = ::testing::TempDir() + "hoopstreak_headless_scene.png";
    ASSERT_TRUE(host_->screenshot(shot));
    RecordProperty("screenshot", shot);

    // Background, white sprite, two-tone sprite, faded white sprite, batch, label, bar, clipped child:
    // one call each.
    Renderer::Stats stats = host_->getRenderer()->getStats();
    EXPECT_EQ(stats.drawCalls, 8);
    EXPECT_EQ(stats.quads, 1 + 3 + 6 + 1 + 1 + 1);

    EXPECT_TRUE(near(at(320, 1040 + 20), Color4B(220, 30, 30, 255)));
    EXPECT_TRUE(near(at(320, 1040 - 20), Color4B(30, 30, 220, 255)));

    // The diamond is tinted and really turned: the square's corner region is empty.
    EXPECT_TRUE(near(at(160, 900), Color4B(40, 220, 90, 255)));
    EXPECT_TRUE(near(at(160 + 40, 900 + 40), kBackground));
    EXPECT_TRUE(near(at(160, 900 + 60), Color4B(40, 220, 90, 255)));
    // Half of white over the background.
    EXPECT_TRUE(near(at(480, 900), Color4B(137, 139, 151, 255), 4));

    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(near(at(70.0f + i * 100, 720), i % 2 ? kCyan : kYellow)) << "cell " << i;

    // The label's ink is inside its box; just above the box is background.
    const Rect box = title->getBoundingBox();
    int ink = 0;
    for (float x = box.getMinX(); x < box.getMaxX(); x += 1)
        for (float y = box.getMinY(); y < box.getMaxY(); y += 1)
            if (at(x, y).r > 200) ++ink;
    EXPECT_GT(ink, 500);
    EXPECT_TRUE(near(at(320, box.getMaxY() + 4), kBackground));

    // The bar covers 40 % of its 400 units.
    int filled = 0;
    for (int x = 100; x < 540; ++x)
        if (near(at(static_cast<float>(x), 400), kOrange, 8)) ++filled;
    EXPECT_NEAR(filled, 160, 2);
    EXPECT_TRUE(near(at(125, 400), kOrange));
    EXPECT_TRUE(near(at(275, 400), kOrange));
    EXPECT_TRUE(near(at(290, 400), kBackground));

    // The clipped child shows only inside the clip.
    EXPECT_TRUE(near(at(300, 210), Color4B(230, 40, 200, 255)));
    EXPECT_TRUE(near(at(222, 210), Color4B(230, 40, 200, 255)));
    EXPECT_TRUE(near(at(217, 210), kBackground));
    EXPECT_TRUE(near(at(190, 210), kBackground));
    EXPECT_TRUE(near(at(450, 210), kBackground));

    // The PNG holds the frame that was drawn.
    SDL_Surface* png = IMG_Load(shot.c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 640);
    EXPECT_EQ(png->h, 1136);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
    const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + (1136 - 720) * rgba->pitch + 70 * 4;
    EXPECT_TRUE(near(Color4B(p[0], p[1], p[2], p[3]), kYellow));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(png);
}

TEST_F(RenderTest, LetterboxBordersStayBlackAndSpritesDoNotReachThem) {
    // A wide target: the design area is 640 x 1136 pixels in the middle, 180 black pixels each side.
    host_ = std::make_unique<HeadlessHost>(1000, 1136);
    ASSERT_TRUE(host_->init());
    writePng("white.png", 64, 64, kWhite);
    RefPtr<Sprite> overhang = Sprite::create("white.png");
    overhang->setPosition(0, 568);  // half of it left of the design area
    scene_->addChild(overhang.get());
    host_->setClearColor(Color4B(90, 90, 90, 255));
    host_->draw();

    const Color4B black(0, 0, 0, 255);
    EXPECT_TRUE(near(host_->readPixel(100, 568), black));
    EXPECT_TRUE(near(host_->readPixel(170, 568), black));  // where the sprite would be without the clip
    EXPECT_TRUE(near(host_->readPixel(900, 568), black));
    EXPECT_TRUE(near(host_->readPixel(185, 568), kWhite));
    EXPECT_TRUE(near(host_->readPixel(500, 10), kBackground));
    EXPECT_TRUE(near(at(639, 1135), kBackground));
    EXPECT_TRUE(near(at(-2, 10), black));
}

// Draws solid quads given in design units, as the game's colour layers and fill sprites do.
class SolidQuads : public Node {
  public:
    explicit SolidQuads(std::vector<Vertex> v) : v_(std::move(v)) {}
    void draw(Renderer& r, const AffineTransform&, float) override {
        r.drawQuads(nullptr, v_.data(), static_cast<int>(v_.size() / 4));
    }

  private:
    std::vector<Vertex> v_;
};

std::vector<Vertex> quad(Vec2 bl, Vec2 br, Vec2 tl, Vec2 tr, Color4B left, Color4B right) {
    return {{bl, left}, {br, right}, {tl, left}, {tr, right}};
}

TEST_F(RenderTest, SolidQuadsShowTheirShapeColourAndAlphaUprightOrNot) {
    // Each case is one frame; its quad joins the background layer's batch, which the renderer fills as
    // rectangles only when every quad in it is an upright one of one colour.
    const Color4B red(230, 30, 30, 255), blue(30, 30, 230, 255), halfWhite(255, 255, 255, 128);
    const Color4B blended(138, 140, 152, 255);  // half white over the background
    struct Probe {
        Vec2 at;
        Color4B expected;
    };
    struct Case {
        const char* name;
        std::vector<Vertex> quads;
        std::vector<Probe> probes;
    } cases[] = {
        {"opaque",
         quad({100, 100}, {200, 100}, {100, 200}, {200, 200}, kOrange, kOrange),
         {{{150, 150}, kOrange}, {{102, 102}, kOrange}, {{198, 198}, kOrange}, {{205, 150}, kBackground}}},
        {"translucent",
         quad({300, 100}, {400, 100}, {300, 200}, {400, 200}, halfWhite, halfWhite),
         {{{350, 150}, blended}, {{295, 150}, kBackground}}},
        {"diamond",
         quad({150, 450}, {200, 500}, {100, 500}, {150, 550}, kOrange, kOrange),
         {{{150, 500}, kOrange}, {{110, 460}, kBackground}, {{190, 540}, kBackground}}},
        {"two colours",
         quad({300, 450}, {500, 450}, {300, 550}, {500, 550}, red, blue),
         {{{302, 500}, red}, {{498, 500}, blue}}},
    };
    for (const Case& c : cases) {
        RefPtr<SolidQuads> quads(new SolidQuads(c.quads));
        scene_->addChild(quads.get());
        host_->draw();
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(at(p.at.x, p.at.y), p.expected, 8))
                << c.name << " at " << p.at.x << "," << p.at.y;
        quads->removeFromParent();
    }
}

// An opaque image (a JPEG) is copied rather than blended when drawn at full opacity; faded, or tinted
// translucent, it must still blend like any other.
TEST_F(RenderTest, AnOpaqueImageCoversWhenWholeAndBlendsWhenFaded) {
    const Color4B court(200, 120, 40, 255);
    writeJpeg("court.jpg", 64, 64, court);
    RefPtr<Sprite> whole = Sprite::create("court.jpg");
    whole->setPosition(100, 100);
    RefPtr<Sprite> faded = Sprite::create("court.jpg");
    faded->setPosition(300, 100);
    faded->setOpacity(128);
    scene_->addChild(whole.get());
    scene_->addChild(faded.get());
    RefPtr<Sprite> again = Sprite::create("court.jpg");  // the same texture whole again after the fade
    again->setPosition(500, 100);
    scene_->addChild(again.get());
    host_->draw();
    auto half = [](int a, int b) { return static_cast<uint8_t>((a * 128 + b * 127) / 255); };
    const Color4B mixed(half(court.r, kBackground.r), half(court.g, kBackground.g),
                        half(court.b, kBackground.b), 255);
    EXPECT_TRUE(near(at(100, 100), court, 6));
    EXPECT_TRUE(near(at(300, 100), mixed, 6));
    EXPECT_TRUE(near(at(500, 100), court, 6));
    EXPECT_TRUE(near(at(100, 140), kBackground));
}

// --- batching ---------------------------------------------------------------------------------------

// What a frame submits: quads of texture 1 or 2 (0: solid), clips pushed and popped.
struct Op {
    enum Kind { Quads, Push, Pop } kind;
    int texture = 0;
    int count = 1;
};

struct BatchCase {
    const char* name;
    std::vector<Op> ops;
    int drawCalls;
};

void PrintTo(const BatchCase& c, std::ostream* os) {
    *os << c.name;
}

class BatchTest : public MediaTest, public ::testing::WithParamInterface<BatchCase> {};

void submit(Renderer& r, const std::vector<Op>& ops, Texture* a, Texture* b) {
    r.beginFrame(Color4B(0, 0, 0, 255));
    float x = 0;
    for (const Op& op : ops) {
        if (op.kind == Op::Push) r.pushClip(Rect(0, 0, 600, 1000));
        if (op.kind == Op::Pop) r.popClip();
        if (op.kind != Op::Quads) continue;
        std::vector<Vertex> v;
        for (int q = 0; q < op.count; ++q, x += 10) {
            const Color4B c(255, 255, 255, 255);
            v.push_back({{x, 0}, c, 0, 1});
            v.push_back({{x + 8, 0}, c, 1, 1});
            v.push_back({{x, 8}, c, 0, 0});
            v.push_back({{x + 8, 8}, c, 1, 0});
        }
        r.drawQuads(op.texture == 0 ? nullptr : op.texture == 1 ? a : b, v.data(), op.count);
    }
    r.endFrame();
}

TEST_P(BatchTest, MergesConsecutiveQuadsOfOneTextureAndOneClip) {
    SdlTextureLoader loader;
    TextureCache::getInstance()->setLoader(&loader);
    Texture* a = TextureCache::getInstance()->addImage(writePng("a.png", 8, 8, kYellow));
    Texture* b = TextureCache::getInstance()->addImage(writePng("b.png", 8, 8, kCyan));
    std::unique_ptr<SdlRenderer> sdl = SdlRenderer::createOffscreen(640, 1136);
    ASSERT_NE(sdl, nullptr);
    NullRenderer null;

    int quads = 0;
    for (const Op& op : GetParam().ops)
        if (op.kind == Op::Quads) quads += op.count;
    // The real backend counts SDL_RenderGeometry calls; the null one must agree with it.
    for (Renderer* r : {static_cast<Renderer*>(sdl.get()), static_cast<Renderer*>(&null)}) {
        submit(*r, GetParam().ops, a, b);
        EXPECT_EQ(r->getStats().drawCalls, GetParam().drawCalls) << (r == &null ? "null" : "sdl");
        EXPECT_EQ(r->getStats().quads, quads);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, BatchTest,
    ::testing::Values(BatchCase{"OneTextureThrice", {{Op::Quads, 1}, {Op::Quads, 1}, {Op::Quads, 1}}, 1},
                      BatchCase{"ABatchThenMore", {{Op::Quads, 1, 20}, {Op::Quads, 1, 2}}, 1},
                      BatchCase{"TextureChanges", {{Op::Quads, 1}, {Op::Quads, 2}, {Op::Quads, 1}}, 3},
                      BatchCase{"SolidQuadsMerge", {{Op::Quads, 0}, {Op::Quads, 0, 3}}, 1},
                      BatchCase{"SolidThenTextured", {{Op::Quads, 0}, {Op::Quads, 1}}, 2},
                      BatchCase{"ClipBreaksABatch",
                                {{Op::Quads, 1}, {Op::Push}, {Op::Quads, 1}, {Op::Pop}, {Op::Quads, 1}},
                                3},
                      BatchCase{"ClipChangeBreaksEvenWithNothingInside",
                                {{Op::Quads, 1}, {Op::Push}, {Op::Pop}, {Op::Quads, 1}},
                                2},
                      BatchCase{"NothingDrawn", {{Op::Push}, {Op::Pop}}, 0}),
    [](const ::testing::TestParamInfo<BatchCase>& info) { return info.param.name; });

TEST_F(RenderTest, SpriteBatchIsOneCallAndSeparateSpritesAreMergedOnlyWhenAdjacent) {
    writePng("a.png", 16, 16, kYellow);
    writePng("b.png", 16, 16, kCyan);
    RefPtr<SpriteBatchNode> batch = SpriteBatchNode::create("a.png");
    for (int i = 0; i < 30; ++i) {
        RefPtr<Sprite> s = Sprite::createWithTexture(batch->getTexture());
        s->setPosition(20.0f + i * 20, 100);
        batch->addChild(s.get());
    }
    scene_->addChild(batch.get());
    for (const char* f : {"a.png", "a.png", "b.png", "a.png"}) {
        RefPtr<Sprite> s = Sprite::create(f);
        s->setPosition(300, 300);
        scene_->addChild(s.get());
    }
    Renderer::Stats stats = host_->draw();
    // Background, the batch and the first two sprites (one texture, adjacent), b, a.
    EXPECT_EQ(stats.drawCalls, 4);
    EXPECT_EQ(stats.quads, 1 + 30 + 4);
}

// --- clipping ---------------------------------------------------------------------------------------

struct ClipCase {
    const char* name;
    Size frame;               // target pixels
    std::vector<Rect> clips;  // pushed in order, design units
    Rect expected;            // what shows, design units
};

void PrintTo(const ClipCase& c, std::ostream* os) {
    *os << c.name;
}

class ClipTest : public MediaTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(ClipTest, DrawsOnlyInsideTheIntersectionOfNestedClips) {
    const ClipCase& c = GetParam();
    HeadlessHost host(static_cast<int>(c.frame.x), static_cast<int>(c.frame.y));
    ASSERT_TRUE(host.init());
    host.draw();  // sets the director's frame size and viewport

    SdlRenderer& r = *host.getRenderer();
    const Size design = director()->getDesignResolutionSize();
    r.setViewport(director()->getViewport(), design);
    r.beginFrame(Color4B(0, 0, 80, 255));
    for (const Rect& clip : c.clips)
        r.pushClip(clip);
    const Color4B red(255, 0, 0, 255);
    Vertex v[4] = {{{0, 0}, red, 0, 1},
                   {{design.x, 0}, red, 1, 1},
                   {{0, design.y}, red, 0, 0},
                   {{design.x, design.y}, red, 1, 0}};
    r.drawQuads(nullptr, v, 1);
    for (size_t i = 0; i < c.clips.size(); ++i)
        r.popClip();
    r.endFrame();
    r.present();

    // Sample a grid of design points a little away from the expected edges.
    const float margin = 3.0f / director()->getViewport().scale;
    for (float x = 5; x < design.x; x += 37) {
        for (float y = 5; y < design.y; y += 41) {
            const Rect& e = c.expected;
            const bool inside = x > e.getMinX() + margin && x < e.getMaxX() - margin &&
                                y > e.getMinY() + margin && y < e.getMaxY() - margin;
            const bool outside = x < e.getMinX() - margin || x > e.getMaxX() + margin ||
                                 y < e.getMinY() - margin || y > e.getMaxY() + margin;
            const Color4B got = host.readDesignPixel(Vec2(x, y));
            if (inside) {
                EXPECT_TRUE(near(got, red)) << x << ", " << y;
            } else if (outside) {
                EXPECT_TRUE(near(got, Color4B(0, 0, 80, 255))) << x << ", " << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, ClipTest,
    ::testing::Values(
        ClipCase{"One", {640, 1136}, {Rect(100, 200, 300, 400)}, Rect(100, 200, 300, 400)},
        ClipCase{"NestedIntersect",
                 {640, 1136},
                 {Rect(100, 200, 300, 400), Rect(250, 100, 300, 300)},
                 Rect(250, 200, 150, 200)},
        ClipCase{"HalfScale", {320, 568}, {Rect(100, 100, 200, 200)}, Rect(100, 100, 200, 200)},
        ClipCase{"Letterboxed", {1000, 1136}, {Rect(0, 0, 320, 568)}, Rect(0, 0, 320, 568)},
        ClipCase{"DisjointIsEmpty", {640, 1136}, {Rect(0, 0, 100, 100), Rect(300, 300, 50, 50)}, Rect()}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return info.param.name; });

}  // namespace
}  // namespace engine
