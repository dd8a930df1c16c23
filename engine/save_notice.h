// The line the platform draws over the frame while the settings store cannot save, so that a player never
// plays on believing their progress is kept. It sits in the bottom margin of the design area, which the
// game's screens leave for a banner, and is drawn by the host after the scene: no screen knows of it.
#pragma once

#include <string>

namespace engine {

class Renderer;

// The notice's text for the store as it stands ("" while it saves).
std::string saveNoticeText();
// Draws the notice over what was drawn this frame; nothing while the store saves, nor in the browser, whose
// page shows it as a note of its own. A standing line that is up is drawn in the same strip: alone at the
// bottom, or above the notice while the store does not save, so that both are read.
void drawSaveNotice(Renderer& renderer);

}  // namespace engine
