/*
 * Turns RGBA pictures into PNG files, as palette images where the loss is small enough and as full
 * RGBA otherwise, and gathers figures for a report. writeReducedPng quantizes the picture,
 * rebuilds it from indices and palette, compares the two with psnr and keeps the palette only if
 * the score reaches the caller's minimum. Both forms are described by a PngLayout, which borrows
 * the pixels, and pass through writePng, which owns the file handle, to writePngStream, which runs
 * libpng. ImageReport keeps its entries behind a mutex and sorts them out when summary is called.
 */
#include "tools/assetgen/png_writer.h"

#include <libimagequant.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

// Debian's libimagequant loses a copy of some pictures' pixels inside liq_image_quantize (seen under
// LeakSanitizer: allocated in liq_image_create_rgba and liq_histogram_add_image, never freed, though every
// image, result and attribute here is destroyed). It is the library's, not ours: the sanitizer builds of
// assetgen and its tests leave that one library out of their leak reports.
#if defined(__SANITIZE_ADDRESS__)
#define HOOPSTREAK_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The check is nested because a compiler without __has_feature cannot parse the call, even after a
// failed defined() in the same condition.
#define HOOPSTREAK_LEAK_CHECKED 1
#endif
#endif
#ifdef HOOPSTREAK_LEAK_CHECKED
// LeakSanitizer looks this function up by name, hence extern "C" and its place outside the
// namespace. The pattern hides leaks with that library anywhere in their stack, so a liq object
// that our own code forgot to destroy would go unreported too.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libimagequant.so\n";
}
#endif

