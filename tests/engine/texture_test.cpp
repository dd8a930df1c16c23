#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/headless_host.h"
#include "engine/sdl_renderer.h"
#include "engine/sdl_texture_loader.h"
#include "engine/sprite.h"
#include "media_fixture.h"

namespace engine {
namespace {

using testing::MediaTest;
using testing::near;

const Color4B kMagenta{255, 0, 255, 255};
const Color4B kBlack{0, 0, 0, 255};

Color4B surfacePixel(SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    Uint8 r, g, b, a;
    SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], s->format, &r, &g, &b, &a);
    return Color4B(r, g, b, a);
}

class TextureTest : public MediaTest {
  protected:
    void SetUp() override {
        MediaTest::SetUp();
        TextureCache::getInstance()->setLoader(&loader_);
    }
    TextureCache* cache() { return TextureCache::getInstance(); }
    // The file's texture with its pixels decoded, as drawing it would.
    Texture* decoded(const std::string& file) {
        Texture* t = cache()->addImage(file);
        cache()->ensurePixels(t);
        return t;
    }
    SdlTextureLoader loader_;
};

TEST_F(TextureTest, DecodesWithoutAnyRendererAndLoadsEachFileOnce) {
    writePng("wide.png", 30, 20, Color4B(10, 20, 30, 255), {{0, 0, 15, 20, Color4B(200, 100, 50, 128)}});
    Texture* t = decoded("wide.png");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->isPlaceholder());
    EXPECT_EQ(t->getPixelsWide(), 30);
    EXPECT_EQ(t->getPixelsHigh(), 20);
    SDL_Surface* s = getTextureSurface(t);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(near(surfacePixel(s, 2, 2), Color4B(200, 100, 50, 128), 0));  // alpha kept
    EXPECT_TRUE(near(surfacePixel(s, 29, 19), Color4B(10, 20, 30, 255), 0));

    // An absolute path names the same file, but is its own key.
    EXPECT_EQ(cache()->addImage("wide.png"), t);
    EXPECT_EQ(cache()->size(), 1u);
    EXPECT_EQ(cache()->addImage(path("wide.png"))->getPixelsWide(), 30);

    RefPtr<Sprite> sprite = Sprite::create("wide.png");
    EXPECT_EQ(sprite->getContentSize(), Size(30, 20));
}

TEST_F(TextureTest, DecodesJpeg) {
    // An odd width, so the decoded rows carry padding; a block of another colour, so the channels and the
    // rows must land where they belong.
    const Color4B court(200, 120, 40, 255), line(30, 90, 220, 255);
    Texture* t = decoded(writeImage("court.jpg", 45, 24, court, {{0, 16, 45, 8, line}}, true));
    ASSERT_FALSE(t->isPlaceholder());
    EXPECT_EQ(t->getContentSize(), Size(45, 24));
    SDL_Surface* s = getTextureSurface(t);
    ASSERT_NE(s, nullptr);
    for (int x : {0, 22, 44}) {
        EXPECT_TRUE(near(surfacePixel(s, x, 4), court, 8)) << x;
        EXPECT_TRUE(near(surfacePixel(s, x, 21), line, 8)) << x;
    }
}

TEST_F(TextureTest, MissingOrBrokenImageGivesTheCheckerAndOneLogLine) {
    std::ofstream(path("broken.png")) << "not an image";
    for (const char* file : {"missing.png", "broken.png"}) {
        SCOPED_TRACE(file);
        clearLogs();
        Texture* t = cache()->addImage(file);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->isPlaceholder());
        EXPECT_EQ(t->getPixelsWide(), TextureCache::kPlaceholderSize);
        EXPECT_EQ(t->getPixelsHigh(), TextureCache::kPlaceholderSize);
        EXPECT_EQ(cache()->addImage(file), t);
        RefPtr<Sprite> cut = Sprite::create(file, Rect(0, 0, 10, 300));
        EXPECT_EQ(cut->getContentSize(), Size(64, 64));
        EXPECT_EQ(countLog(file), 1);

        SDL_Surface* s = getTextureSurface(t);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(near(surfacePixel(s, 0, 0), kMagenta, 0));
        EXPECT_TRUE(near(surfacePixel(s, 8, 0), kBlack, 0));
        EXPECT_TRUE(near(surfacePixel(s, 8, 8), kMagenta, 0));
        EXPECT_TRUE(near(surfacePixel(s, 63, 0), kBlack, 0));
    }
}

