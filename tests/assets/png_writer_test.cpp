// assetgen's PNG writer: the PSNR it holds palettes to, and what it writes on either side of the bar.
#include "tools/assetgen/png_writer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "tests/support/temp_dir.h"

namespace assetgen {
namespace {

RgbaImage filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    RgbaImage img{w, h, {}};
    for (int i = 0; i < w * h; ++i)
        img.pixels.insert(img.pixels.end(), {r, g, b, a});
    return img;
}

TEST(PngWriterPsnr, MeasuresWhatShowsOnScreen) {
    const RgbaImage base = filled(1, 1, 100, 100, 100, 255);
    RgbaImage off = base;
    off.pixels[0] = 116;  // 16 off in one of four samples: MSE 64
    // One pixel clear in two different colours, one shown and the same.
    RgbaImage clearA = filled(2, 1, 10, 20, 30, 0), clearB = filled(2, 1, 200, 0, 90, 0);
    for (size_t i = 4; i < 8; ++i)
        clearA.pixels[i] = clearB.pixels[i] = 50 + i;
    RgbaImage faint = filled(1, 1, 100, 100, 100, 1), faintOff = filled(1, 1, 255, 100, 100, 1);
    struct Case {
        const char* what;
        const RgbaImage &a, &b;
        double expected;
    } cases[] = {
        {"the same", base, base, INFINITY},
        {"one channel off", base, off, 10 * std::log10(255.0 * 255.0 / 64)},
        {"colour under clear pixels", clearA, clearB, INFINITY},
        // Colour counts by its alpha: 155 off at alpha 1 is 155/255 of a level.
        {"colour under a faint pixel", faint, faintOff,
         10 * std::log10(255.0 * 255.0 / (std::pow(155.0 / 255, 2) / 4))},
        {"sizes differ", base, clearA, 0},
    };
    for (const Case& c : cases) {
        if (std::isinf(c.expected))
            EXPECT_EQ(psnr(c.a, c.b), c.expected) << c.what;
        else
            EXPECT_NEAR(psnr(c.a, c.b), c.expected, 1e-9) << c.what;
    }
}

// The PNG colour type from the header: 3 for a palette, 6 for RGBA.
int colorType(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char header[26] = {};
    in.read(header, sizeof header);
    return in ? header[25] : -1;
}

RgbaImage decode(const std::string& file) {
    SDL_Surface* raw = IMG_Load(file.c_str());
    SDL_Surface* s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_FreeSurface(raw);
    RgbaImage img;
    if (!s) return img;
    img.width = s->w;
    img.height = s->h;
    img.pixels.resize(static_cast<size_t>(s->w) * s->h * 4);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&img.pixels[static_cast<size_t>(y) * s->w * 4],
                    static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    SDL_FreeSurface(s);
    return img;
}

TEST(PngWriter, FlatArtBecomesAPaletteAndNoiseIsWrittenAsDrawn) {
    testing_support::TempDir dir{"hoopstreak-png-writer"};
    // Flat art: a disc with a soft edge on clear, a few colours and a ramp of alpha.
    RgbaImage art = filled(96, 64, 0, 0, 0, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            const double d = std::hypot(x - 48, y - 32);
            uint8_t* p = &art.pixels[(static_cast<size_t>(y) * 96 + x) * 4];
            const double alpha = std::clamp(28 - d, 0.0, 1.0) * 255;
            p[0] = x < 48 ? 245 : 31;
            p[1] = x < 48 ? 124 : 181;
            p[2] = x < 48 ? 31 : 168;
            p[3] = static_cast<uint8_t>(std::lround(alpha));
        }
    // Noise: every pixel its own colour, more than a palette can hold.
    RgbaImage noise = filled(64, 64, 0, 0, 0, 255);
    std::mt19937 random(7);
    for (size_t i = 0; i < noise.pixels.size(); ++i)
        if (i % 4 != 3) noise.pixels[i] = static_cast<uint8_t>(random());

    ImageReport report;
    struct Case {
        const char* name;
        const RgbaImage& image;
        bool reduced;
    } cases[] = {{"art.png", art, true}, {"noise.png", noise, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.str() + "/" + c.name;
        PngWritten written;
        std::string error;
        ASSERT_TRUE(writeReducedPng(c.image, file, kMinPalettePsnr, &written, &error)) << error;
        report.addPng(c.name, written);
        EXPECT_EQ(written.reduced, c.reduced);
        EXPECT_EQ(colorType(file), c.reduced ? 3 : 6);
        const RgbaImage back = decode(file);
        ASSERT_EQ(back.pixels.size(), c.image.pixels.size());
        if (c.reduced) {
            EXPECT_GE(written.psnr, kMinPalettePsnr);
            EXPECT_LE(written.colors, 256);
            // The file holds the picture that was measured.
            EXPECT_NEAR(psnr(c.image, back), written.psnr, 1e-9);
        } else {
            EXPECT_LT(written.psnr, kMinPalettePsnr);
            EXPECT_EQ(back.pixels, c.image.pixels);
        }
    }
    const std::string summary = report.summary();
    EXPECT_NE(summary.find("1 of 2 PNGs as palettes"), std::string::npos) << summary;
    EXPECT_NE(summary.find("written unreduced, under 45 dB: noise.png"), std::string::npos) << summary;
}

TEST(PngWriter, AFolderThatCannotBeWrittenIsAnError) {
    PngWritten written;
    std::string error;
    EXPECT_FALSE(writeReducedPng(filled(4, 4, 1, 2, 3, 255), "/nonexistent-dir/x.png", kMinPalettePsnr,
                                 &written, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
}  // namespace assetgen