namespace assetgen {
namespace {

// What libpng is told to write: rows of 8-bit samples (palette indices or RGBA).
struct PngLayout {
    int width = 0, height = 0;
    int colorType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;  // below 8 only for palettes: libpng packs the 8-bit indices
    // Borrowed: the pixels or indices must outlive the write.
    const uint8_t* rows = nullptr;
    // Bytes from one row to the next: width * 4 for RGBA, width for indices, which take a byte
    // each here even when the file packs them.
    size_t stride = 0;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;  // the palette's alpha, up to its last entry that is not opaque
};

// The initial text serves when writePngStream fails without onPngError having run. A plain array
// needs no destructor, so a long jump can pass over it.
struct ErrorText {
    char text[200] = "libpng failed";
};

// libpng does not allow its error handler to return. The message is copied first, cut to the
// buffer if too long, and the jump then lands in writePngStream's setjmp with the value 1.
[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto* e = static_cast<ErrorText*>(png_get_error_ptr(png));
    std::snprintf(e->text, sizeof e->text, "libpng: %s", message);
    png_longjmp(png, 1);
}
// Without a handler of its own libpng would print warnings to stderr.
void onPngWarning(png_structp, png_const_charp) {}

// libpng reports errors by a long jump back to the setjmp; every local is set before it and never changed
// after, so none can be clobbered.
bool writePngStream(FILE* file, const PngLayout& layout, const std::vector<png_bytep>& rows,
                    ErrorText* error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, onPngError, onPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Returns 0 when first reached and 1 after an error, so this branch is the clean-up for every
    // libpng call below it. The row vector belongs to the caller, which keeps its destructor out
    // of the jump's way.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    // Palette rows hardly ever gain from filtering; RGBA art does.
    png_set_filter(png, PNG_FILTER_TYPE_BASE,
                   layout.colorType == PNG_COLOR_TYPE_PALETTE ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height),
                 layout.bitDepth, layout.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
        // Entries past the end of the alpha list count as opaque, so an opaque palette needs no
        // tRNS chunk at all.
        if (!layout.alphas.empty())
            png_set_tRNS(png, info, layout.alphas.data(), static_cast<int>(layout.alphas.size()), nullptr);
    }
    png_write_info(png, info);
    // Must follow png_write_info and precede the rows. It squeezes the one-byte indices into the
    // file's depth, four pixels to a byte at depth 2; without it libpng would take the rows as
    // packed already.
    if (layout.bitDepth < 8) png_set_packing(png);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// An existing file at the path is emptied on opening, so a false return does not mean that the old
// contents are still there.
bool writePng(const std::string& path, const PngLayout& layout, std::string* error) {
    std::vector<png_bytep> rows(static_cast<size_t>(layout.height));
    for (int y = 0; y < layout.height; ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(layout.rows + static_cast<size_t>(y) * layout.stride);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = "cannot open for writing: " + std::string(std::strerror(errno));
        return false;
    }
    ErrorText why;
    const bool wrote = writePngStream(file, layout, rows, &why);
    // Closing flushes the last buffered bytes, so a full disk may show only here. The file is
    // closed whether or not libpng succeeded, and libpng's reason wins if both fail.
    const bool closed = std::fclose(file) == 0;
    if (!wrote) *error = why.text;
    if (wrote && !closed) *error = "cannot finish writing: " + std::string(std::strerror(errno));
    return wrote && closed;
}

// Smallest depth PNG allows for a palette of this size: 4 colours take 2 bits, 5 take 4, 17 take
// 8. Expects at most 256.
int bitDepthFor(size_t colors) {
    if (colors <= 2) return 1;
    if (colors <= 4) return 2;
    if (colors <= 16) return 4;
    return 8;
}

// One deleter for the three handle types; the overload is picked by the pointer's type.
struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

// The picture reduced to at most 256 colours, as indices and a palette; false when the quantizer fails.
bool quantize(const RgbaImage& image, std::vector<uint8_t>* indices, std::vector<liq_color>* palette) {
    std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
    if (!attr) return false;
    liq_set_max_colors(attr.get(), 256);
    liq_set_speed(attr.get(), 3);
    // Short of the best, the quantizer spends fewer colours where they would not show.
    liq_set_quality(attr.get(), 0, 98);
    // The library reads the caller's pixels in place, so the image must stay alive and unchanged
    // until liqImage is destroyed. The last 0 selects the default gamma.
    std::unique_ptr<liq_image, LiqDeleter> liqImage(
        liq_image_create_rgba(attr.get(), image.pixels.data(), image.width, image.height, 0));
    if (!liqImage) return false;
    liq_result* raw = nullptr;
    if (liq_image_quantize(liqImage.get(), attr.get(), &raw) != LIQ_OK) return false;
    std::unique_ptr<liq_result, LiqDeleter> result(raw);
    // Undithered: flat art stays flat (no speckle), and it packs smaller.
    liq_set_dithering_level(result.get(), 0.0f);
    indices->resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    if (liq_write_remapped_image(result.get(), liqImage.get(), indices->data(), indices->size()) != LIQ_OK)
        return false;
    // Read after the remapping, which may still adjust the colours. The palette belongs to the
    // result, so its entries are copied out before that is destroyed.
    const liq_palette* p = liq_get_palette(result.get());
    palette->assign(p->entries, p->entries + p->count);
    return true;
}

}  // namespace

// Compares colours multiplied by their alpha, so an error counts only as far as it shows: a
// difference of 100 at alpha 51 counts as 20. Alpha is the fourth sample. Pictures of different
// sizes score 0.
double psnr(const RgbaImage& a, const RgbaImage& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return 0;
    double sum = 0;
    size_t samples = 0;
    for (size_t i = 0; i + 3 < a.pixels.size(); i += 4) {
        const double alphaA = a.pixels[i + 3], alphaB = b.pixels[i + 3];
        // Pixels invisible in both would add only zero error and lift the average, making a small
        // sprite on a large clear canvas look better than it is.
        if (alphaA == 0 && alphaB == 0) continue;
        for (size_t c = 0; c < 3; ++c) {
            const double d = (a.pixels[i + c] * alphaA - b.pixels[i + c] * alphaB) / 255.0;
            sum += d * d;
        }
        sum += (alphaA - alphaB) * (alphaA - alphaB);
        samples += 4;
    }
    // Also covers pictures with no counted pixel, where the division below would be 0 by 0.
    if (sum == 0) return std::numeric_limits<double>::infinity();
    // An average squared error of 1 gives about 48.1 dB, and ten times that error gives 10 dB
    // less.
    return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(samples)));
}

bool writeRgbaPng(const RgbaImage& image, const std::string& path, std::string* error) {
    PngLayout layout;
    layout.width = image.width;
    layout.height = image.height;
    layout.rows = image.pixels.data();
    layout.stride = static_cast<size_t>(image.width) * 4;
    return writePng(path, layout, error);
}

