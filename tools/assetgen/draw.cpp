/*
 * Builds the shapes, the text and the fitted sprites as cairo paths and patterns on the caller's
 * context. Measuring and drawing text share one layout step, so a width measured here matches the
 * ink drawn later at the same size and spacing. The font sits in file-wide handles: loadFont must
 * succeed before text is measured or drawn, and unloadFont comes after the last use. The text
 * functions and drawZoomFitted restore the context's state, while the card and ball leave their
 * last colour and line width set.
 */
#include "tools/assetgen/draw.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "tools/assetgen/palette.h"

namespace assetgen {
namespace {

// Each handle depends on the one before it: the face belongs to the library, and the cairo face
// uses the FreeType face without owning it. They are therefore released in reverse order.
FT_Library gLibrary = nullptr;
FT_Face gFace = nullptr;
cairo_font_face_t* gFontFace = nullptr;

void useFont(cairo_t* cr, double size) {
    cairo_set_font_face(cr, gFontFace);
    cairo_set_font_size(cr, size);
}

// Glyph positions are relative to a baseline starting at 0. inkLeft is where the ink begins from
// there, which is seldom exactly 0. A failed layout has no glyphs and zero width.
struct Glyphs {
    std::vector<cairo_glyph_t> glyphs;
    double inkLeft = 0, inkWidth = 0;
};

// Lays the line out from origin 0 with extra letter spacing, and measures its ink.
Glyphs layout(cairo_t* cr, std::string_view text, double size, double spacing) {
    useFont(cr, size);
    Glyphs out;
    // Borrowed from the context, so it is not destroyed here. It reflects the face and size just
    // set.
    cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, text.data(), static_cast<int>(text.size()), &glyphs,
                                         &count, nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS) {
        return out;
    }
    out.glyphs.assign(glyphs, glyphs + count);
    cairo_glyph_free(glyphs);
    // The gap grows with the index: at spacing 2 the third glyph moves by 4. Nothing is added
    // after the last glyph, and measuring afterwards counts the gaps in the width.
    for (int i = 0; i < count; ++i)
        out.glyphs[i].x += spacing * i;
    if (count > 0) {
        cairo_text_extents_t ext;
        cairo_glyph_extents(cr, out.glyphs.data(), count, &ext);
        out.inkLeft = ext.x_bearing;
        out.inkWidth = ext.width;
    }
    return out;
}

// Cairo's y grows downwards, so the bearing of a capital above the baseline is negative and is
// negated here. Leaves the font set on the context.
double capHeight(cairo_t* cr, double size) {
    useFont(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, "H", &ext);
    return -ext.y_bearing;
}

}  // namespace

bool loadFont(const std::string& path, std::string* error) {
    if (FT_Init_FreeType(&gLibrary) != 0) {
        *error = "FreeType could not start";
        return false;
    }
    if (FT_New_Face(gLibrary, path.c_str(), 0, &gFace) != 0) {
        *error = "cannot read the font " + path;
        // Going back to null keeps a later unloadFont from freeing the library twice.
        FT_Done_FreeType(gLibrary);
        gLibrary = nullptr;
        return false;
    }
    gFontFace = cairo_ft_font_face_create_for_ft_face(gFace, 0);
    return cairo_font_face_status(gFontFace) == CAIRO_STATUS_SUCCESS;
}

// The handles are checked and then cleared, so a repeated call does nothing to them. Contexts and
// surfaces should be gone by now, because resetting cairo's static data expects no live cairo
// objects.
void unloadFont() {
    if (gFontFace) cairo_font_face_destroy(gFontFace);
    gFontFace = nullptr;
    // Cairo may still cache scaled fonts of the face; drop them before FreeType lets the face go.
    cairo_debug_reset_static_data();
    if (gFace) FT_Done_Face(gFace);
    if (gLibrary) FT_Done_FreeType(gLibrary);
    gFace = nullptr;
    gLibrary = nullptr;
}

void setColor(cairo_t* cr, Rgba c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Adds to the current path without drawing. The radius is capped at half the shorter side: a 100 x
// 20 box asked for 30 gets 10 and so has round ends. Cairo joins the four arcs with the straight
// sides.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    constexpr double kPi = std::numbers::pi;
    // Without a new sub-path, a line would run from any earlier current point to the first arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void setVerticalGradient(cairo_t* cr, double y0, double y1, Rgba top, Rgba bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so only the local one is dropped.
    cairo_pattern_destroy(p);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        // Tips and notches alternate at steps of pi / points, starting straight up at rotation 0.
        // Four points give eight corners, 45 degrees apart.
        const double a = rotation - std::numbers::pi / 2 + i * std::numbers::pi / points;
        const double px = cx + r * std::cos(a), py = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, px, py);
        else
            cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
}

