// The studio's logo card, shown full screen before the title.
#pragma once

#include "tools/assetgen/canvas.h"

namespace assetgen {

void drawStudioLogo(Canvas& c);

}  // namespace assetgen
