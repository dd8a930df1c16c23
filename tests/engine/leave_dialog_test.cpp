#include "engine/leave_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/desktop_host.h"
#include "engine_fixture.h"

namespace engine {
namespace {

using testing::EngineTest;

class LeaveDialogTest : public EngineTest {
  protected:
    // The portal call as the game makes it through the host.
    void returnKorvell(host::DesktopHost& h) {
        host::HostRef cls = h.findClass("test/Host");
        h.callStaticVoidMethod(cls, h.getStaticMethodID(cls, "returnKorvell", "()V"), {});
        h.deleteLocalRef(cls);
    }
};

// The host leaves (ends the program) only when the chooser says so; without one (headless) at once. The
// call is recorded in every case.
TEST_F(LeaveDialogTest, TheHostLeavesOnlyWhenThePlayerChoosesTo) {
    const struct {
        const char* name;
        bool haveChooser;
        bool choice;
        bool ended;
    } cases[] = {
        {"no chooser", false, false, true}, {"stay", true, false, false}, {"leave", true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Director::resetInstance();
        host::DesktopHost h("test/Host");
        int asked = 0;
        if (c.haveChooser)
            h.setLeaveChooser([&] {
                ++asked;
                return c.choice;
            });
        returnKorvell(h);
        EXPECT_EQ(asked, c.haveChooser ? 1 : 0);
        EXPECT_EQ(director()->isEnded(), c.ended);
        EXPECT_EQ(h.takeCalls(), std::vector<std::string>{"returnKorvell()"});
        EXPECT_EQ(h.liveReferences(), 0u);
    }
}

// The box over the window asks with Leave and Stay, keys staying; only Leave leaves. A box that cannot show
// leaves, as the button asked, with a line.
TEST_F(LeaveDialogTest, TheMessageBoxAsksWithLeaveAndStay) {
    SDL_Window* const window = reinterpret_cast<SDL_Window*>(0x1);  // only passed on, never used
    struct Seen {
        std::string title, message;
        std::vector<std::string> buttons;
        std::string keyDefault;
        SDL_Window* parent = nullptr;
    };
    const struct {
        const char* name;
        const char* press;  // the button's text, or null: the box was closed without one
        int result;
        bool leaves;
    } cases[] = {{"Leave", "Leave", 0, true},
                 {"Stay", "Stay", 0, false},
                 {"closed", nullptr, 0, false},
                 {"cannot show", nullptr, -1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearLogs();
        Seen seen;
        auto ask = leaveDialog(window, "Hoop Streak", [&](const MessageBox& box, int* id) {
            seen.title = box.title;
            seen.message = box.message;
            seen.parent = box.parent;
            *id = -1;
            for (const MessageBox::Button& b : box.buttons) {
                seen.buttons.push_back(b.text);
                if (b.keyDefault) seen.keyDefault = b.text;
                if (c.press && b.text == c.press) *id = b.id;
            }
            return c.result;
        });
        EXPECT_EQ(ask(), c.leaves);
        EXPECT_EQ(seen.title, "Hoop Streak");
        EXPECT_FALSE(seen.message.empty());
        EXPECT_EQ(seen.parent, window);
        EXPECT_EQ(seen.buttons, (std::vector<std::string>{"Stay", "Leave"}));
        EXPECT_EQ(seen.keyDefault, "Stay");
        EXPECT_EQ(countLog("cannot ask before leaving"), c.result < 0 ? 1 : 0);
    }
}

}  // namespace
}  // namespace engine
