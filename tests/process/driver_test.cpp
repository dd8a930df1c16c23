/*
 * Talks to the running program over its standard input and output and checks how it answers
 * commands that are malformed, overlong or sent to a second copy on the same data directory. Each
 * command is paired with one answer that ends in "ok" or an error line, so a test reads the whole
 * answer before it sends the next command. After the refusals the tests send ordinary commands
 * again and check the exit status, to show that the program kept working.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "driven_process.h"
#include "tests/support/temp_dir.h"

namespace process_testing {
namespace {

TEST(Driver, EveryMalformedCommandIsAnsweredWithAnErrorAndChangesNothing) {
    testing_support::TempDir dir("hoopstreak-driver");
    {
        DrivenProcess p({"--data-dir", dir.str(), "--seed", "3", "--assets", HOOPSTREAK_TEST_ASSET_DIR});
        ASSERT_TRUE(p.started());
        ASSERT_EQ(p.command("step 5").back(), "ok");
        // The state line comes first and "ok" last, so front() is the text to compare after the
        // malformed commands.
        const std::string before = p.command("state").front();
        const char* malformed[] = {
            "",
            "   ",
            "jump",
            "step -1",
            "step 1 -0.5",
            "step 1 11",
            "step 10000001",
            "step 1 2 3",
            "step x",
            "step 1 nan",
            "touch",
            "touch begin 1",
            "touch poke 1 2",
            "touch begin a 2",
            "touch begin 1 2 -1",
            "touch begin 1 2 1001",
            "touch begin 1 2 3 4",
            "state now",
            "scene x",
            "tree x",
            "node",
            "node 1/x",
            "node //",
            "node 99999999999999999999",
            "save",
            "save a b",
            "save-set",
            "save-set k",
            "save-set k int",
            "save-set k int 1.5",
            "save-set k int 99999999999",
            "save-set k float inf",
            "save-set k bool yes",
            "save-set k blob 1",
            "save-set k int 1 2",
            "log x",
            "host x",
            "audio x",
            "screenshot",
            "screenshot /no/such/dir/x.png",
            "render now",
            "background now",
            "foreground now",
            "quit now",
        };
        for (const char* line : malformed) {
            auto answer = p.command(line);
            // An answer is empty only when the program's output has closed, as when it died;
            // stopping here also keeps back() from being called on an empty vector.
            ASSERT_FALSE(answer.empty()) << line;
            // rfind with position 0 matches only at the start, so this is a prefix test.
            EXPECT_EQ(answer.back().rfind("error: ", 0), 0u) << "'" << line << "' gave " << answer.back();
        }
        EXPECT_EQ(p.command("state").front(), before);
        // The save-set lines above that name a key all use k, so a missing k shows that none of
        // them stored anything.
        EXPECT_EQ(p.command("save k").front(), "save k missing");
        EXPECT_EQ(p.command("quit").back(), "ok");
        // finish gives -1 for a program ended by a signal, so 0 means that it exited by itself.
        EXPECT_EQ(p.finish(), 0);
    }
}

// The most memory the process has held, in kB (VmHWM).
long peakKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    // Reached when the file cannot be read or has no such line; the caller's check that the first
    // reading is above 0 catches it.
    return -1;
}

TEST(Driver, AnOverlongLineIsRefusedWithoutBeingHeldInMemory) {
    testing_support::TempDir dir("hoopstreak-driver");
    DrivenProcess p({"--data-dir", dir.str(), "--seed", "3", "--assets", HOOPSTREAK_TEST_ASSET_DIR});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.command("step 5").back(), "ok");
    // The peak never falls, so comparing two readings shows a large buffer even if it was freed in
    // between.
    const long before = peakKb(p.pid());
    ASSERT_GT(before, 0);
    // One 64 MB word.
    const std::string chunk(1 << 20, 'x');
    // The chunks carry no newline, so all 64 of them make up a single line.
    for (int i = 0; i < 64; ++i)
        p.sendRaw(chunk);
    // The empty command adds only the newline that ends the long line, and then collects the one
    // answer to it.
    auto answer = p.command("");
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer.back(), "error: line longer than 65536 bytes; ignored");
    // The limit is 16 MB, a quarter of what was sent, so holding the whole line would go past it.
    EXPECT_LT(peakKb(p.pid()) - before, 16 * 1024) << "kB more at the peak";
    // The line just under the cap is a command like any other (an unknown one); the next ones work.
    answer = p.command(std::string(65536, 'y'));
    // 65536 bytes without the newline is still accepted, and the line fails only as an unknown
    // command. The failure message is cut to 80 characters because the answer may repeat the line.
    EXPECT_EQ(answer.back().rfind("error: unknown command", 0), 0u) << answer.back().substr(0, 80);
    EXPECT_EQ(p.command("state").back(), "ok");
    EXPECT_EQ(p.command("quit").back(), "ok");
    EXPECT_EQ(p.finish(), 0);
}

// A second copy on the same data directory shows the first one's progress, says in its log that it does
// not save, refuses to write, and leaves what the first one saves alone.
TEST(Driver, ASecondCopyOnTheSameDataDirectoryShowsTheProgressAndSavesNothing) {
    // Declared before the processes, so it is destroyed after them and the directory is not
    // removed under a running program.
    testing_support::TempDir dir("hoopstreak-driver");
    const std::vector<std::string> args = {"--data-dir", dir.str(),  "--seed",
                                           "3",          "--assets", HOOPSTREAK_TEST_ASSET_DIR};
    DrivenProcess first(args);
    ASSERT_TRUE(first.started());
    ASSERT_EQ(first.command("step 5").back(), "ok");
    // Waits for "ok" before the second copy starts, so the 7 is there for it to read.
    ASSERT_EQ(first.command("save-set DKTypeIntegerPlayerDataShotSuccessStreak int 7").back(), "ok");

    DrivenProcess second(args);
    ASSERT_TRUE(second.started());
    ASSERT_EQ(second.command("step 5").back(), "ok");
    EXPECT_EQ(second.command("save DKTypeIntegerPlayerDataShotSuccessStreak").front(),
              "save DKTypeIntegerPlayerDataShotSuccessStreak=7");
    bool said = false;
    for (const std::string& line : second.command("log"))
        said |= line.find("another copy of the game is open") != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_EQ(second.command("save-set DKTypeIntegerPlayerDataShotSuccessStreak int 1").back(),
              "error: save-set: not saved: another copy of the game is open on this data directory");
    EXPECT_EQ(second.command("quit").back(), "ok");
    EXPECT_EQ(second.finish(), 0);

    // Written after the second copy was refused and has quit, to show that its coming and going
    // did not stop the first from saving.
    ASSERT_EQ(first.command("save-set DKTypeIntegerPlayerDataShotSuccessStreak int 9").back(), "ok");
    EXPECT_EQ(first.command("quit").back(), "ok");
    // Waits for the first copy to end, so the later one is alone on the directory.
    EXPECT_EQ(first.finish(), 0);
    DrivenProcess later(args);
    ASSERT_TRUE(later.started());
    // A 9 shows both that the first copy's last write was kept and that the second copy's 1 never
    // replaced it.
    EXPECT_EQ(later.command("save DKTypeIntegerPlayerDataShotSuccessStreak").front(),
              "save DKTypeIntegerPlayerDataShotSuccessStreak=9");
}

}  // namespace
}  // namespace process_testing
