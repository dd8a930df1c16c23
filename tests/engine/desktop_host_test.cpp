/*
 * Makes three static calls on a DesktopHost, with a string and an int, with a string alone and
 * with nothing, and checks what a call observer hears. References must arrive as the text they
 * stand for and ints as decimal text.
 */
#include "engine/desktop_host.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace engine::host {
namespace {

// A host that does more than log a call hears it with its arguments as text, after the log has it.
TEST(DesktopHostTest, AnObserverHearsEachCallWithItsArgumentsAfterItIsLogged) {
    DesktopHost h("test/Host");
    std::vector<std::pair<std::string, std::vector<std::string>>> heard;
    size_t loggedFirst = 0;
    h.setCallObserver([&](const std::string& name, const std::vector<std::string>& args) {
        heard.emplace_back(name, args);
        // Taking the calls empties the log, so each call adds exactly 1 and the sum is 3. If the
        // observer ran before logging, the first call would add 0 and the sum would be 2.
        loggedFirst += h.takeCalls().size();
    });
    HostRef cls = h.findClass("test/Host");
    HostRef board = h.newStringUTF("cvaltrim_highscore");
    h.callStaticVoidMethod(cls, h.getStaticMethodID(cls, "submitCount", "(Ljava/lang/String;I)V"),
                           {HostValue::ofRef(board), HostValue::ofInt(-7)});
    HostRef text = h.newStringUTF("ベスト 12");
    h.callStaticVoidMethod(cls, h.getStaticMethodID(cls, "sendView", "(Ljava/lang/String;)V"),
                           {HostValue::ofRef(text)});
    h.callStaticVoidMethod(cls, h.getStaticMethodID(cls, "showLeaderboard", "()V"), {});
    const decltype(heard) want = {
        {"submitCount", {"cvaltrim_highscore", "-7"}}, {"sendView", {"ベスト 12"}}, {"showLeaderboard", {}}};
    EXPECT_EQ(heard, want);
    EXPECT_EQ(loggedFirst, 3u);
    for (HostRef r : {board, text, cls})
        h.deleteLocalRef(r);
    // Only the test's own three references were live, so observing left none behind.
    EXPECT_EQ(h.liveReferences(), 0u);
}

}  // namespace
}  // namespace engine::host