bool writeReducedPng(const RgbaImage& image, const std::string& path, double minPsnr, PngWritten* written,
                     std::string* error) {
    *written = {};
    std::vector<uint8_t> indices;
    std::vector<liq_color> palette;
    // An empty picture skips the quantizer and, like one it fails on, goes to the RGBA branch.
    if (image.width > 0 && image.height > 0 && quantize(image, &indices, &palette)) {
        RgbaImage reduced{image.width, image.height, std::vector<uint8_t>(image.pixels.size())};
        for (size_t i = 0; i < indices.size(); ++i) {
            const liq_color& c = palette[indices[i]];
            // Relies on liq_color being four bytes in the order r, g, b, a, the same as a pixel of
            // the image.
            std::memcpy(&reduced.pixels[4 * i], &c, 4);
        }
        written->psnr = psnr(image, reduced);
        written->reduced = written->psnr >= minPsnr;
    }
    bool ok = false;
    if (written->reduced) {
        PngLayout layout;
        layout.width = image.width;
        layout.height = image.height;
        layout.colorType = PNG_COLOR_TYPE_PALETTE;
        layout.bitDepth = bitDepthFor(palette.size());
        layout.rows = indices.data();
        layout.stride = static_cast<size_t>(image.width);
        size_t translucent = 0;
        for (size_t k = 0; k < palette.size(); ++k) {
            layout.palette.push_back({palette[k].r, palette[k].g, palette[k].b});
            // Ends as one past the last entry that is not opaque: alphas 0, 255, 128, 255 give 3,
            // so 0, 255, 128 are written and the fourth is left out.
            if (palette[k].a != 255) translucent = k + 1;
        }
        for (size_t k = 0; k < translucent; ++k)
            layout.alphas.push_back(palette[k].a);
        written->colors = static_cast<int>(palette.size());
        ok = writePng(path, layout, error);
    } else {
        ok = writeRgbaPng(image, path, error);
    }
    std::error_code ec;
    // The error_code form keeps a failed size query from throwing once the picture has been
    // written.
    if (ok) written->bytes = std::filesystem::file_size(path, ec);
    return ok;
}

void ImageReport::addPng(const std::string& file, const PngWritten& written) {
    std::lock_guard lock(mutex_);
    entries_.push_back({file, false, written});
}

void ImageReport::addJpeg(const std::string& file, double psnr) {
    std::lock_guard lock(mutex_);
    // Only the PSNR is filled in; summary reads nothing else from a JPEG's figures.
    PngWritten written;
    written.psnr = psnr;
    entries_.push_back({file, true, written});
}

namespace {

// Takes a copy because it sorts, and needs at least one value, which summary checks before
// calling. For 41, 38, 45, 40 the minimum is 38 and the median (40 + 41) / 2 = 40.5.
std::string minAndMedian(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    char line[80];
    std::snprintf(line, sizeof line, "PSNR min %.1f dB, median %.1f dB", v.front(), median);
    return line;
}

}  // namespace

std::string ImageReport::summary() const {
    std::lock_guard lock(mutex_);
    std::vector<double> palettes, jpegs;
    // These point into entries_, which is sound only because the lock is held until the text is
    // built.
    std::vector<const Entry*> refused;
    size_t pngs = 0;
    for (const Entry& e : entries_) {
        if (e.jpeg) {
            jpegs.push_back(e.written.psnr);
            continue;
        }
        ++pngs;
        if (e.written.reduced)
            palettes.push_back(e.written.psnr);
        else
            refused.push_back(&e);
    }
    std::string out = std::to_string(palettes.size()) + " of " + std::to_string(pngs) + " PNGs as palettes";
    if (!palettes.empty()) out += " (" + minAndMedian(palettes) + ")";
    // Sorting by file name keeps the text the same whatever order the entries were added in.
    std::sort(refused.begin(), refused.end(),
              [](const Entry* a, const Entry* b) { return a->file < b->file; });
    char line[200];
    for (size_t k = 0; k < refused.size(); ++k) {
        if (k == 0) {
            std::snprintf(line, sizeof line, "; written unreduced, under %.0f dB:", kMinPalettePsnr);
            out += line;
        }
        // The first name follows the colon directly and later ones get a comma, as in ": a.png
        // (35.2 dB), b.png (36.0 dB)". A very long name is cut to fit the buffer.
        std::snprintf(line, sizeof line, "%s %s (%.1f dB)", k == 0 ? "" : ",", refused[k]->file.c_str(),
                      refused[k]->written.psnr);
        out += line;
    }
    if (!jpegs.empty()) out += "; " + std::to_string(jpegs.size()) + " JPEGs (" + minAndMedian(jpegs) + ")";
    return out;
}

}  // namespace assetgen
