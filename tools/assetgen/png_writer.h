// PNG files through libpng, reduced to a palette by libimagequant where that keeps the picture: flat-colour
// art needs far fewer than 256 colours, and a palette file is a fraction of the size of an RGBA one.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace assetgen {

// Straight (un-premultiplied) RGBA, 4 bytes a pixel, rows packed.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Peak signal-to-noise ratio of b against a, in dB, over what shows on screen: colour weighted by alpha
// (as it blends) and alpha itself, on every pixel that is not clear in both. Infinite when they are the same
// on screen; 0 when the sizes differ.
double psnr(const RgbaImage& a, const RgbaImage& b);

// Below this a palette is not used: the reduced picture would differ visibly.
inline constexpr double kMinPalettePsnr = 45.0;

struct PngWritten {
    bool reduced = false;  // a palette file; otherwise RGBA as drawn
    double psnr = 0;       // of the palette against the picture (also when it was refused)
    int colors = 0;        // palette entries, when reduced
    uintmax_t bytes = 0;
};

// Quantizes the picture; writes the palette file when it holds at least minPsnr, the picture unreduced
// otherwise. On failure returns false and says why in *error.
bool writeReducedPng(const RgbaImage& image, const std::string& path, double minPsnr, PngWritten* written,
                     std::string* error);
// Writes the picture as it is (8-bit RGBA).
bool writeRgbaPng(const RgbaImage& image, const std::string& path, std::string* error);

// What the run's pictures came to, for the summary line; safe from every worker thread.
class ImageReport {
  public:
    void addPng(const std::string& file, const PngWritten& written);
    void addJpeg(const std::string& file, double psnr);
    // How many PNGs became palettes and their PSNR (min, median), the files written unreduced with theirs,
    // and the JPEGs' PSNR.
    std::string summary() const;

  private:
    struct Entry {
        std::string file;
        bool jpeg = false;
        PngWritten written;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace assetgen
