/*
 * Tells whether an X11 desktop runs without a window manager, by looking for the property such a
 * manager leaves on the root window. Another video driver, a missing library or a missing function
 * answers false, as does a build without SDL's X11 support.
 */
#include "engine/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

namespace engine::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)

bool lacksWindowManager(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!window || !driver || std::strcmp(driver, "x11") != 0) return false;
    SDL_SysWMinfo info;
    // SDL requires the caller to fill in the version before asking for the window's info.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // libX11 is loaded the way SDL loads it, so the engine links no X library of its own.
    void* lib = SDL_LoadObject("libX11.so.6");
    if (!lib) return false;
    auto internAtom = reinterpret_cast<decltype(&XInternAtom)>(SDL_LoadFunction(lib, "XInternAtom"));
    auto getProperty =
        reinterpret_cast<decltype(&XGetWindowProperty)>(SDL_LoadFunction(lib, "XGetWindowProperty"));
    auto freeData = reinterpret_cast<decltype(&XFree)>(SDL_LoadFunction(lib, "XFree"));
    auto rootWindow =
        reinterpret_cast<decltype(&XDefaultRootWindow)>(SDL_LoadFunction(lib, "XDefaultRootWindow"));
    bool lacks = false;
    if (internAtom && getProperty && freeData && rootWindow) {
        // An EWMH window manager names its check window on the root window.
        Display* display = info.info.x11.display;
        // True means look up only: the result is None when no client has created the atom.
        const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // A property that does not exist still returns Success, with no items, so the count
        // decides.
        const bool found = check != None &&
                           getProperty(display, rootWindow(display), check, 0, 1, False, AnyPropertyType,
                                       &type, &format, &items, &after, &data) == Success &&
                           items > 0;
        if (data) freeData(data);
        lacks = !found;
    }
    // Comes last, since the function pointers above lead into this library.
    SDL_UnloadObject(lib);
    return lacks;
}

#else

bool lacksWindowManager(SDL_Window*) {
    return false;
}

#endif

}  // namespace engine::x11
