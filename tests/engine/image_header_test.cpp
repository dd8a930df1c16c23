// Pictures whose headers lie: an absurd size claimed in a few hundred bytes, a side of zero, a header cut
// short. Each is refused from its header, before anything is decoded or allocated for it, with one log
// line; the checker or the copy of lower density is drawn. And quads far larger than the screen (what such
// a picture would have been laid out as) draw without SDL's software renderer making room for all of it.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>

#include "engine/headless_host.h"
#include "engine/sdl_renderer.h"
#include "engine/sdl_texture_loader.h"
#include "engine/sprite.h"
#include "media_fixture.h"
#include "tests/support/crafted_image.h"

namespace engine {
namespace {

using testing::MediaTest;
using testing::near;
using testing_support::jpegClaiming;
using testing_support::pngClaiming;
using testing_support::writeBytes;

// The most memory SDL (and with it SDL_image, whose surfaces it allocates) held at once beyond what it
// held when this was made, while it lives.
class SdlAllocations {
  public:
    SdlAllocations() {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        live_ = 0;
        peak_ = 0;
        SDL_SetMemoryFunctions(countedMalloc, countedCalloc, countedRealloc, countedFree);
    }
    ~SdlAllocations() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
    static long long peak() { return peak_; }

  private:
    static void add(long long bytes) {
        const long long now = live_ += bytes;
        for (long long p = peak_; now > p && !peak_.compare_exchange_weak(p, now);) {
        }
    }
    static void* countedMalloc(size_t n) {
        void* p = malloc_(n);
        if (p) add(static_cast<long long>(malloc_usable_size(p)));
        return p;
    }
    static void* countedCalloc(size_t n, size_t size) {
        void* p = calloc_(n, size);
        if (p) add(static_cast<long long>(malloc_usable_size(p)));
        return p;
    }
    static void* countedRealloc(void* old, size_t n) {
        const long long before = old ? static_cast<long long>(malloc_usable_size(old)) : 0;
        void* p = realloc_(old, n);
        if (p) add(static_cast<long long>(malloc_usable_size(p)) - before);
        return p;
    }
    static void countedFree(void* p) {
        if (p) add(-static_cast<long long>(malloc_usable_size(p)));
        free_(p);
    }
    static inline SDL_malloc_func malloc_;
    static inline SDL_calloc_func calloc_;
    static inline SDL_realloc_func realloc_;
    static inline SDL_free_func free_;
    static inline std::atomic<long long> live_{0};
    static inline std::atomic<long long> peak_{0};
};

constexpr long long kSmall = 1 << 20;  // far below any of the claims, far above the checker's 16 KB

Color4B pixelOf(const Texture* t, int x, int y) {
    SDL_Surface* s = getTextureSurface(t);
    if (!s) return Color4B(0, 0, 0, 0);
    Uint8 r, g, b, a;
    SDL_GetRGBA(static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x], s->format, &r, &g, &b, &a);
    return Color4B(r, g, b, a);
}

class ImageHeaderTest : public MediaTest {
  protected:
    void SetUp() override {
        MediaTest::SetUp();
        TextureCache::getInstance()->setLoader(&loader_);
    }
    TextureCache* cache() { return TextureCache::getInstance(); }
    SdlTextureLoader loader_;
};

TEST_F(ImageHeaderTest, AHeaderThatClaimsTooMuchOrCannotBeReadIsRefusedUndecoded) {
    const std::string png = pngClaiming(16, 16);
    const std::string jpg = jpegClaiming(16, 16);
    const struct {
        const char* file;
        std::string bytes;
        const char* said;  // what the line says of the size; null when the header has none to give
    } cases[] = {
        {"huge.png", pngClaiming(30000, 30000), "claims 30000x30000 pixels"},
        {"huge.jpg", jpegClaiming(30000, 30000), "claims 30000x30000 pixels"},
        {"long.png", pngClaiming(20000, 4), "claims 20000x4 pixels"},
        {"vast.png", pngClaiming(10000, 10000), "claims 10000x10000 pixels"},  // each side passes
        {"beyond.png", pngClaiming(0x80000000u, 1), "claims 2147483648x1 pixels"},
        {"flat.png", pngClaiming(16, 0), nullptr},
        {"flat.jpg", jpegClaiming(0, 16), nullptr},
        {"cut.png", png.substr(0, 20), nullptr},  // inside the IHDR chunk
        {"cut.jpg", jpg.substr(0, 30), nullptr},  // inside the Exif segment
        {"noframe.jpg", jpg.substr(0, 20) + std::string("\xff\xd9", 2), nullptr},
    };
    for (bool prefetch : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.file) + (prefetch ? ", prefetched" : ""));
            writeBytes(path(c.file), c.bytes);
            clearLogs();
            Texture::resetPeakBytes();
            SdlAllocations allocations;
            {
                // Its own loader, gone (its workers joined) before the allocations are counted.
                SdlTextureLoader loader;
                cache()->setLoader(&loader);
                if (prefetch) cache()->prefetch({c.file});
                Texture* t = cache()->addImage(c.file);
                ASSERT_NE(t, nullptr);
                cache()->ensurePixels(t);
                EXPECT_TRUE(t->isPlaceholder());
                EXPECT_EQ(t->getContentSize(), Size(64, 64));
                EXPECT_TRUE(near(pixelOf(t, 0, 0), Color4B(255, 0, 255, 255), 0)) << "the checker";
                cache()->ensurePixels(cache()->addImage(c.file));  // decided once
                cache()->removeAllTextures();
                cache()->setLoader(&loader_);
            }
            EXPECT_LT(allocations.peak(), kSmall) << "bytes SDL held at once";
            EXPECT_LE(Texture::getPeakBytes(), size_t{64 * 64 * 4});
            EXPECT_EQ(countLog(c.file), 1);
            EXPECT_EQ(countLog("texture:"), 1);
            if (c.said) {
                EXPECT_EQ(countLog(c.said), 1);
            }
        }
    }
}

