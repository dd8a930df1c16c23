/*
 * Checks two shortcuts of the SDL renderer against real pixels of a 200 x 100 offscreen target:
 * skipping a frame equal to the last one, and leaving out the clear when the first quad hides it.
 * For the skip, a test draws a small scene, writes a marker pixel straight into the target and
 * draws again; a surviving marker means nothing was drawn, and the drawn-frame counter must agree.
 * A parameterised test changes one thing between two frames and expects exactly one more drawn
 * frame. For the clear, each case draws a single quad over a target filled with the marker colour
 * and compares sample pixels with the colours expected there.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <new>

#include "engine/sdl_renderer.h"
#include "engine/sdl_texture_loader.h"
#include "engine/texture.h"
#include "media_fixture.h"

namespace engine {
namespace {

using testing::MediaTest;
using testing::near;

const Color4B kBlack{0, 0, 0, 255};
const Color4B kClear{20, 24, 48, 255};
const Color4B kYellow{250, 210, 40, 255};
const Color4B kCyan{40, 200, 230, 255};
const Color4B kMarker{255, 0, 255, 255};

// The fill stores the given alpha as it is, without blending. SDL gives a surface whose format has
// alpha the blend mode BLEND by default, so even one filled with alpha 255 counts as blended until
// its mode is changed.
SDL_Surface* filledSurface(Color4B c, int w = 8, int h = 8) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    return s;
}

// What a frame draws: a textured quad under a solid one, optionally inside a clip.
struct Scene {
    // Moves the textured quad only; the solid box stays where it is.
    Vec2 offset;
    Color4B tint{255, 255, 255, 255};
    Color4B clear = kClear;
    bool clipped = false;
};

// A window-like renderer: an offscreen one with unchanged frames skipped. Its texture lives in a slot of
// its own, so a test can destroy it and make another at the very same address.
class UnchangedFrameTest : public MediaTest {
  protected:
    void SetUp() override {
        MediaTest::SetUp();
        renderer_ = SdlRenderer::createOffscreen(200, 100);
        ASSERT_NE(renderer_, nullptr);
        renderer_->setSkipUnchanged(true);
        texture_ = makeTexture(kYellow);
    }
    // The texture was built with placement new in a plain byte array, so nothing else runs its
    // destructor; this has to happen by hand.
    void TearDown() override {
        texture_->~Texture();
        renderer_.reset();
        MediaTest::TearDown();
    }

  public:  // for the cases below
    // Builds into the slot without destroying what is there and without setting texture_. A caller
    // that replaces the texture must run the old destructor first and store the returned pointer
    // itself.
    Texture* makeTexture(Color4B c) {
        auto* t = new (slot_) Texture("yellow", 8, 8);
        t->setBackendData(std::make_unique<SdlTextureData>(filledSurface(c)));
        return t;
    }

    // Submits one whole frame in the order the renderer is used: begin, clip, quads, pop the clip,
    // end, present. Equal scenes give equal calls, so a difference between two frames comes from
    // the scene, the texture or the renderer's state.
    void draw(const Scene& s) {
        renderer_->beginFrame(s.clear);
        // Spans x from 0 to 150, so the image, which ends at 120, stays whole and the box, which
        // starts at 150, is cut away.
        if (s.clipped) renderer_->pushClip(Rect(0, 0, 150, 100));
        const Vec2 o = s.offset;
        // Corners run bottom left, bottom right, top left, top right. Design y grows upwards while
        // v grows down the image, so y = 0 takes v = 1.
        const Vertex image[4] = {{Vec2(0, 0) + o, s.tint, 0, 1},
                                 {Vec2(120, 0) + o, s.tint, 1, 1},
                                 {Vec2(0, 100) + o, s.tint, 0, 0},
                                 {Vec2(120, 100) + o, s.tint, 1, 0}};
        renderer_->drawQuads(texture_, image, 1);
        const Color4B cyan = kCyan;
        const Vertex box[4] = {
            {Vec2(150, 10), cyan}, {Vec2(190, 10), cyan}, {Vec2(150, 50), cyan}, {Vec2(190, 50), cyan}};
        renderer_->drawQuads(nullptr, box, 1);
        if (s.clipped) renderer_->popClip();
        renderer_->endFrame();
        renderer_->present();
    }
    // A pixel no frame draws like this: whether it survives says whether the last frame drew.
    void mark(int x, int y) {
        SDL_Surface* s = renderer_->getSurface();
        // Writes behind the renderer's back, with y counted from the top row. The pitch is in
        // bytes and a pixel takes 4, hence the division to get pixels per row.
        static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
            SDL_MapRGBA(s->format, kMarker.r, kMarker.g, kMarker.b, kMarker.a);
    }
    bool marked(int x, int y) const { return renderer_->readPixel(x, y) == kMarker; }

    std::unique_ptr<SdlRenderer> renderer_;
    // Raw storage aligned for a Texture; the array itself neither constructs nor destroys one.
    alignas(Texture) std::byte slot_[sizeof(Texture)];
    Texture* texture_ = nullptr;
};

TEST_F(UnchangedFrameTest, TheSameFrameAgainDrawsNothingAndKeepsItsStats) {
    draw({});
    const uint64_t drawn = renderer_->getDrawnFrames();
    // A copy, so the numbers of the drawn frame can be compared with those reported after two
    // skipped ones.
    const Renderer::Stats stats = renderer_->getStats();
    EXPECT_EQ(stats.quads, 2);
    EXPECT_EQ(stats.drawCalls, 2);
    mark(10, 10);   // under the image
    mark(195, 90);  // under the clear colour
    draw({});
    draw({});
    EXPECT_EQ(renderer_->getDrawnFrames(), drawn);
    EXPECT_TRUE(marked(10, 10));
    EXPECT_TRUE(marked(195, 90));
    EXPECT_EQ(renderer_->getStats().quads, stats.quads);
    EXPECT_EQ(renderer_->getStats().drawCalls, stats.drawCalls);

    // Told its contents are gone, it draws the same frame again.
    renderer_->redrawNextFrame();
    draw({});
    EXPECT_EQ(renderer_->getDrawnFrames(), drawn + 1);
    EXPECT_TRUE(near(renderer_->readPixel(10, 10), kYellow));
    EXPECT_TRUE(near(renderer_->readPixel(195, 90), kClear));
}

// One difference between two frames. It may edit the scene for the next draw or act on the test's
// own renderer and texture, which leaves the submitted vertices as they were.
struct Change {
    const char* name;
    std::function<void(UnchangedFrameTest&, Scene&)> apply;
};

class FrameChangeTest : public UnchangedFrameTest, public ::testing::WithParamInterface<Change> {};

// GoogleTest finds this by argument lookup and prints the name in its messages instead of the raw
// bytes of the struct.
void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(FrameChangeTest, AFrameThatDiffersInAnyWayDraws) {
    Scene scene;
    draw(scene);
    draw(scene);
    const uint64_t drawn = renderer_->getDrawnFrames();
    // Pixel 195 is right of both the image, which ends at 120, and the box, which ends at 190, so
    // a drawn frame puts the clear colour over the marker in all these cases.
    mark(195, 90);
    GetParam().apply(*this, scene);
    draw(scene);
    EXPECT_EQ(renderer_->getDrawnFrames(), drawn + 1);
    EXPECT_FALSE(marked(195, 90));
    // And the changed frame, repeated, is skipped in its turn.
    mark(195, 90);
    draw(scene);
    EXPECT_EQ(renderer_->getDrawnFrames(), drawn + 1);
    EXPECT_TRUE(marked(195, 90));
}

// The differences are as small as they can be where that is possible: one step of blue in the tint
// (255 to 254) or in the clear colour (48 to 49). A comparison with any tolerance would miss them.
INSTANTIATE_TEST_SUITE_P(
    Changes, FrameChangeTest,
    ::testing::Values(
        Change{"AMovedQuad", [](UnchangedFrameTest&, Scene& s) { s.offset = Vec2(1, 0); }},
        Change{"AQuadsColour", [](UnchangedFrameTest&, Scene& s) { s.tint = Color4B(255, 255, 254, 255); }},
        Change{"TheClearColour", [](UnchangedFrameTest&, Scene& s) { s.clear = Color4B(20, 24, 49, 255); }},
        Change{"AClip", [](UnchangedFrameTest&, Scene& s) { s.clipped = true; }},
        Change{"TheViewport",
               [](UnchangedFrameTest& t, Scene&) {
                   Viewport v;  // moved a pixel, the same scale
                   v.width = 200;
                   v.height = 100;
                   v.offsetX = 1;
                   // The vertices stay the same in design units; only their mapping to pixels
                   // differs.
                   t.renderer_->setViewport(v, Size(200, 100));
               }},
        Change{"ATexturesPixelsReplaced",
               [](UnchangedFrameTest& t, Scene&) {
                   // The Texture object and its address stay the same, so the pointer passed to
                   // drawQuads cannot reveal this change.
                   t.texture_->setBackendData(std::make_unique<SdlTextureData>(filledSurface(kCyan)));
               }},
        Change{"ATexturesLayout",
               [](UnchangedFrameTest& t, Scene&) { t.texture_->setLayout(Size(8, 8), Rect(0, 0, 8, 4)); }},
        Change{"ATextureDestroyedAndAnotherMadeAtItsAddress",
               [](UnchangedFrameTest& t, Scene&) {
                   Texture* old = t.texture_;
                   old->~Texture();
                   t.texture_ = t.makeTexture(kCyan);
                   // Proves the case tests what it claims: with the address equal, a comparison by
                   // pointer would take the new texture for the old one.
                   ASSERT_EQ(t.texture_, old);
               }}),
    [](const ::testing::TestParamInfo<Change>& info) { return info.param.name; });

// The counter alone would not notice a frame drawn with pixels kept from the destroyed texture, so
// this looks at the colour itself.
TEST_F(UnchangedFrameTest, ATextureRemadeAtItsAddressShowsItsOwnPixels) {
    draw({});
    EXPECT_TRUE(near(renderer_->readPixel(10, 10), kYellow));
    texture_->~Texture();
    texture_ = makeTexture(kCyan);
    draw({});
    EXPECT_TRUE(near(renderer_->readPixel(10, 10), kCyan));
}

// --- the first pass -----------------------------------------------------------------------------------

// The clear is left out only where the first quad hides it: drawn over what was there before, a frame shows
// the clear colour wherever its first quad is translucent, short of an edge or clipped.
struct FirstQuadCase {
    const char* name;
    Rect rect;  // design units, on a 100 x 100 design area letterboxed in 200 x 100 pixels
    // Vertex colour of all four corners; with an image it tints the image's pixels.
    Color4B color;
    enum Image { kNone, kOpaqueImage, kTranslucentImage } image;
    Rect clip;  // none when empty
    // The design area's left column, top row and right half.
    Color4B left, top, right;
};

void PrintTo(const FirstQuadCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstQuadTest : public MediaTest, public ::testing::WithParamInterface<FirstQuadCase> {};

// The viewport puts design x at pixel 50 + x, so the design area fills columns 50 to 149 and black
// bars lie on both sides. Pixel 50 is its left column, row 0 its top row, and pixel 120 is about
// design x 70, right of a clip that ends at 50.
TEST_P(FirstQuadTest, TheClearShowsWhereverTheFirstQuadDoesNotHideIt) {
    const FirstQuadCase& c = GetParam();
    std::unique_ptr<SdlRenderer> r = SdlRenderer::createOffscreen(200, 100);
    ASSERT_NE(r, nullptr);
    Viewport v;
    v.width = 100;
    v.height = 100;
    v.offsetX = 50;
    r->setViewport(v, Size(100, 100));
    // What was on the target before: every pixel of it must be drawn over.
    SDL_Surface* s = r->getSurface();
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, kMarker.r, kMarker.g, kMarker.b, kMarker.a));
    // Stays null for kNone, and the quad is then drawn in its vertex colour alone.
    RefPtr<Texture> image;
    if (c.image != FirstQuadCase::kNone) {
        const bool opaque = c.image == FirstQuadCase::kOpaqueImage;
        SDL_Surface* pixels = filledSurface(opaque ? kCyan : Color4B(40, 200, 230, 128));
        // How decoding marks a picture with no transparent pixel.
        if (opaque) SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
        image = RefPtr<Texture>(new Texture("image", 8, 8));
        image->setBackendData(std::make_unique<SdlTextureData>(pixels));
    }

    r->beginFrame(kClear);
    if (c.clip.size.x > 0) r->pushClip(c.clip);
    const Rect& q = c.rect;
    const Vertex quad[4] = {{Vec2(q.getMinX(), q.getMinY()), c.color, 0, 1},
                            {Vec2(q.getMaxX(), q.getMinY()), c.color, 1, 1},
                            {Vec2(q.getMinX(), q.getMaxY()), c.color, 0, 0},
                            {Vec2(q.getMaxX(), q.getMaxY()), c.color, 1, 0}};
    r->drawQuads(image.get(), quad, 1);
    if (c.clip.size.x > 0) r->popClip();
    r->endFrame();
    r->present();

    // Columns 49 and 150 touch the design area. The quad from -20 to 120 would cover pixels 30 to
    // 169 if it were not held inside the viewport, so these catch a spill into the bars.
    for (int x : {0, 10, 49, 150, 199})
        for (int y : {0, 50, 99})
            EXPECT_TRUE(near(r->readPixel(x, y), kBlack)) << x << ", " << y;
    EXPECT_TRUE(near(r->readPixel(50, 50), c.left));
    EXPECT_TRUE(near(r->readPixel(75, 0), c.top));
    EXPECT_TRUE(near(r->readPixel(120, 50), c.right));
}

// Cyan at alpha 128 over the clear colour: red is (40 * 128 + 20 * 127) / 255 = 30, green 112 and
// blue 139.
const Color4B kHalfCyan{static_cast<uint8_t>((40 * 128 + 20 * 127) / 255),
                        static_cast<uint8_t>((200 * 128 + 24 * 127) / 255),
                        static_cast<uint8_t>((230 * 128 + 48 * 127) / 255), 255};
// A white tint, which leaves the image's own colour and alpha unchanged.
const Color4B kOpaque{255, 255, 255, 255};

// Translucency comes from three places with the same result: the vertex colour, the tint over an
// opaque image, and the image's own alpha. An image marked opaque therefore hides the clear only
// if its tint is opaque too.
INSTANTIATE_TEST_SUITE_P(
    Frames, FirstQuadTest,
    ::testing::Values(
        FirstQuadCase{
            "OpaqueOverAll", Rect(0, 0, 100, 100), kCyan, FirstQuadCase::kNone, {}, kCyan, kCyan, kCyan},
        FirstQuadCase{"OpaqueBeyondAll",
                      Rect(-20, -20, 140, 140),
                      kCyan,
                      FirstQuadCase::kNone,
                      {},
                      kCyan,
                      kCyan,
                      kCyan},
        FirstQuadCase{
            "ShortOfTheLeftEdge", Rect(1, 0, 99, 100), kCyan, FirstQuadCase::kNone, {}, kClear, kCyan, kCyan},
        FirstQuadCase{
            "ShortOfTheTop", Rect(0, 0, 100, 99), kCyan, FirstQuadCase::kNone, {}, kCyan, kClear, kCyan},
        FirstQuadCase{"Translucent",
                      Rect(0, 0, 100, 100),
                      Color4B(40, 200, 230, 128),
                      FirstQuadCase::kNone,
                      {},
                      kHalfCyan,
                      kHalfCyan,
                      kHalfCyan},
        FirstQuadCase{"InsideAClip", Rect(0, 0, 100, 100), kCyan, FirstQuadCase::kNone, Rect(0, 0, 50, 100),
                      kCyan, kCyan, kClear},
        FirstQuadCase{"AnOpaqueImage",
                      Rect(0, 0, 100, 100),
                      kOpaque,
                      FirstQuadCase::kOpaqueImage,
                      {},
                      kCyan,
                      kCyan,
                      kCyan},
        FirstQuadCase{"AnOpaqueImageFaded",
                      Rect(0, 0, 100, 100),
                      Color4B(255, 255, 255, 128),
                      FirstQuadCase::kOpaqueImage,
                      {},
                      kHalfCyan,
                      kHalfCyan,
                      kHalfCyan},
        FirstQuadCase{"ATranslucentImage",
                      Rect(0, 0, 100, 100),
                      kOpaque,
                      FirstQuadCase::kTranslucentImage,
                      {},
                      kHalfCyan,
                      kHalfCyan,
                      kHalfCyan}),
    [](const ::testing::TestParamInfo<FirstQuadCase>& info) { return info.param.name; });

}  // namespace
}  // namespace engine