// A file cut short behind a whole header: the JPEG decoder would draw the missing rows grey, and neither
// decoder would say a word. It is a decode failure: the checker, and a line naming the file.
TEST_F(TextureTest, AnImageCutShortShowsTheCheckerWithALogLine) {
    HeadlessHost host(64, 64);
    ASSERT_TRUE(host.init());
    director()->setDesignResolutionSize(64, 64, ResolutionPolicy::SHOW_ALL);
    Scene* scene = runScene();
    for (const char* file : {"cut.jpg", "cut.png"}) {
        SCOPED_TRACE(file);
        clearLogs();
        // Detail all over, so most of the file is image data and the cut falls inside it.
        SDL_Surface* pattern = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(pattern, nullptr);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                static_cast<Uint32*>(pattern->pixels)[y * pattern->pitch / 4 + x] =
                    SDL_MapRGBA(pattern->format, static_cast<Uint8>(x * 37 ^ y * 11),
                                static_cast<Uint8>(x * y * 5), static_cast<Uint8>(y * 29 + x), 255);
        const std::string full = path(file);
        const bool jpeg = std::string(file).ends_with(".jpg");
        ASSERT_EQ(jpeg ? IMG_SaveJPG(pattern, full.c_str(), 95) : IMG_SavePNG(pattern, full.c_str()), 0);
        SDL_FreeSurface(pattern);
        std::filesystem::resize_file(full, std::filesystem::file_size(full) * 6 / 10);

        RefPtr<Sprite> s = Sprite::create(file);
        s->setPosition(32, 32);
        scene->addChild(s.get());
        host.draw();
        EXPECT_TRUE(near(host.readPixel(2, 2), kMagenta));
        EXPECT_TRUE(near(host.readPixel(10, 2), kBlack));
        EXPECT_EQ(countLog(std::string("cannot decode \"") + file), 1);
        EXPECT_EQ(countLog("texture:"), 1);
        s->removeFromParent();
    }
}

TEST_F(TextureTest, TexturesSurviveTheirRendererAndDrawInTheNextOne) {
    writePng("green.png", 8, 8, Color4B(0, 200, 0, 255));
    Texture* t = decoded("green.png");
    auto drawOnce = [&](SdlRenderer& r) {
        const Color4B white(255, 255, 255, 255);
        Vertex v[4] = {
            {{0, 0}, white, 0, 1}, {{16, 0}, white, 1, 1}, {{0, 16}, white, 0, 0}, {{16, 16}, white, 1, 0}};
        r.beginFrame(Color4B(0, 0, 0, 255));
        r.drawQuads(t, v, 1);
        r.endFrame();
        r.present();
        return r.readPixel(8, 8);
    };
    {
        std::unique_ptr<SdlRenderer> first = SdlRenderer::createOffscreen(16, 16);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(near(drawOnce(*first), Color4B(0, 200, 0, 255)));
    }
    // The first renderer took its SDL textures with it; the second uploads its own.
    std::unique_ptr<SdlRenderer> second = SdlRenderer::createOffscreen(16, 16);
    EXPECT_TRUE(near(drawOnce(*second), Color4B(0, 200, 0, 255)));
    // Dropping a texture while its renderer lives releases its SDL texture (sanitizers watch this).
    cache()->removeAllTextures();
    EXPECT_EQ(cache()->size(), 0u);
}

TEST_F(TextureTest, PixelsReleasedAfterUploadStillDrawFromTheRenderersCopy) {
    // The browser's setting: its heap would otherwise hold every picture twice.
    struct Release {
        Release() { SdlTextureData::setReleasePixelsAfterUpload(true); }
        ~Release() { SdlTextureData::setReleasePixelsAfterUpload(false); }
    } release;
    writePng("blue.png", 8, 8, Color4B(0, 0, 200, 255));
    Texture* t = cache()->addImage("blue.png");
    ASSERT_NE(t, nullptr);  // decoded and uploaded when first drawn
    std::unique_ptr<SdlRenderer> r = SdlRenderer::createOffscreen(16, 16);
    ASSERT_NE(r, nullptr);
    const Color4B white(255, 255, 255, 255);
    Vertex v[4] = {
        {{0, 0}, white, 0, 1}, {{16, 0}, white, 1, 1}, {{0, 16}, white, 0, 0}, {{16, 16}, white, 1, 0}};
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        r->beginFrame(Color4B(0, 0, 0, 255));
        cache()->ensurePixels(t);  // as a sprite's draw does
        r->drawQuads(t, v, 1);
        r->endFrame();
        r->present();
        EXPECT_TRUE(near(r->readPixel(8, 8), Color4B(0, 0, 200, 255)));
        EXPECT_EQ(getTextureSurface(t), nullptr);
    }
    cache()->removeAllTextures();
}

