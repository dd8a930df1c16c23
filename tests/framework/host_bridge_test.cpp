// The host bridge: calls reach the host and release what they make; a missing method is named.
#include "engine/desktop_host.h"
#include "engine/log.h"
#include "framework_fixture.h"
#include "native/native_code_launcher.h"

namespace framework_testing {
namespace {

// Puts a recording desktop host in place of the current one for each test, so the calls that reach
// it can be read back as text.
class HostBridgeTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // Taken after the base setup, so what is put back is the host in force once the bare
        // screen runs.
        before_ = engine::host::getVM();
        engine::host::setVM(&host_);
    }
    void TearDown() override {
        // The bridge was given a pointer to a member of this fixture, so it must let go before the
        // fixture is destroyed.
        engine::host::setVM(before_);
        FrameworkFixture::TearDown();
    }
    engine::host::DesktopHost host_{engine::host::getHostClassPath(),
                                    engine::host::DesktopHost::standardMethods()};
    engine::host::HostVM* before_ = nullptr;
};

TEST_F(HostBridgeTest, HostWithoutAMethodLogsItsNameAndCallsReleaseWhatTheyMake) {
    // Repeated so that even one reference left behind by each call would show up as a thousand.
    for (int i = 0; i < 1000; ++i)
        PelsarExt::NativeCodeLauncher::sendView("GameScene(Android)");
    PelsarExt::NativeCodeLauncher::submitCount("cvaltrim_highscore", 12);
    PelsarExt::NativeCodeLauncher::openTweetDialog("シュート 12 本!", "cvaltrim_header.jpg");
    EXPECT_EQ(host_.liveReferences(), 0u);
    auto calls = host_.takeCalls();
    EXPECT_EQ(calls.size(), 1002u);
    // Entries 0 to 999 are the sendView calls, so the two later calls are at 1000 and 1001.
    EXPECT_EQ(calls[1000], "submitCount(\"cvaltrim_highscore\", 12)");
    EXPECT_EQ(calls[1001], "openTweetDialog(\"シュート 12 本!\", \"cvaltrim_header.jpg\")");

    auto methods = engine::host::DesktopHost::standardMethods();
    methods.erase("showLeaderboard");
    engine::host::DesktopHost partial(engine::host::getHostClassPath(), methods);
    engine::host::setVM(&partial);
    engine::clearLogs();
    PelsarExt::NativeCodeLauncher::showLeaderboard();
    PelsarExt::NativeCodeLauncher::viewQUAMIApps();
    const auto& device = engine::peekDeviceLog();
    int missing = 0;
    for (const auto& e : device)
        if (e.tag == "NativeCodeLauncher" && e.text == "Failed to find static method id of showLeaderboard")
            ++missing;
    EXPECT_EQ(missing, 1);
    // The missing method leaves no call behind, and the call after it still goes through.
    EXPECT_EQ(partial.takeCalls(), std::vector<std::string>{"viewQUAMIApps()"});
    EXPECT_EQ(partial.liveReferences(), 0u);
}

}  // namespace
}  // namespace framework_testing
