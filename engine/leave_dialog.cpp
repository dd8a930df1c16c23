/*
 * Asks the player whether to leave the game. leaveDialog prepares the box once and returns a
 * function that shows it at each call and reports the answer; the way of showing it can be
 * swapped, with SDL's message box as the default.
 */
#include "engine/leave_dialog.h"

#include <SDL.h>

#include <utility>

#include "engine/log.h"

namespace engine {

namespace {

// Neither id is -1, the value that stands for no button.
enum Button { kStay = 0, kLeave = 1 };

}  // namespace

int showSdlMessageBox(const MessageBox& box, int* buttonId) {
    std::vector<SDL_MessageBoxButtonData> buttons;
    // Taken by reference because SDL receives pointers into these strings; a copy would be gone
    // before the box is shown.
    for (const MessageBox::Button& b : box.buttons)
        buttons.push_back(
            {b.keyDefault ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT
                          : 0u,
             b.id, b.text.c_str()});
    const SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION,
                                  box.parent,
                                  box.title.c_str(),
                                  box.message.c_str(),
                                  static_cast<int>(buttons.size()),
                                  buttons.data(),
                                  nullptr};
    return SDL_ShowMessageBox(&data, buttonId);
}

std::function<bool()> leaveDialog(SDL_Window* parent, std::string title, MessageBoxShow show) {
    // A key press never leaves by accident: Return and Escape stay.
    MessageBox box{parent,
                   std::move(title),
                   "Leave the game for the portal?",
                   {{kStay, "Stay", true}, {kLeave, "Leave", false}}};
    // The function owns the box and show, so it can outlive this call and be used repeatedly.
    return [box = std::move(box), show = std::move(show)] {
        // If no button is pressed this stays -1, which is not kLeave, so the game stays.
        int id = -1;
        if (show(box, &id) < 0) {
            log("window: cannot ask before leaving (%s); leaving", SDL_GetError());
            return true;
        }
        return id == kLeave;
    };
}

}  // namespace engine