TEST_F(TextureTest, TextureWithoutPixelsOfItsOwnDrawsTheChecker) {
    // Made before any loader was installed: the core's bare placeholder.
    cache()->setLoader(nullptr);
    Texture* bare = cache()->addImage("early.png");
    ASSERT_EQ(getTextureSurface(bare), nullptr);

    HeadlessHost host(64, 64);
    ASSERT_TRUE(host.init());
    director()->setDesignResolutionSize(64, 64, ResolutionPolicy::SHOW_ALL);
    Scene* scene = runScene();
    RefPtr<Sprite> s = Sprite::createWithTexture(bare);
    s->setPosition(32, 32);
    scene->addChild(s.get());
    host.draw();
    EXPECT_TRUE(near(host.readPixel(2, 2), kMagenta));
    EXPECT_TRUE(near(host.readPixel(10, 2), kBlack));
}

// What a scene builds but never shows costs no memory: the size comes from the header, the pixels from the
// first draw. A file whose body is broken behind a good header shows the checker once drawn, with one line.
TEST_F(TextureTest, PixelsAreDecodedWhenFirstDrawn) {
    writePng("later.png", 40, 30, Color4B(0, 200, 0, 255));
    writeJpeg("later.jpg", 24, 16, Color4B(0, 200, 0, 255));
    std::string png = *FileUtils::getInstance()->getDataFromFile(path("later.png"));
    std::ofstream(path("cut.png"), std::ios::binary) << png.substr(0, 40);  // header and no more
    for (const char* file : {"later.png", "later.jpg", "cut.png"}) {
        SCOPED_TRACE(file);
        clearLogs();
        RefPtr<Sprite> s = Sprite::create(file);
        Texture* t = s->getTexture();
        EXPECT_TRUE(t->isPending());
        EXPECT_EQ(Texture::getLiveBytes(), 0u);
        NullRenderer r;
        s->visit(r, AffineTransform::identity(), 1.0f);
        EXPECT_FALSE(t->isPending());
        if (std::string(file) == "cut.png") {
            EXPECT_EQ(s->getContentSize(), Size(40, 30));
            EXPECT_EQ(getTextureSurface(t), nullptr) << "drawn as the checker";
            EXPECT_EQ(countLog("cut.png"), 1);
        } else {
            EXPECT_EQ(Texture::getLiveBytes(),
                      static_cast<size_t>(t->getPixelsWide() * t->getPixelsHigh() * 4));
            EXPECT_EQ(countLog("texture:"), 0);
        }
        cache()->removeAllTextures();
    }
}