// A copy of a higher density whose header claims too much, or more than its density times the 1x picture
// (8192 x 8192 passes every limit on its own), is refused from its header, whether it is the set in use or
// a zoom copy; the 1x copy is drawn, and a refused set is not tried again as a zoom copy.
TEST_F(ImageHeaderTest, ACopyClaimingMoreThanItsDensityTimesThe1xIsRefusedUndecoded) {
    writePng("medal.png", 10, 10, Color4B(255, 0, 0, 255));
    for (const char* folder : {"2x", "3x", "10x"})
        std::filesystem::create_directories(path(folder));
    writeBytes(path("2x/medal.png"), pngClaiming(8192, 8192));
    writeBytes(path("3x/medal.png"), pngClaiming(30000, 30000));
    writeBytes(path("10x/medal.png"), pngClaiming(8192, 8192));
    NullRenderer r;
    Scene* scene = runScene();
    RefPtr<Sprite> medal = Sprite::create("medal.png");
    medal->setPosition(320, 568);
    scene->addChild(medal.get());
    const struct {
        float screen, scale;
        const char* said;
    } cases[] = {{2.0f, 1.0f, "2x copy of \"medal.png\" is 8192x8192 pixels"},
                 {3.0f, 1.0f, "\"3x/medal.png\" claims 30000x30000 pixels, more than 16384 a side; using 1x"},
                 {1.0f, 8.0f, "\"10x/medal.png\" claims 8192x8192 pixels, not 10 times its 1x size"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        clearLogs();
        SdlAllocations allocations;
        cache()->setScreenScale(c.screen);
        r.setPixelsPerUnit(c.screen);
        medal->setScale(c.scale);
        for (int frame = 0; frame < 3; ++frame) {
            r.beginFrame(Color4B());
            director()->drawScene(r);
            r.endFrame();
        }
        ASSERT_EQ(r.getQuads().size(), 1u);
        EXPECT_EQ(r.getQuads().front().texture->getPixelsWide(), 10) << "the 1x copy";
        EXPECT_FALSE(r.getQuads().front().texture->isPlaceholder());
        EXPECT_EQ(medal->getContentSize(), Size(10, 10));
        EXPECT_LT(allocations.peak(), kSmall);
        EXPECT_EQ(countLog(c.said), 1);
        EXPECT_EQ(countLog("texture:"), 1);
    }
}

// A quad tens of thousands of pixels on a side: SDL's software renderer would stretch the whole of it into
// a surface of its own first (gigabytes, or an overflow and a crash). What shows is what the part on
// screen shows: each texel where it belongs, mirrored or not, faded or not, on a texture of any width.
class FarLargerQuadTest : public ImageHeaderTest {
  protected:
    void SetUp() override {
        ImageHeaderTest::SetUp();
        renderer_ = SdlRenderer::createOffscreen(64, 64);
        ASSERT_NE(renderer_, nullptr);
    }
    Texture* decoded(const std::string& file) {
        Texture* t = cache()->addImage(file);
        cache()->ensurePixels(t);
        EXPECT_FALSE(t->isPlaceholder());
        return t;
    }
    // The quad from (x0, y0) to (x1, y1) in pixels from the top left, the texture's u from u0 to u1 across
    // and its v from v0 at the top to v1, on black.
    void draw(Texture* t, float x0, float y0, float x1, float y1, float u0, float u1, float v0, float v1,
              uint8_t alpha = 255) {
        const Color4B c(255, 255, 255, alpha);
        Vertex v[4] = {{{x0, 64 - y1}, c, u0, v1},
                       {{x1, 64 - y1}, c, u1, v1},
                       {{x0, 64 - y0}, c, u0, v0},
                       {{x1, 64 - y0}, c, u1, v0}};
        renderer_->beginFrame(Color4B(0, 0, 0, 255));
        renderer_->drawQuads(t, v, 1);
        renderer_->endFrame();
        renderer_->present();
    }
    std::unique_ptr<SdlRenderer> renderer_;
};

TEST_F(FarLargerQuadTest, OnlyThePartOnScreenIsDrawnAndItShowsWhatTheWholeWould) {
    const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), white(255, 255, 255, 255);
    Texture* quarters =
        decoded(writePng("quarters.png", 1024, 1024, red,
                         {{512, 0, 512, 512, green}, {0, 512, 512, 512, blue}, {512, 512, 512, 512, white}}));
    const float far = 20480.0f;  // 40 pixels a texel; the quarters meet at (32, 32)
    const struct {
        bool acrossFlipped, downFlipped;
        uint8_t alpha;
        Color4B topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {false, false, 255, red, green, blue, white},
        {true, false, 255, green, red, white, blue},
        {false, true, 255, blue, white, red, green},
        {false, false, 128, {128, 0, 0, 255}, {0, 128, 0, 255}, {0, 0, 128, 255}, {128, 128, 128, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.acrossFlipped << c.downFlipped << int(c.alpha));
        const float u0 = c.acrossFlipped ? 1.0f : 0.0f, v0 = c.downFlipped ? 1.0f : 0.0f;
        draw(quarters, 32 - far, 32 - far, 32 + far, 32 + far, u0, 1 - u0, v0, 1 - v0, c.alpha);
        EXPECT_TRUE(near(renderer_->readPixel(4, 4), c.topLeft));
        EXPECT_TRUE(near(renderer_->readPixel(60, 4), c.topRight));
        EXPECT_TRUE(near(renderer_->readPixel(4, 60), c.bottomLeft));
        EXPECT_TRUE(near(renderer_->readPixel(60, 60), c.bottomRight));
        // Linear filtering blends the two quarters evenly where they meet: the seam is where it was.
        const Color4B seam = renderer_->readPixel(32, 4);
        EXPECT_NEAR(seam.r + seam.g, 255 * c.alpha / 255, 12);
        EXPECT_NEAR(seam.r, seam.g, 40);
    }

    // 250 texels across in bands of 10, each its own colour, 3 pixels a texel: a width whose texels are
    // no power of two, where a cut that rounds its texture coordinates would land a band off.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 250, 10, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    auto band = [](int k) {
        return Color4B(static_cast<uint8_t>(k * 10), static_cast<uint8_t>(250 - k * 10), 90, 255);
    };
    for (int k = 0; k < 25; ++k) {
        SDL_Rect r{k * 10, 0, 10, 10};
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, band(k).r, band(k).g, band(k).b, 255));
    }
    RefPtr<Texture> bands = createTextureFromSurface("bands", s);
    ASSERT_NE(bands, nullptr);
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        draw(bands.get(), -337, -300, 413, 450, flipped ? 1.0f : 0.0f, flipped ? 0.0f : 1.0f, 0, 1);
        // Band k spans pixels -337 + 30k to -307 + 30k counted from the side it starts on.
        EXPECT_TRUE(near(renderer_->readPixel(8, 32), band(flipped ? 13 : 11)));
        EXPECT_TRUE(near(renderer_->readPixel(38, 32), band(12)));
        EXPECT_TRUE(near(renderer_->readPixel(60, 32), band(flipped ? 11 : 13)));
    }
}

}  // namespace
}  // namespace engine
