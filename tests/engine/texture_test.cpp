#include <gtest/gtest.h>

#include <fstream>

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
    SdlTextureLoader loader_;
};

TEST_F(TextureTest, DecodesWithoutAnyRendererAndLoadsEachFileOnce) {
    writePng("wide.png", 30, 20, Color4B(10, 20, 30, 255), {{0, 0, 15, 20, Color4B(200, 100, 50, 128)}});
    Texture* t = cache()->addImage("wide.png");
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
    Texture* t = cache()->addImage(writeJpeg("court.jpg", 48, 24, Color4B(200, 120, 40, 255)));
    ASSERT_FALSE(t->isPlaceholder());
    EXPECT_EQ(t->getContentSize(), Size(48, 24));
    EXPECT_TRUE(near(surfacePixel(getTextureSurface(t), 24, 12), Color4B(200, 120, 40, 255), 6));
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

TEST_F(TextureTest, TexturesSurviveTheirRendererAndDrawInTheNextOne) {
    writePng("green.png", 8, 8, Color4B(0, 200, 0, 255));
    Texture* t = cache()->addImage("green.png");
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
    ASSERT_NE(getTextureSurface(t), nullptr);  // nothing is uploaded before it is first drawn
    std::unique_ptr<SdlRenderer> r = SdlRenderer::createOffscreen(16, 16);
    ASSERT_NE(r, nullptr);
    const Color4B white(255, 255, 255, 255);
    Vertex v[4] = {
        {{0, 0}, white, 0, 1}, {{16, 0}, white, 1, 1}, {{0, 16}, white, 0, 0}, {{16, 16}, white, 1, 0}};
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        r->beginFrame(Color4B(0, 0, 0, 255));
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

}  // namespace
}  // namespace engine