// Pictures prepared for a screen to come: made now (a missing file is left to its screen to report), kept
// through scene changes, and handed to the renderer once decoded, as many a frame as its budget takes; one
// whose upload the budget cut short comes again first the next frame.
TEST_F(TextureTest, PreparedPicturesAreKeptAndHandedOverWithinTheBudget) {
    for (const char* f : {"a.png", "b.png", "c.png"})
        writePng(f, 8, 8, Color4B(0, 200, 0, 255));
    clearLogs();
    cache()->prepare({"a.png", "missing.png", "b.png", "c.png"});
    EXPECT_NE(cache()->getTextureForKey("a.png"), nullptr);
    EXPECT_EQ(cache()->getTextureForKey("missing.png"), nullptr);
    EXPECT_EQ(countLog("missing.png"), 0);
    cache()->removeUnusedTextures();
    ASSERT_NE(cache()->getTextureForKey("c.png"), nullptr) << "kept through a scene change";
    EXPECT_EQ(cache()->preparing(), 3u);

    std::vector<std::string> handed;
    bool cutShort = false;
    // A budget of one picture a frame, and the first upload of b cut short once.
    auto frame = [&] {
        cache()->preparePending([&](Texture* t) {
            EXPECT_FALSE(t->isPending()) << t->getName() << " handed over before its decode";
            handed.push_back(t->getName());
            if (t->getName() == "b.png" && !cutShort) {
                cutShort = true;
                return TextureCache::Uploaded::Part;
            }
            return TextureCache::Uploaded::WholeAndFull;
        });
    };
    // The decodes run on workers: frames go by until each is in.
    for (int i = 0; i < 2000 && cache()->preparing() > 0; ++i) {
        const size_t before = handed.size();
        frame();
        EXPECT_LE(handed.size(), before + 1) << "more than the budget in one frame";
        if (handed.size() == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Each once, b twice in a row (its rest first in the next frame); the workers' decodes may finish in
    // any order, and a picture still decoding lets those behind it go first.
    ASSERT_EQ(handed.size(), 4u);
    const auto firstB = std::find(handed.begin(), handed.end(), "b.png");
    ASSERT_NE(firstB, handed.end());
    EXPECT_EQ(*std::next(firstB), "b.png");
    std::vector<std::string> sorted = handed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"a.png", "b.png", "b.png", "c.png"}));
    EXPECT_EQ(cache()->preparing(), 0u);
    EXPECT_EQ(countLog("pictures are ready ahead"), 1);
}

// --- densities -------------------------------------------------------------------------------------

class TextureDensityTest : public TextureTest {
  protected:
    // One picture at 1x, 2x and 3x, each its own colour so a test can see which copy it got.
    void writeSets(const std::string& name, int w, int h) {
        writePng(name, w, h, Color4B(255, 0, 0, 255));
        writePng("2x/" + name, w * 2, h * 2, Color4B(0, 255, 0, 255));
        writePng("3x/" + name, w * 3, h * 3, Color4B(0, 0, 255, 255));
    }
    // A 100 x 100 screen cleared to kScreen, the file's sprite in its middle.
    RefPtr<Sprite> showInTheMiddle(HeadlessHost& host, const std::string& file) {
        EXPECT_TRUE(host.init());
        director()->setDesignResolutionSize(100, 100, ResolutionPolicy::SHOW_ALL);
        host.setClearColor(kScreen);
        RefPtr<Sprite> s = Sprite::create(file);
        s->setPosition(50, 50);
        runScene()->addChild(s.get());
        return s;
    }
    // Draws the running scene: the texture of its first quad, null when nothing showed.
    const Texture* drawScene(NullRenderer& r) {
        r.beginFrame(Color4B());
        director()->drawScene(r);
        r.endFrame();
        return r.getQuads().empty() ? nullptr : r.getQuads().front().texture;
    }
    static constexpr Color4B kScreen{0, 0, 80, 255};
};

