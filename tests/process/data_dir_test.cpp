// A data directory that cannot be made: the game starts anyway, plays without saving and says so, and
// leaves whatever is in the way as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "driven_process.h"
#include "tests/support/temp_dir.h"

namespace process_testing {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool anyLineHas(const std::vector<std::string>& lines, const std::string& needle) {
    for (const std::string& l : lines)
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

TEST(DataDirectory, OneThatCannotBeMadeStartsTheGameWithoutSavingAndTouchesNothing) {
    signal(SIGPIPE, SIG_IGN);  // a program that exits early must fail the test, not end it
    const testing_support::TempDir temp("hoopstreak-data-dir");
    const fs::path file = temp / "in-the-way";
    const std::string kept = "a file that is not a folder\n";
    std::ofstream(file) << kept;
    fs::create_directory(temp / "home");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string dir;  // the data directory the game should name
    } cases[] = {
        {"--data-dir is a file", {"--data-dir", file.string()}, {}, file.string()},
        {"--data-dir under a file", {"--data-dir", (file / "sub").string()}, {}, (file / "sub").string()},
        {"XDG_DATA_HOME is a file",
         {},
         {"XDG_DATA_HOME=" + file.string(), "HOME=" + (temp / "home").string()},
         (file / "hoopstreak").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--seed", "5", "--assets", HOOPSTREAK_TEST_ASSET_DIR});
        DrivenProcess p(args, {c.env});
        ASSERT_TRUE(p.started());
        // It plays: the boot and the logo run, the title takes a tap.
        EXPECT_EQ(p.reply("step 240"), "ok");
        EXPECT_EQ(p.reply("touch begin 320 448"), "ok");
        EXPECT_EQ(p.reply("touch end 320 448"), "ok");
        EXPECT_EQ(p.reply("step 60"), "ok");
        EXPECT_EQ(p.reply("save-set DKTypeIntegerPlayerDataShotSuccessStreak int 4"),
                  "error: save-set: not saved: the data folder cannot be written");
        // What it holds in memory stays readable.
        EXPECT_EQ(p.command("save DKTypeIntegerPlayerDataShotSuccessStreak"),
                  (std::vector<std::string>{"save DKTypeIntegerPlayerDataShotSuccessStreak=4", "ok"}));
        const std::vector<std::string> log = p.command("log");
        EXPECT_TRUE(anyLineHas(
            log, "data: the data directory \"" + c.dir + "\" cannot be made; playing on without saving"));
        EXPECT_TRUE(
            anyLineHas(log, "settings: progress is not being saved: the data folder cannot be written"));
        EXPECT_EQ(p.reply("quit"), "ok");
        EXPECT_EQ(p.finish(), 0);
        EXPECT_EQ(readAll(file), kept);
        EXPECT_TRUE(fs::is_empty(temp / "home"));  // not saved somewhere else instead
    }
}

}  // namespace
}  // namespace process_testing
