// Pictures drawn on more than one asset: the hoop (on the court and over the ball in the scoring frame),
// the title lettering (title screen, share picture, the title images).
#pragma once

#include <cairo.h>

namespace assetgen {

// The parts of the hoop behind a ball that drops through it: board, back of the rim, back of the net.
// In screen pixels; translate the context to draw it on a sprite that sits elsewhere.
void drawHoopBack(cairo_t* cr);
// The parts in front of that ball: the front of the rim and the front strings of the net.
void drawHoopFront(cairo_t* cr);
// "HOOP STREAK" with its ball, centred on (cx, cy), about 560 * scale wide.
void drawTitleLogo(cairo_t* cr, double cx, double cy, double scale);

}  // namespace assetgen
