// Palette PNGs (the art ships reduced to at most 256 colours) load as RGBA and draw as their colours: with
// translucent entries, with one clear entry (which SDL_image hands over as a colour key) and fully opaque.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <vector>

#include "engine/headless_host.h"
#include "engine/sdl_texture_loader.h"
#include "engine/sprite.h"
#include "media_fixture.h"

namespace engine {
namespace {

using testing::MediaTest;
using testing::near;

// Writes an 8-bit palette PNG; entries with alpha below 255 go into its transparency chunk.
bool writePalettePng(const std::string& file, int w, int h, const std::vector<Color4B>& palette,
                     const std::vector<png_byte>& indices) {
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colors;
    std::vector<png_byte> alphas;
    for (const Color4B& c : palette) {
        colors.push_back({c.r, c.g, c.b});
        alphas.push_back(c.a);
    }
    while (!alphas.empty() && alphas.back() == 255)
        alphas.pop_back();
    png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
    if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, indices.data() + static_cast<size_t>(y) * w);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

class PalettePngTest : public MediaTest {
  protected:
    void SetUp() override {
        MediaTest::SetUp();
        TextureCache::getInstance()->setLoader(&loader_);
    }
    SdlTextureLoader loader_;
};

TEST_F(PalettePngTest, LoadsAsRgbaAndDrawsItsColoursOverWhatIsBehind) {
    const Color4B white(255, 255, 255, 255), red(220, 30, 20, 255), black(0, 0, 0, 255);
    struct Case {
        const char* name;
        Color4B first;                   // entry 0
        Color4B third;                   // entry 2
        Color4B shownFirst, shownThird;  // drawn over black
    } cases[] = {
        {"translucent.png", Color4B(255, 255, 255, 0), Color4B(0, 0, 250, 128), black,
         Color4B(0, 0, 125, 255)},
        {"keyed.png", Color4B(255, 255, 255, 0), Color4B(0, 0, 250, 255), black, Color4B(0, 0, 250, 255)},
        {"opaque.png", white, Color4B(0, 0, 250, 255), white, Color4B(0, 0, 250, 255)},
    };
    // Four upright stripes of 16: red (entry 1), entry 0, entry 2, red. Red at the edges keeps the picture
    // whole, so the clear entry is drawn, not cut off as a border.
    std::vector<png_byte> indices;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            indices.push_back(x < 16 || x >= 48 ? 1 : x < 32 ? 0 : 2);

    HeadlessHost host(64, 64);
    ASSERT_TRUE(host.init());
    director()->setDesignResolutionSize(64, 64, ResolutionPolicy::SHOW_ALL);
    Scene* scene = runScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writePalettePng(path(c.name), 64, 64, {c.first, red, c.third}, indices));
        RefPtr<Sprite> s = Sprite::create(c.name);
        ASSERT_FALSE(s->getTexture()->isPlaceholder());
        EXPECT_EQ(s->getContentSize(), Size(64, 64));
        s->setPosition(32, 32);
        scene->addChild(s.get());
        host.draw();
        SDL_Surface* pixels = getTextureSurface(s->getTexture());
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
        for (int y : {4, 32, 60}) {
            EXPECT_TRUE(near(host.readPixel(8, y), red)) << y;
            EXPECT_TRUE(near(host.readPixel(24, y), c.shownFirst)) << y;
            EXPECT_TRUE(near(host.readPixel(40, y), c.shownThird)) << y;
            EXPECT_TRUE(near(host.readPixel(56, y), red)) << y;
        }
        s->removeFromParent();
    }
}

}  // namespace
}  // namespace engine