void drawCard(cairo_t* cr, double x, double y, double w, double h, const CardStyle& s) {
    if (s.shadow > 0) {
        roundedRect(cr, x, y + s.shadow, w, h, s.radius);
        setColor(cr, withAlpha(palette::kMidnight, 0.45));
        cairo_fill(cr);
    }
    roundedRect(cr, x, y, w, h, s.radius);
    setVerticalGradient(cr, y, y + h, s.top, s.bottom);
    cairo_fill_preserve(cr);
    // The border is centred on the card's edge, so a width of 4 reaches 2 units outside the given
    // box.
    if (s.borderWidth > 0) {
        setColor(cr, s.border);
        cairo_set_line_width(cr, s.borderWidth);
        cairo_stroke(cr);
    } else {
        // The fill kept the path for the border; without one it must be cleared, or it would join
        // the next shape.
        cairo_new_path(cr);
    }
}

void drawBall(cairo_t* cr, double cx, double cy, double r, double angle) {
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
    // The inner circle sits up and to the left, which makes the highlight. It is placed before the
    // rotation below, so angle turns the seams and not the light.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.1, cx, cy, r * 1.05);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.72, 0.42);
    cairo_pattern_add_color_stop_rgb(p, 0.55, palette::kOrange.r, palette::kOrange.g, palette::kOrange.b);
    cairo_pattern_add_color_stop_rgb(p, 1, palette::kOrangeDark.r, palette::kOrangeDark.g,
                                     palette::kOrangeDark.b);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    cairo_fill_preserve(cr);
    cairo_clip_preserve(cr);
    const double seam = std::max(1.2, r * 0.075);
    cairo_set_line_width(cr, seam);
    setColor(cr, withAlpha(palette::kInk, 0.85));
    // The clip kept the circle in the path. Dropping it stops the seam stroke from tracing it too.
    cairo_new_path(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    // Two great circles and the two side curves of a basketball.
    cairo_move_to(cr, 0, -r);
    cairo_line_to(cr, 0, r);
    cairo_move_to(cr, -r, 0);
    cairo_line_to(cr, r, 0);
    cairo_move_to(cr, -r * 0.62, -r * 0.8);
    cairo_curve_to(cr, -r * 0.2, -r * 0.35, -r * 0.2, r * 0.35, -r * 0.62, r * 0.8);
    cairo_move_to(cr, r * 0.62, -r * 0.8);
    cairo_curve_to(cr, r * 0.2, -r * 0.35, r * 0.2, r * 0.35, r * 0.62, r * 0.8);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Drawn after the restore has lifted the clip, so the outer half of the rim shows as well: at
    // r = 100 the line is 8 wide and reaches 104.
    cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
    cairo_set_line_width(cr, std::max(1.5, r * 0.08));
    setColor(cr, palette::kInk);
    cairo_stroke(cr);
}

void drawText(cairo_t* cr, std::string_view text, double x, double cy, const TextStyle& s, Align align) {
    if (text.empty()) return;
    cairo_save(cr);
    Glyphs g = layout(cr, text, s.size, s.letterSpacing);
    double left = x;
    if (align == Align::Center) left = x - g.inkWidth / 2;
    if (align == Align::Right) left = x - g.inkWidth;
    // Aligns the ink rather than the origin. With x = 100, ink 80 wide and inkLeft 3, left is 60
    // and dx 57, so the ink spans 60 to 140.
    const double dx = left - g.inkLeft;
    // The baseline lies half a capital below cy: for capitals 20 high at cy = 50 it is 60, and
    // they span 40 to 60.
    const double dy = cy + capHeight(cr, s.size) / 2;
    for (auto& glyph : g.glyphs) {
        glyph.x += dx;
        glyph.y += dy;
    }
    const int n = static_cast<int>(g.glyphs.size());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // One pass over the glyphs, moved by (ox, oy). With flat set, outline and fill both take that
    // colour, which makes the shadow; otherwise the style's own colours apply.
    auto body = [&](double ox, double oy, const Rgba* flat) {
        cairo_save(cr);
        cairo_translate(cr, ox, oy);
        cairo_glyph_path(cr, g.glyphs.data(), n);
        if (s.outlineWidth > 0) {
            setColor(cr, flat ? *flat : s.outline);
            // Twice the width, because the fill then covers the inner half of the stroke.
            cairo_set_line_width(cr, s.outlineWidth * 2);
            cairo_stroke_preserve(cr);
        }
        if (flat) {
            setColor(cr, *flat);
        } else if (s.fillBottom.a > 0) {
            const double cap = capHeight(cr, s.size);
            setVerticalGradient(cr, dy - cap, dy, s.fill, s.fillBottom);
        } else {
            setColor(cr, s.fill);
        }
        cairo_fill(cr);
        cairo_restore(cr);
    };
    if (s.shadow.a > 0) body(s.shadowDx, s.shadowDy, &s.shadow);
    body(0, 0, nullptr);
    cairo_restore(cr);
}

// Leaves out any outline, so callers add room for it themselves. The save and restore undo the
// font that layout sets.
double textWidth(cairo_t* cr, std::string_view text, double size, double letterSpacing) {
    cairo_save(cr);
    const double w = layout(cr, text, size, letterSpacing).inkWidth;
    cairo_restore(cr);
    return w;
}

double fitTextSize(cairo_t* cr, std::string_view text, double size, double maxWidth, double letterSpacing) {
    const double w = textWidth(cr, text, size, letterSpacing);
    // Text without ink keeps its size, which also avoids dividing by zero.
    return w <= maxWidth || w <= 0 ? size : size * maxWidth / w;
}

double drawZoomFitted(Canvas& c, const std::function<void(cairo_t*)>& art, const ZoomRoom& room) {
    // No extents means an unbounded recording, so art drawn around the origin is not cut off at
    // negative coordinates.
    cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* rcr = cairo_create(rec);
    art(rcr);
    cairo_destroy(rcr);
    double inkX, inkY, inkW, inkH;
    cairo_recording_surface_ink_extents(rec, &inkX, &inkY, &inkW, &inkH);
    // One pixel more on each side for the anti-aliased rim.
    const double halfW = inkW / 2 + 1, halfH = inkH / 2 + 1;
    // Per axis, the limits on the ink's edges relative to the sprite's centre, in unscaled image units: at
    // scale 1 the room and the image itself, at the largest scale the zoomed room shrunk back by the zoom.
    struct Limits {
        double lo, hi;
    };
    // With at = 100, rest 20 to 300, zoom 2, zoomed 0 to 260 and size 200, lo is max(-80, -100,
    // -50) = -50 and hi is min(200, 100, 80) = 80.
    auto limits = [&](double at, double restLo, double restHi, double zoomLo, double zoomHi, double size) {
        return Limits{std::max({restLo - at, -size / 2, (zoomLo - at) / room.zoom}),
                      std::min({restHi - at, size / 2, (zoomHi - at) / room.zoom})};
    };
    const Limits lx =
        limits(room.x, room.rest.left, room.rest.right, room.zoomed.left, room.zoomed.right, c.width());
    const Limits ly =
        limits(room.y, room.rest.top, room.rest.bottom, room.zoomed.top, room.zoomed.bottom, c.height());
    // The tighter axis sets one factor for both, keeping the proportions. Art is never enlarged,
    // and limits that cross give 0.
    const double shrink =
        std::clamp(std::min((lx.hi - lx.lo) / (2 * halfW), (ly.hi - ly.lo) / (2 * halfH)), 0.0, 1.0);
    // The least move off the centre that keeps the shrunk ink inside both limits.
    auto offset = [shrink](Limits l, double half) {
        const double lo = l.lo + shrink * half;
        // Stays at 0 if that fits. With limits -50 to 80, shrink 1 and half 60, the range is 10 to
        // 20, so the move is 10. The max keeps the bounds in order, as std::clamp requires, if hi
        // falls below lo.
        return std::clamp(0.0, lo, std::max(lo, l.hi - shrink * half));
    };
    const double dx = offset(lx, halfW), dy = offset(ly, halfH);
    cairo_t* cr = c.cr();
    cairo_save(cr);
    // These act on the art in reverse: its ink centre goes to the origin, is shrunk there, then
    // moves to the canvas centre plus the offset.
    cairo_translate(cr, c.width() / 2.0 + dx, c.height() / 2.0 + dy);
    cairo_scale(cr, shrink, shrink);
    cairo_translate(cr, -(inkX + inkW / 2), -(inkY + inkH / 2));
    cairo_set_source_surface(cr, rec, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(rec);
    return shrink;
}

}  // namespace assetgen
