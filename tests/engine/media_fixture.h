// Engine tests of the SDL media side: a temporary asset directory with PNG files made at run time, and a
// texture cache emptied around every test.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "engine/file_utils.h"
#include "engine/geometry.h"
#include "engine/texture.h"
#include "engine_fixture.h"

namespace engine::testing {

// A rectangle of one colour in image pixels (origin top left).
struct Fill {
    int x, y, w, h;
    Color4B color;
};

// Set-up and tear-down mirror each other: the base fixture is set up first and torn down last, and
// the previous asset path is saved before it is replaced.
class MediaTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/hoopstreak-media-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        savedAssets_ = FileUtils::getInstance()->getAssetPath();
        FileUtils::getInstance()->setAssetPath(dir_);
        // Tests reuse file names with other pixels; a texture cached under the same name would
        // hide the new file.
        TextureCache::getInstance()->removeAllTextures();
    }
    void TearDown() override {
        TextureCache::getInstance()->removeAllTextures();
        // A derived fixture may register a loader that is its own member, so the cache must let go
        // of it before the fixture is destroyed.
        TextureCache::getInstance()->setLoader(nullptr);
        FileUtils::getInstance()->setAssetPath(savedAssets_);
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing out of the tear-down.
        std::filesystem::remove_all(dir_, ec);
        EngineTest::TearDown();
    }

    // Writes `name` under the asset directory: `background` with the fills painted over it in order.
    std::string writePng(const std::string& name, int w, int h, Color4B background,
                         std::initializer_list<Fill> fills = {}) {
        return writeImage(name, w, h, background, fills, false);
    }
    // JPEG is lossy and keeps no alpha, so compare its pixels with near and use opaque
    // backgrounds.
    std::string writeJpeg(const std::string& name, int w, int h, Color4B background) {
        return writeImage(name, w, h, background, {}, true);
    }
    // Returns the name relative to the asset directory, ready for loading, even when writing
    // failed.
    std::string writeImage(const std::string& name, int w, int h, Color4B background,
                           std::initializer_list<Fill> fills, bool jpeg) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        EXPECT_NE(s, nullptr);
        if (!s) return name;
        SDL_FillRect(s, nullptr,
                     SDL_MapRGBA(s->format, background.r, background.g, background.b, background.a));
        for (const Fill& f : fills) {
            SDL_Rect r{f.x, f.y, f.w, f.h};
            // SDL_FillRect replaces pixels without blending, so a translucent or clear fill
            // overwrites what lies under it, alpha included.
            SDL_FillRect(s, &r, SDL_MapRGBA(s->format, f.color.r, f.color.g, f.color.b, f.color.a));
        }
        const std::string file = dir_ + "/" + name;
        // The name may hold a folder, as in "3x/digit.png", which must exist before saving.
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        EXPECT_EQ(jpeg ? IMG_SaveJPG(s, file.c_str(), 95) : IMG_SavePNG(s, file.c_str()), 0)
            << IMG_GetError();
        SDL_FreeSurface(s);
        return name;
    }

    // Builds the full path only; the file need not exist.
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
    std::string savedAssets_;
};

// Colours compare within a tolerance: rasterisers and blending round.
inline ::testing::AssertionResult near(Color4B actual, Color4B expected, int tolerance = 3) {
    // Each channel is judged alone: with tolerance 3, 125 matches 128 but 124 does not.
    auto d = [](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)); };
    if (d(actual.r, expected.r) <= tolerance && d(actual.g, expected.g) <= tolerance &&
        d(actual.b, expected.b) <= tolerance && d(actual.a, expected.a) <= tolerance)
        return ::testing::AssertionSuccess();
    // The int casts make the channels print as numbers; a uint8_t would be streamed as a
    // character.
    return ::testing::AssertionFailure()
           << "colour (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", "
           << int(actual.a) << ") is not near (" << int(expected.r) << ", " << int(expected.g) << ", "
           << int(expected.b) << ", " << int(expected.a) << ")";
}

}  // namespace engine::testing
