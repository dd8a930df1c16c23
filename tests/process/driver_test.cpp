#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "driven_process.h"

namespace process_testing {
namespace {

TEST(Driver, EveryMalformedCommandIsAnsweredWithAnErrorAndChangesNothing) {
    char tmpl[] = "/tmp/hoopstreak-driver-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    {
        DrivenProcess p({"--data-dir", tmpl, "--seed", "3", "--assets", HOOPSTREAK_TEST_ASSET_DIR});
        ASSERT_TRUE(p.started());
        ASSERT_EQ(p.command("step 5").back(), "ok");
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
            ASSERT_FALSE(answer.empty()) << line;
            EXPECT_EQ(answer.back().rfind("error: ", 0), 0u) << "'" << line << "' gave " << answer.back();
        }
        EXPECT_EQ(p.command("state").front(), before);
        EXPECT_EQ(p.command("save k").front(), "save k missing");
        EXPECT_EQ(p.command("quit").back(), "ok");
        EXPECT_EQ(p.finish(), 0);
    }
    std::filesystem::remove_all(tmpl);
}

}  // namespace
}  // namespace process_testing
