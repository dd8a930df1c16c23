// One review picture of every image: each scaled into a cell over a checker (so transparency shows), with
// its file name and pixel size under it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/draw.h"
#include "tools/assetgen/palette.h"

namespace assetgen {

// Lays the entries out row by row, ten to a row, in the order given. The surfaces and names are
// only read, so they stay the caller's and must last until this returns.
bool writeContactSheet(const std::vector<SheetEntry>& entries, const std::string& path, std::string* error) {
    constexpr int kCols = 10, kCellW = 210, kCellH = 230, kPicH = 190, kPad = 8;
    // Rounds up, so a part-filled last row still gets its height: 21 entries give (21 + 9) / 10 =
    // 3.
    const int rows = (static_cast<int>(entries.size()) + kCols - 1) / kCols;
    Canvas sheet(kCols * kCellW, rows * kCellH);
    cairo_t* cr = sheet.cr();
    cairo_rectangle(cr, 0, 0, sheet.width(), sheet.height());
    setColor(cr, hex(0x30343C));
    cairo_fill(cr);
    for (size_t i = 0; i < entries.size(); ++i) {
        const int cx = static_cast<int>(i % kCols) * kCellW, cy = static_cast<int>(i / kCols) * kCellH;
        cairo_surface_t* s = entries[i].surface;
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        // The 1.0 keeps small images at their own size. A 388 x 174 image gets min(1, 194 / 388,
        // 174 / 174) = 0.5 and is drawn 194 x 87.
        const double scale = std::min({1.0, (kCellW - 2.0 * kPad) / w, (kPicH - 2.0 * kPad) / h});
        const double dw = w * scale, dh = h * scale;
        const double x = cx + (kCellW - dw) / 2, y = cy + kPad + (kPicH - 2 * kPad - dh) / 2;
        // Checker behind the picture.
        cairo_save(cr);
        cairo_rectangle(cr, x, y, dw, dh);
        // Trims the last checker tiles, which may reach past the picture's edge.
        cairo_clip(cr);
        for (int ty = 0; ty * 10 < dh; ++ty) {
            for (int tx = 0; tx * 10 < dw; ++tx) {
                setColor(cr, (tx + ty) % 2 ? hex(0x9A9A9A) : hex(0xC8C8C8));
                cairo_rectangle(cr, x + tx * 10, y + ty * 10, 10, 10);
                cairo_fill(cr);
            }
        }
        // Scaling starts only after the checker, so its tiles stay 10 pixels wide for every
        // picture.
        cairo_translate(cr, x, y);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, s, 0, 0);
        // The filter belongs to the current source pattern, so it has to be set after the surface
        // becomes the source.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        TextStyle label;
        label.size = fitTextSize(cr, *entries[i].name, 12, kCellW - 8);
        label.fill = palette::kWhite;
        drawText(cr, *entries[i].name, cx + kCellW / 2.0, cy + kPicH + 6, label);
        char dims[32];
        std::snprintf(dims, sizeof dims, "%d x %d", w, h);
        label.size = 11;
        label.fill = palette::kGreyLight;
        drawText(cr, dims, cx + kCellW / 2.0, cy + kPicH + 24, label);
    }
    return sheet.ok() && saveImage(sheet.surface(), path, ImageFormat::Png, error);
}

}  // namespace assetgen
