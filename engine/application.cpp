/*
 * Maps each key to a fixed string literal, so the returned pointer stays valid and is not to be
 * freed.
 */
#include "engine/application.h"

namespace engine {

const char* keyName(Key key) {
    switch (key) {
        case Key::Space:
            return "Space";
        case Key::Return:
            return "Return";
        case Key::Escape:
            return "Escape";
        case Key::Back:
            return "Back";
        case Key::Left:
            return "Left";
        case Key::Right:
            return "Right";
        case Key::Up:
            return "Up";
        case Key::Down:
            return "Down";
        case Key::F11:
            return "F11";
        // Shares the final return with values outside the enum.
        case Key::Unknown:
            break;
    }
    return "Unknown";
}

}  // namespace engine
