/*
 * Provides the surface that images are painted on and turns a finished one into a PNG or JPEG
 * file. A Canvas owns a Cairo surface and its context; painters work in unscaled units while the
 * surface holds them times the scale. For saving, straightPixels copies the surface into packed
 * RGBA bytes, which SDL_image encodes. saveImage does both steps at a fixed JPEG quality, while
 * writeJpeg takes converted pixels and a chosen quality, then reads the file back to measure the
 * loss. Both return false on failure and write to error unchecked, so it must not be null.
 */
#include "tools/assetgen/canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace assetgen {

// Rounds to the nearest pixel, halves upwards for positive sizes: 315 at 1.5 is 472.5 and gives
// 473.
int pixelsAt(int units, double scale) {
    return static_cast<int>(std::lround(units * scale));
}

Canvas::Canvas(int width, int height, double scale) : width_(width), height_(height), scale_(scale) {
    surface_ =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelsAt(width, scale), pixelsAt(height, scale));
    cr_ = cairo_create(surface_);
    cairo_scale(cr_, scale, scale);
    // Unhinted text lays out the same at every scale, so the 3x image is the 1x image made sharper.
    cairo_font_options_t* font = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(font, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(font, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr_, font);
    cairo_font_options_destroy(font);
}

Canvas::~Canvas() {
    release();
}

// The source is left with null pointers, so its destructor frees nothing and its ok() is false.
Canvas::Canvas(Canvas&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)),
      cr_(std::exchange(other.cr_, nullptr)),
      width_(other.width_),
      height_(other.height_),
      scale_(other.scale_) {}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
    // On a self-move, release() would destroy the very surface about to be taken over.
    if (this != &other) {
        release();
        surface_ = std::exchange(other.surface_, nullptr);
        cr_ = std::exchange(other.cr_, nullptr);
        width_ = other.width_;
        height_ = other.height_;
        scale_ = other.scale_;
    }
    return *this;
}

// Cairo keeps the first error in the object, so one check after drawing also covers the calls
// before it.
bool Canvas::ok() const {
    return surface_ && cr_ && cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS &&
           cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
}

void Canvas::release() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    cr_ = nullptr;
    surface_ = nullptr;
}

RgbaImage straightPixels(cairo_surface_t* surface, ImageFormat format) {
    // Finishes pending drawing before the pixel memory is read directly.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    RgbaImage out;
    // An image without pixels marks failure; saveImage tests for it.
    if (!data || w <= 0 || h <= 0) return out;
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        // Rows are stride bytes apart, which may be more than w * 4. The output has no such
        // padding.
        const auto* src = reinterpret_cast<const uint32_t*>(data + y * stride);
        uint8_t* dst = out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        for (int x = 0; x < w; ++x) {
            const uint32_t px = src[x];
            uint32_t a = px >> 24, r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            if (format == ImageFormat::Jpg) {
                // Premultiplied colour is the colour over black, which is what an opaque file shows.
                a = 255;
            } else if (a > 0 && a < 255) {
                // Cairo keeps colour premultiplied; a PNG stores it straight, or edges come out dark.
                r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
                // Adding a / 2 rounds to nearest: a stored 64 at alpha 128 gives (16320 + 64) /
                // 128 = 128. Alpha 0 never gets here, which avoids dividing by zero.
                g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
                b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
            }
            dst[4 * x + 0] = static_cast<uint8_t>(r);
            dst[4 * x + 1] = static_cast<uint8_t>(g);
            dst[4 * x + 2] = static_cast<uint8_t>(b);
            dst[4 * x + 3] = static_cast<uint8_t>(a);
        }
    }
    return out;
}

bool writeJpeg(const RgbaImage& image, const std::string& path, int quality, double* psnrOut,
               std::string* error) {
    // The SDL surface uses the image's memory without copying it, so image must outlive it.
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!out) {
        *error = SDL_GetError();
        return false;
    }
    const int rc = IMG_SaveJPG(out, path.c_str(), quality);
    SDL_FreeSurface(out);
    if (rc != 0) {
        *error = IMG_GetError();
        return false;
    }
    SDL_Surface* back = IMG_Load(path.c_str());
    SDL_Surface* rgba = back ? SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    // back may be null here, which SDL_FreeSurface accepts.
    SDL_FreeSurface(back);
    if (!rgba) {
        *error = std::string("cannot read back: ") + IMG_GetError();
        return false;
    }
    RgbaImage decoded{rgba->w, rgba->h, std::vector<uint8_t>(static_cast<size_t>(rgba->w) * rgba->h * 4)};
    // Copied row by row because SDL's pitch may be larger than the row itself.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(decoded.pixels.data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    *psnrOut = psnr(image, decoded);
    return true;
}

bool saveImage(cairo_surface_t* surface, const std::string& path, ImageFormat format, std::string* error) {
    RgbaImage image = straightPixels(surface, format);
    if (image.pixels.empty()) {
        *error = "empty surface";
        return false;
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
                                                          image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!out) {
        *error = SDL_GetError();
        return false;
    }
    const int rc =
        format == ImageFormat::Png ? IMG_SavePNG(out, path.c_str()) : IMG_SaveJPG(out, path.c_str(), 92);
    if (rc != 0) *error = IMG_GetError();
    SDL_FreeSurface(out);
    return rc == 0;
}

}  // namespace assetgen
