// What SDL does not say about a window on X11: whether a window manager is running to carry out a
// fullscreen request. Without one, SDL believes the window went fullscreen while the X server never
// resized it, so the host sizes the window itself.
#pragma once

struct SDL_Window;

namespace engine::x11 {

// True when the window is on X11 and no EWMH window manager runs there; false on any other video driver,
// and when it cannot tell (libX11 missing).
bool lacksWindowManager(SDL_Window* window);

}  // namespace engine::x11
