// Shapes, text and small pictures shared by every theme.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <string_view>

#include "tools/assetgen/canvas.h"

namespace assetgen {

// The one type face: DejaVu Sans Bold, loaded from its file so no other face can stand in for it.
bool loadFont(const std::string& path, std::string* error);
void unloadFont();

void setColor(cairo_t* cr, Rgba c);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Sets a vertical linear gradient from top (at y0) to bottom (at y1) as the source.
void setVerticalGradient(cairo_t* cr, double y0, double y1, Rgba top, Rgba bottom);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation);

// A rounded card: soft drop shadow, gradient body, border.
struct CardStyle {
    Rgba top, bottom, border;
    double borderWidth = 4;
    double radius = 28;
    double shadow = 10;  // drop-shadow offset; 0 for none
};
void drawCard(cairo_t* cr, double x, double y, double w, double h, const CardStyle& style);

// The basketball: orange with seams, lit from the top left. angle turns the seams (radians).
void drawBall(cairo_t* cr, double cx, double cy, double r, double angle = 0);

enum class Align { Left, Center, Right };

struct TextStyle {
    double size = 32;
    Rgba fill = {1, 1, 1, 1};
    Rgba fillBottom = {0, 0, 0, 0};  // with alpha > 0 the fill is a top-to-bottom gradient
    Rgba outline = {0, 0, 0, 0};
    double outlineWidth = 0;  // drawn outside the glyphs
    Rgba shadow = {0, 0, 0, 0};
    double shadowDx = 0, shadowDy = 0;
    double letterSpacing = 0;
};

// Draws one line. x is the left edge, the centre or the right edge of the ink, by align; cy is the middle of
// the capital height, so lines of capitals sit centred on it.
void drawText(cairo_t* cr, std::string_view text, double x, double cy, const TextStyle& style,
              Align align = Align::Center);
// Width of the ink of a line at a size.
double textWidth(cairo_t* cr, std::string_view text, double size, double letterSpacing = 0);
// The largest size not above size at which the line fits in maxWidth.
double fitTextSize(cairo_t* cr, std::string_view text, double size, double maxWidth,
                   double letterSpacing = 0);

// A rectangle of the screen in image pixels (origin top left).
struct Box {
    double left, top, right, bottom;
};

// Where the game shows a sprite that it scales about its centre: the sprite's centre on the screen, its
// largest scale, and the room its ink must keep to at scale 1 and at that largest scale.
struct ZoomRoom {
    double x, y;
    double zoom;
    Box rest, zoomed;
};

// Draws art (drawn around the origin) into the canvas, moved off the canvas centre and shrunk if need be, so
// that the sprite keeps to its room at every scale from 1 to its largest. The art is replayed as vectors,
// so it stays sharp at any resolution. Returns the factor the art was shrunk by (1 when it fitted as drawn).
double drawZoomFitted(Canvas& c, const std::function<void(cairo_t*)>& art, const ZoomRoom& room);

}  // namespace assetgen