TEST_F(TextureDensityTest, ContentSizesAreTheSameAtEverySetAndSpritesKeepTheirsWhenTheSetChanges) {
    writeSets("card.png", 30, 20);
    Texture* t = cache()->addImage("card.png");
    RefPtr<Sprite> whole = Sprite::create("card.png");
    RefPtr<Sprite> cell = Sprite::create("card.png", Rect(10, 5, 10, 10));
    const struct {
        float pixelsPerUnit;
        int set;
        Color4B colour;
    } cases[] = {{1.0f, 1, {255, 0, 0, 255}},
                 {1.6875f, 2, {0, 255, 0, 255}},
                 {2.0f, 2, {0, 255, 0, 255}},
                 {3.375f, 3, {0, 0, 255, 255}},
                 {0.5f, 1, {255, 0, 0, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixelsPerUnit);
        cache()->setScreenScale(c.pixelsPerUnit);
        EXPECT_EQ(cache()->getSet(), c.set);
        EXPECT_EQ(decoded("card.png"), t);  // the same texture object, new pixels
        EXPECT_EQ(t->getContentSize(), Size(30, 20));
        EXPECT_EQ(t->getPixelsWide(), 30 * c.set);
        EXPECT_FLOAT_EQ(t->getDensity(), static_cast<float>(c.set));
        EXPECT_TRUE(near(surfacePixel(getTextureSurface(t), 1, 1), c.colour, 0));
        EXPECT_EQ(whole->getContentSize(), Size(30, 20));
        EXPECT_EQ(cell->getContentSize(), Size(10, 10));
        EXPECT_EQ(Texture::getLiveBytes(), static_cast<size_t>(30 * 20 * 4 * c.set * c.set))
            << "one set alive";
    }
    // The director picks the set from the screen it is given.
    director()->setFrameSize(1280, 2272);
    EXPECT_EQ(cache()->getSet(), 2);
    EXPECT_EQ(countLog("texture:"), 0);
}

TEST_F(TextureDensityTest, AMissingSetFallsBackTo1xWithOneLogLine) {
    writePng("a.png", 8, 8, Color4B(255, 0, 0, 255));
    writePng("b.png", 8, 8, Color4B(255, 0, 0, 255));
    writePng("2x/a.png", 16, 16, Color4B(0, 255, 0, 255));
    cache()->setScreenScale(3.0f);  // no 3x folder at all
    for (const char* name : {"a.png", "b.png"}) {
        Texture* t = cache()->addImage(name);
        EXPECT_FALSE(t->isPlaceholder());
        EXPECT_EQ(t->getContentSize(), Size(8, 8));
    }
    EXPECT_EQ(cache()->addImage("a.png")->getPixelsWide(), 16) << "the densest copy there is";
    EXPECT_EQ(cache()->addImage("b.png")->getPixelsWide(), 8);
    EXPECT_EQ(countLog("no 3x images"), 1);

    // A set folder without the file: one line naming it.
    cache()->removeAllTextures();
    clearLogs();
    cache()->setScreenScale(2.0f);
    EXPECT_EQ(cache()->addImage("b.png")->getPixelsWide(), 8);
    EXPECT_EQ(cache()->addImage("b.png")->getPixelsWide(), 8);
    EXPECT_EQ(countLog("no 2x copy of \"b.png\""), 1);
    EXPECT_EQ(countLog("texture:"), 1);
}

// The 1x file copied into the 2x folder would draw the picture at half its size (a hit zone's band half the
// zone): such a copy is refused, with a line, and the 1x file drawn instead, whether the set changes under
// a picture already shown or the picture is first met at the 2x set.
TEST_F(TextureDensityTest, ACopyNotItsDensityTimesThe1xSizeIsRefusedForThe1xOne) {
    const struct {
        const char* file;
        int w2x, h2x;
        int pixelsWide;  // of the copy drawn
        int refused;
    } cases[] = {{"copied.png", 10, 20, 10, 1}, {"odd.png", 19, 40, 10, 1}, {"right.png", 20, 40, 20, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        writePng(c.file, 10, 20, Color4B(255, 0, 0, 255));
        writePng(std::string("2x/") + c.file, c.w2x, c.h2x, Color4B(0, 255, 0, 255));

        cache()->setScreenScale(1.0f);
        clearLogs();
        RefPtr<Sprite> s = Sprite::create(c.file);
        cache()->setScreenScale(2.0f);
        Texture* t = decoded(c.file);
        EXPECT_EQ(s->getTexture(), t);
        EXPECT_EQ(s->getContentSize(), Size(10, 20));
        EXPECT_EQ(t->getContentSize(), Size(10, 20));
        EXPECT_EQ(t->getPixelsWide(), c.pixelsWide);
        EXPECT_EQ(countLog("not 2 times its 1x size"), c.refused);
        EXPECT_EQ(countLog("texture:"), c.refused);

        s.reset();
        cache()->removeAllTextures();
        cache()->setScreenScale(2.0f);
        clearLogs();
        s = Sprite::create(c.file);
        EXPECT_EQ(s->getContentSize(), Size(10, 20));
        EXPECT_EQ(decoded(c.file)->getPixelsWide(), c.pixelsWide);
        EXPECT_EQ(countLog("not 2 times its 1x size"), c.refused);
        s.reset();
        cache()->removeAllTextures();
    }
}

TEST_F(TextureDensityTest, ClearBordersAreCutOffButTheSpriteDrawsWhereItDid) {
    // A 100 x 100 image that is clear but for a 20 x 10 block at (40, 50), as a player frame is mostly air.
    writePng("frame.png", 100, 100, Color4B(0, 0, 0, 0), {{40, 50, 20, 10, Color4B(250, 200, 0, 255)}});
    Texture* t = decoded("frame.png");
    EXPECT_EQ(t->getContentSize(), Size(100, 100));
    EXPECT_EQ(t->getStoredRect(), Rect(39, 49, 22, 12)) << "one clear pixel kept around what shows";
    EXPECT_EQ(t->getPixelsWide(), 22);
    EXPECT_EQ(Texture::getLiveBytes(), 22u * 12u * 4u);

    HeadlessHost host(100, 100);
    RefPtr<Sprite> s = showInTheMiddle(host, "frame.png");
    s->setFlippedX(true);  // mirrored: the block spans x 40..60 still, being centred
    host.draw();
    EXPECT_TRUE(near(host.readPixel(41, 51), Color4B(250, 200, 0, 255)));
    EXPECT_TRUE(near(host.readPixel(58, 58), Color4B(250, 200, 0, 255)));
    EXPECT_TRUE(near(host.readPixel(37, 55), kScreen));
    EXPECT_TRUE(near(host.readPixel(50, 62), kScreen));
    EXPECT_TRUE(near(host.readPixel(5, 5), kScreen));

    // A rectangle wholly in the cut-off border draws nothing, yet keeps its size.
    RefPtr<Sprite> air = Sprite::create("frame.png", Rect(0, 0, 30, 30));
    EXPECT_EQ(air->getContentSize(), Size(30, 30));
    NullRenderer null;
    air->visit(null, AffineTransform::identity(), 1.0f);
    EXPECT_EQ(null.getStats().quads, 0);
}

// A panel in an even dim (the pause menu): the dim is cut off too and drawn as solid quads of its colour, so
// the screen shows what the whole image would, also when the sprite is faded.
TEST_F(TextureDensityTest, AnEvenBorderIsCutOffAndDrawnInItsColour) {
    const Color4B dim(20, 30, 40, 150), panel(250, 200, 0, 255);
    writePng("menu.png", 100, 100, dim, {{30, 30, 40, 40, panel}});
    Texture* t = decoded("menu.png");
    EXPECT_EQ(t->getStoredRect(), Rect(29, 29, 42, 42));
    EXPECT_EQ(t->getBorderColor(), dim);

    HeadlessHost host(100, 100);
    RefPtr<Sprite> s = showInTheMiddle(host, "menu.png");
    auto over = [](Color4B c, float alpha, Color4B under) {
        auto mix = [&](int a, int b) {
            return static_cast<uint8_t>(std::lround(a * alpha + b * (1 - alpha)));
        };
        return Color4B(mix(c.r, under.r), mix(c.g, under.g), mix(c.b, under.b), 255);
    };
    for (float opacity : {1.0f, 0.5f}) {
        SCOPED_TRACE(opacity);
        s->setOpacity(static_cast<uint8_t>(opacity * 255));
        host.draw();
        const Color4B dimmed = over(dim, dim.a / 255.0f * opacity, kScreen);
        for (auto [x, y] : {std::pair{5, 5}, {95, 50}, {50, 95}, {10, 50}, {28, 50}})
            EXPECT_TRUE(near(host.readPixel(x, y), dimmed, 4)) << x << ", " << y;
        EXPECT_TRUE(near(host.readPixel(50, 50), over(panel, opacity, kScreen), 4));
    }
}

// Files decoded ahead on the loader's workers give the very texture a decode at first draw would: the copy
// at the set in use, borders cut off the same way, and the checker with the same log lines for a file
// that is not there.
TEST_F(TextureDensityTest, PrefetchedFilesDrawAsTheyWouldHaveWithout) {
    writePng("frame.png", 100, 100, Color4B(0, 0, 0, 0), {{40, 50, 20, 10, Color4B(250, 200, 0, 255)}});
    writePng("menu.png", 100, 100, Color4B(20, 30, 40, 150), {{30, 30, 40, 40, Color4B(250, 200, 0, 255)}});
    writeJpeg("court.jpg", 48, 24, Color4B(200, 120, 40, 255));
    writeSets("set.png", 16, 8);
    const std::vector<std::string> files = {"frame.png", "menu.png", "court.jpg", "set.png", "missing.png"};
    struct Seen {
        Size content;
        Rect stored;
        Color4B border, pixel;
        int wide, high;
        bool placeholder;
        int logs;
    };
    auto look = [&](bool prefetch) {
        cache()->removeAllTextures();
        cache()->setScreenScale(2.0f);
        clearLogs();
        if (prefetch) cache()->prefetch(files);
        std::vector<Seen> seen;
        for (const std::string& f : files) {
            Texture* t = decoded(f);
            SDL_Surface* s = getTextureSurface(t);
            seen.push_back({t->getContentSize(), t->getStoredRect(), t->getBorderColor(),
                            s ? surfacePixel(s, s->w / 2, s->h / 2) : Color4B(), t->getPixelsWide(),
                            t->getPixelsHigh(), t->isPlaceholder(), countLog(f)});
        }
        return seen;
    };
    const std::vector<Seen> plain = look(false), ahead = look(true);
    ASSERT_EQ(plain.size(), ahead.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_EQ(ahead[i].content, plain[i].content);
        EXPECT_EQ(ahead[i].stored, plain[i].stored);
        EXPECT_EQ(ahead[i].border, plain[i].border);
        EXPECT_EQ(ahead[i].pixel, plain[i].pixel);
        EXPECT_EQ(ahead[i].wide, plain[i].wide);
        EXPECT_EQ(ahead[i].high, plain[i].high);
        EXPECT_EQ(ahead[i].placeholder, plain[i].placeholder);
        EXPECT_EQ(ahead[i].logs, plain[i].logs);
    }
    EXPECT_EQ(ahead[3].wide, 32) << "the 2x copy";
    EXPECT_TRUE(near(ahead[3].pixel, Color4B(0, 255, 0, 255), 0));
    EXPECT_EQ(ahead[0].stored, Rect(39, 49, 22, 12));
    EXPECT_TRUE(ahead[4].placeholder);
}

TEST_F(TextureDensityTest, AnEnlargedSpriteDrawsFromADenserCopyWhileItIsEnlarged) {
    writeSets("medal.png", 10, 10);
    writePng("10x/medal.png", 100, 100, Color4B(255, 255, 0, 255));
    Scene* scene = runScene();
    RefPtr<Sprite> medal = Sprite::create("medal.png");
    medal->setPosition(320, 568);
    scene->addChild(medal.get());
    NullRenderer r;
    auto drawn = [&] { return drawScene(r); };
    const struct {
        float scale;
        int density;
        float magnification;
    } cases[] = {{1.0f, 1, 1.0f},  {1.03f, 1, 1.03f}, {1.5f, 2, 0.75f},  {2.5f, 3, 2.5f / 3},
                 {8.0f, 10, 0.8f}, {10.0f, 10, 1.0f}, {15.0f, 10, 1.5f}, {1.0f, 1, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        medal->setScale(c.scale);
        const Texture* t = drawn();
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->getDensity(), static_cast<float>(c.density));
        EXPECT_NEAR(r.getStats().maxMagnification, c.magnification, 1e-4);
        EXPECT_EQ(medal->getTexture(), cache()->addImage("medal.png")) << "the game sees its own texture";
    }
    // Copies nothing draws any more go after a while, and at once at a scene change.
    const size_t oneSet = 10 * 10 * 4;
    EXPECT_GT(Texture::getLiveBytes(), oneSet);
    for (int i = 0; i <= TextureCache::kCopyKeepFrames; ++i)
        drawn();
    EXPECT_EQ(Texture::getLiveBytes(), oneSet);
    medal->setScale(8.0f);
    drawn();
    EXPECT_GT(Texture::getLiveBytes(), oneSet);
    medal->setScale(1.0f);
    drawn();
    cache()->removeUnusedTextures();
    EXPECT_EQ(Texture::getLiveBytes(), oneSet);
}

// An effect enlarged at every shot keeps its copy between shots (it was decoded and uploaded again at each
// one); over the memory budget, copies not drawn for a while go before anything else gives its pixels back.
TEST_F(TextureDensityTest, ACopyEnlargedAgainSecondsLaterIsTheSameUntilTheBudgetNeedsIt) {
    writeSets("banner.png", 10, 10);
    writePng("10x/banner.png", 100, 100, Color4B(255, 255, 0, 255));
    Scene* scene = runScene();
    RefPtr<Sprite> banner = Sprite::create("banner.png");
    scene->addChild(banner.get());
    NullRenderer r;
    auto drawn = [&] { return drawScene(r); };
    banner->setScale(10.0f);
    const Texture* copy = drawn();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getPixelsWide(), 100);
    banner->setScale(1.0f);
    for (int shot = 0; shot < 5; ++shot) {
        for (int i = 0; i < 90; ++i)  // a second and a half between shots
            drawn();
        banner->setScale(10.0f);
        EXPECT_EQ(drawn(), copy) << "shot " << shot << ": made again";
        banner->setScale(1.0f);
    }
    for (int i = 0; i <= TextureCache::kIdleFrames; ++i)
        drawn();
    cache()->setMemoryBudget(Texture::getLiveBytes() - 1);
    drawn();
    EXPECT_EQ(Texture::getLiveBytes(), size_t{10 * 10 * 4}) << "the idle copy went first";
    EXPECT_FALSE(banner->getTexture()->isPending()) << "the picture on screen kept its pixels";
}

TEST_F(TextureDensityTest, OverTheBudgetWhatWasNotDrawnForAWhileGivesItsPixelsBack) {
    writePng("seen.png", 16, 16, Color4B(255, 0, 0, 255));
    writePng("hidden.png", 32, 32, Color4B(0, 255, 0, 255));
    writePng("gone.png", 8, 8, Color4B(0, 0, 255, 255));
    Scene* scene = runScene();
    RefPtr<Sprite> seen = Sprite::create("seen.png"), hidden = Sprite::create("hidden.png");
    scene->addChild(seen.get());
    scene->addChild(hidden.get());
    scene->addChild(Sprite::create("gone.png").get());
    NullRenderer r;
    director()->drawScene(r);
    scene->removeChild(scene->getChildren().back().get());  // nothing holds gone.png but the cache
    hidden->setVisible(false);
    const size_t seenBytes = 16 * 16 * 4;
    cache()->setMemoryBudget(seenBytes);
    for (int i = 1; i < TextureCache::kIdleFrames; ++i)
        director()->drawScene(r);
    EXPECT_FALSE(hidden->getTexture()->isPending()) << "idle for less than a second: kept";
    director()->drawScene(r);
    director()->drawScene(r);
    EXPECT_TRUE(hidden->getTexture()->isPending());
    EXPECT_EQ(cache()->getTextureForKey("gone.png"), nullptr);
    EXPECT_FALSE(seen->getTexture()->isPending());
    EXPECT_EQ(Texture::getLiveBytes(), seenBytes);
    hidden->setVisible(true);
    director()->drawScene(r);
    EXPECT_FALSE(hidden->getTexture()->isPending());
    EXPECT_EQ(hidden->getContentSize(), Size(32, 32));
    EXPECT_EQ(Texture::getLiveBytes(), seenBytes + 32 * 32 * 4);
}

TEST_F(TextureDensityTest, ASceneChangeReleasesWhatOnlyTheOldSceneShowed) {
    writePng("old.png", 16, 16, Color4B(255, 0, 0, 255));
    writePng("both.png", 8, 8, Color4B(0, 255, 0, 255));
    writePng("kept.png", 4, 4, Color4B(0, 0, 255, 255));
    Scene* first = runScene();
    first->addChild(Sprite::create("old.png").get());
    first->addChild(Sprite::create("both.png").get());
    RefPtr<Sprite> held = Sprite::create("kept.png");  // held by someone outside the scenes
    RefPtr<Scene> second = Scene::create();
    second->addChild(Sprite::create("both.png").get());
    for (const char* file : {"old.png", "both.png", "kept.png"})
        cache()->ensurePixels(cache()->addImage(file));
    director()->replaceScene(second.get(), 0.5f);
    step(10);  // mid-fade both scenes run: nothing goes
    EXPECT_NE(cache()->getTextureForKey("old.png"), nullptr);
    step(30);
    EXPECT_EQ(cache()->getTextureForKey("old.png"), nullptr);
    EXPECT_NE(cache()->getTextureForKey("both.png"), nullptr);
    EXPECT_NE(cache()->getTextureForKey("kept.png"), nullptr);
    EXPECT_EQ(Texture::getLiveBytes(), (8u * 8u + 4u * 4u) * 4u);
    EXPECT_GE(Texture::getPeakBytes(), (16u * 16u + 8u * 8u + 4u * 4u) * 4u);
}

}  // namespace
}  // namespace engine
