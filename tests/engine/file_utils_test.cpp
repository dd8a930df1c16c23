/*
 * Runs FileUtils against real files and directories to check name resolution, whole-file reads,
 * atomic replacement, creation of the writable directory and the default data path. The fixture
 * tests share one FileUtils instance, so its two paths are saved before a test and restored
 * afterwards, while the files themselves go into a temporary directory. The tests of failed writes
 * and failed path changes also count log lines, which relies on setup having cleared the log. The
 * last test uses no fixture: it changes the process environment and puts it back after each case.
 */
#include "engine/file_utils.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using engine::FileUtils;

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copies the old value before anything is changed, because setenv or unsetenv may
        // invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value removes the variable, which differs from setting it to an empty string.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; string literals do.
    const char* name_;
    // Empty optional means the variable was not set, so the destructor unsets it instead of
    // leaving an empty value.
    std::optional<std::string> old_;
};

class FileUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        files_ = FileUtils::getInstance();
        oldAssets_ = files_->getAssetPath();
        oldWritable_ = files_->getWritablePath();
        engine::clearLogs();
    }
    void TearDown() override {
        files_->setAssetPath(oldAssets_);
        files_->setWritablePath(oldWritable_);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    // Must stay declared before dir_, whose initializer calls temp_.path(); members are
    // initialized in declaration order.
    testing_support::TempDir temp_{"file-utils-test"};
    fs::path dir_ = temp_.path();
    FileUtils* files_ = nullptr;
    std::string oldAssets_, oldWritable_;
};

TEST_F(FileUtilsTest, RelativeNamesResolveUnderTheAssetDirectory) {
    files_->setAssetPath("/opt/assets");
    EXPECT_EQ(files_->fullPathForFilename("bgm_game.ogg"), "/opt/assets/bgm_game.ogg");
    EXPECT_EQ(files_->fullPathForFilename("images/ball.png"), "/opt/assets/images/ball.png");
    EXPECT_EQ(files_->fullPathForFilename("/abs/ball.png"), "/abs/ball.png");
    // An empty name stays empty instead of resolving to the asset directory itself.
    EXPECT_EQ(files_->fullPathForFilename(""), "");
    // A trailing slash on the directory must not produce a double slash in the result.
    files_->setAssetPath("/opt/assets/");
    EXPECT_EQ(files_->fullPathForFilename("ball.png"), "/opt/assets/ball.png");
    files_->setAssetPath("");
    EXPECT_EQ(files_->fullPathForFilename("ball.png"), "ball.png");
}

TEST_F(FileUtilsTest, ReadsWholeFilesAndNothingForWhatIsNotAFile) {
    // The explicit length keeps the bytes after the embedded NUL: six single bytes plus three for
    // the UTF-8 character make 9.
    std::string binary("a\0b\xff\r\n終", 9);
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before they
    // are read back.
    std::ofstream(path("data.bin"), std::ios::binary) << binary;
    std::ofstream(path("empty.txt"));
    EXPECT_EQ(files_->getDataFromFile(path("data.bin")), binary);
    EXPECT_EQ(files_->getDataFromFile(path("empty.txt")), "");
    EXPECT_EQ(files_->getDataFromFile(path("absent.txt")), std::nullopt);
    EXPECT_EQ(files_->getDataFromFile(dir_.string()), std::nullopt);
    EXPECT_TRUE(files_->isFileExist(path("empty.txt")));
    EXPECT_FALSE(files_->isFileExist(path("absent.txt")));
    EXPECT_FALSE(files_->isFileExist(dir_.string()));
}

TEST_F(FileUtilsTest, AtomicWritesReplaceTheFileAndLeaveNoTemporary) {
    std::string target = path("save.plist");
    ASSERT_TRUE(files_->writeFileAtomically(target, "first, longer content"));
    // Shorter than the first content, so any leftover tail of the old file would show up in the
    // comparison.
    ASSERT_TRUE(files_->writeFileAtomically(target, "second"));
    EXPECT_EQ(files_->getDataFromFile(target), "second");
    ASSERT_TRUE(files_->writeFileAtomically(target, ""));
    EXPECT_EQ(files_->getDataFromFile(target), "");
    // One entry means only the target remains; a leftover temporary would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileUtilsTest, AFailedAtomicWriteKeepsTheOldContent) {
    std::string target = path("save.plist");
    ASSERT_TRUE(files_->writeFileAtomically(target, "kept"));
    fs::create_directory(target + ".tmp");  // the temporary cannot be opened
    EXPECT_FALSE(files_->writeFileAtomically(target, "new"));
    EXPECT_EQ(files_->getDataFromFile(target), "kept");
    // Counted here, before the further failing writes below can add lines.
    EXPECT_EQ(engine::countLog("files: cannot write"), 1);
    fs::remove(target + ".tmp");

    // The target is a directory: the rename fails and the temporary is cleaned up.
    fs::create_directory(path("adir"));
    std::ofstream(path("adir/inside")) << "x";
    EXPECT_FALSE(files_->writeFileAtomically(path("adir"), "new"));
    EXPECT_TRUE(fs::is_directory(path("adir")));
    EXPECT_FALSE(fs::exists(path("adir.tmp")));
    // Missing parent directories make the write fail; they are not created.
    EXPECT_FALSE(files_->writeFileAtomically(path("missing/dir/file"), "x"));
}

TEST_F(FileUtilsTest, TheWritableDirectoryIsCreatedWhenSet) {
    std::string nested = path("a/b/hoopstreak");
    ASSERT_TRUE(files_->setWritablePath(nested));
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_EQ(files_->getWritablePath(), nested);

    std::ofstream(path("plainfile")) << "x";
    // Fails because a parent is a plain file; the next call fails because the path itself is one.
    // Together they account for the two log lines counted below.
    EXPECT_FALSE(files_->setWritablePath(path("plainfile/sub")));
    EXPECT_FALSE(files_->setWritablePath(path("plainfile")));
    EXPECT_EQ(files_->getWritablePath(), nested);  // a failed set changes nothing
    EXPECT_EQ(engine::countLog("cannot create the data directory"), 2);
    EXPECT_TRUE(files_->setWritablePath(""));
    EXPECT_EQ(files_->getWritablePath(), "");
}

TEST(FileUtilsDefaultPathTest, FollowsXdgDataHomeThenHomeThenTheUsersEntry) {
    // Without HOME, the home the password database has for this user (the test's user has one).
    const passwd* pw = getpwuid(getuid());
    ASSERT_TRUE(pw && pw->pw_dir && *pw->pw_dir == '/');
    const std::string fromEntry = std::string(pw->pw_dir) + "/.local/share/someapp";
    struct Case {
        // Null stands for an unset variable and "" for one set but empty.
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/xdg/data", "/home/p", "/xdg/data/someapp"},
        {"relative/data", "/home/p", "/home/p/.local/share/someapp"},  // XDG asks for absolute paths
        {"", "/home/p", "/home/p/.local/share/someapp"},
        {nullptr, "/home/p", "/home/p/.local/share/someapp"},
        {nullptr, nullptr, fromEntry},
        {nullptr, "", fromEntry},
        {"relative/data", nullptr, fromEntry},
    };
    for (const Case& c : cases) {
        // Both guards end with each iteration, so no case sees the values of the one before.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(FileUtils::defaultWritablePath("someapp"), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

}  // namespace
