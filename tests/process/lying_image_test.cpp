// The program with a picture among its assets whose header claims 30000 x 30000 pixels in a few hundred
// bytes, its 1x and 2x copies both: on a 1x and on a 2x screen it reaches the title, draws it and takes a
// screenshot, with one line for each bad file and without the gigabytes such a picture would take.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driven_process.h"
#include "tests/support/crafted_image.h"
#include "tests/support/temp_dir.h"

namespace process_testing {
namespace {

namespace fs = std::filesystem;

// Kills the process when it has not finished within the time given: a program stuck on a frame fails
// the test instead of hanging it.
class Deadline {
  public:
    Deadline(pid_t pid, std::chrono::seconds limit)
        : thread_([this, pid, limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
                  expired_ = true;
                  kill(pid, SIGKILL);
              }
          }) {}
    ~Deadline() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
    }
    bool expired() {
        std::lock_guard<std::mutex> lock(mutex_);
        return expired_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool expired_ = false;
    std::thread thread_;
};

long peakKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

TEST(LyingImage, TheTitleDrawsAndIsShotWithAPictureClaiming30000PixelsASide) {
    const struct {
        const char* size;
        int badFilesOpened;  // a 1x screen never looks at the 2x copy
    } screens[] = {{"640x1136", 1}, {"1280x2272", 2}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.size);
        testing_support::TempDir dir("hoopstreak-lying-image");
        const fs::path assets = dir / "assets";
        fs::copy(HOOPSTREAK_TEST_ASSET_DIR, assets, fs::copy_options::recursive);
        const std::string lie = testing_support::pngClaiming(30000, 30000);
        testing_support::writeBytes((assets / "button_title_start.png").string(), lie);
        testing_support::writeBytes((assets / "2x" / "button_title_start.png").string(), lie);

        DrivenProcess p({"--data-dir", (dir / "data").string(), "--seed", "5", "--assets", assets.string(),
                         "--size", screen.size});
        ASSERT_TRUE(p.started());
        Deadline deadline(p.pid(), std::chrono::seconds(120));
        // The answer's last line, or what stands for none (a process that died, or was killed).
        auto last = [&](const std::string& command) {
            const std::vector<std::string> lines = p.command(command);
            return lines.empty() ? std::string("(no answer)") : lines.back();
        };
        std::string scene;
        for (int i = 0; i < 20 && scene.rfind("scene TitleScene", 0) != 0; ++i) {
            ASSERT_EQ(last("step 30"), "ok");
            const std::vector<std::string> lines = p.command("scene");
            scene = lines.empty() ? "(no answer)" : lines.front();
        }
        EXPECT_EQ(scene.rfind("scene TitleScene", 0), 0u) << scene;
        const fs::path shot = dir / "title.png";
        EXPECT_EQ(last("screenshot " + shot.string()), "ok");
        EXPECT_GT(fs::exists(shot) ? fs::file_size(shot) : 0, 0u);
        int refused = 0, texture = 0;
        for (const std::string& line : p.command("log")) {
            refused += line.find("claims 30000x30000 pixels") != std::string::npos;
            texture += line.find("button_title_start.png") != std::string::npos;
        }
        EXPECT_EQ(refused, screen.badFilesOpened);
        EXPECT_EQ(texture, screen.badFilesOpened);
        // The whole game on a 2x screen holds a few hundred megabytes; one such picture would be 3.6 GB.
        EXPECT_LT(peakKb(p.pid()), 1024 * 1024) << "kB at the peak";
        EXPECT_EQ(last("quit"), "ok");
        EXPECT_EQ(p.finish(), 0);
        EXPECT_FALSE(deadline.expired());
    }
}

}  // namespace
}  // namespace process_testing
