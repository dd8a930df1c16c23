// A cairo image surface to draw one asset on, and the writers that turn it into PNG or JPEG files.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "tools/assetgen/png_writer.h"

namespace assetgen {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB with an optional alpha.
constexpr Rgba hex(uint32_t rgb, double a = 1.0) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, a};
}
constexpr Rgba withAlpha(Rgba c, double a) {
    return {c.r, c.g, c.b, a};
}
// Mixes a towards b by t (0 gives a).
constexpr Rgba mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

enum class ImageFormat { Png, Jpg };

// Owns a transparent ARGB32 surface and a context on it. Drawing is in design units: at scale s the surface
// has s pixels per unit and the context is scaled to match, so one drawing serves every resolution.
class Canvas {
  public:
    Canvas(int width, int height, double scale = 1.0);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    // The size in design units, whatever the scale.
    int width() const { return width_; }
    int height() const { return height_; }
    double scale() const { return scale_; }
    bool ok() const;

  private:
    void release();

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    double scale_ = 1.0;
};

// Pixels along a side of `units` design units at `scale`.
int pixelsAt(int units, double scale);

// The surface's pixels as a file stores them: straight alpha for a PNG, opaque for a JPEG.
RgbaImage straightPixels(cairo_surface_t* surface, ImageFormat format);

// Writes the picture as an opaque JPEG of that quality through SDL_image and reads it back: *psnr says how
// close it came. On failure returns false and says why in *error.
bool writeJpeg(const RgbaImage& image, const std::string& path, int quality, double* psnr,
               std::string* error);

// Writes the surface through SDL_image. PNG keeps straight (un-premultiplied) alpha; JPEG is written opaque.
// On failure returns false and says why in *error.
bool saveImage(cairo_surface_t* surface, const std::string& path, ImageFormat format, std::string* error);

}  // namespace assetgen
