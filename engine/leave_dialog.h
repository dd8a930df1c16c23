// The question a window asks before the game leaves for the portal: a small message box with Leave and
// Stay, over the window.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

// A message box as it is asked for: SDL shows it, a test reads it.
struct MessageBox {
    struct Button {
        int id;
        std::string text;
        bool keyDefault;  // what Return and Escape press
    };
    SDL_Window* parent;
    std::string title;
    std::string message;
    std::vector<Button> buttons;
};
// Shows a box and says which button was pressed, as SDL_ShowMessageBox does: 0 and the button's id (-1 when
// the box was closed without one), or a negative value when it cannot be shown.
using MessageBoxShow = std::function<int(const MessageBox& box, int* buttonId)>;
// SDL's message box.
int showSdlMessageBox(const MessageBox& box, int* buttonId);

// Asks over `parent` (may be null) and is true for Leave. Stay, Return, Escape and closing the box stay; a
// box that cannot be shown is logged and leaves, as the button asked.
std::function<bool()> leaveDialog(SDL_Window* parent, std::string title,
                                  MessageBoxShow show = showSdlMessageBox);

}  // namespace engine
