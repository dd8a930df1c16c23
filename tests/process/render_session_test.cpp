// The program drawing every frame on screens of several sizes through every screen of the game (title,
// count-down, play with nice shots and the five-shot banner, pause, finish, a result with a new record, the
// goal scene with its stamps and medals), and what the driver's `render` says of it: no image enlarged on
// screen past what its set allows, and texture memory within the budget of the set in use.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "driven_process.h"
#include "tests/support/temp_dir.h"

namespace process_testing {
namespace {

struct Tally {
    int frames = 0;
    double maxMagnification = 0;
    double textureBytes = 0;
};

// The value of `name=` in a line, or NaN.
double field(const std::string& line, const std::string& name) {
    const size_t at = line.find(" " + name + "=");
    return at == std::string::npos ? NAN : std::atof(line.c_str() + at + name.size() + 2);
}

class Session {
  public:
    Session(const std::string& dataDir, const std::string& size)
        : p_({"--data-dir", dataDir, "--seed", "11", "--assets", HOOPSTREAK_TEST_ASSET_DIR, "--size", size}) {
    }

    bool started() const { return p_.started(); }
    // The answer's lines before "ok"; a failure when the command is refused.
    std::vector<std::string> say(const std::string& command) {
        std::vector<std::string> lines = p_.command(command);
        if (lines.empty() || lines.back() != "ok") {
            ADD_FAILURE() << command << ": " << (lines.empty() ? "no answer" : lines.back());
            return {};
        }
        lines.pop_back();
        return lines;
    }
    std::string first(const std::string& command) {
        const auto lines = say(command);
        return lines.empty() ? "" : lines.front();
    }
    void step(int frames) { say("step " + std::to_string(frames)); }
    void tap(int x, int y) {
        say("touch begin " + std::to_string(x) + " " + std::to_string(y));
        say("touch end " + std::to_string(x) + " " + std::to_string(y));
    }
    // Shoots once the gap between the marker and the band's centre passes `ready`; false if it never did.
    bool shootWhen(const std::function<bool(double gap)>& ready) {
        for (int i = 0; i < 400; ++i) {
            const double gap = field(first("node 444/446"), "y") - field(first("node 444/445"), "y");
            if (ready(std::abs(gap))) {
                tap(320, 300);
                return true;
            }
            step(1);
        }
        return false;
    }
    Tally render() {
        const std::string line = first("render");
        return {static_cast<int>(field(line, "frames")), field(line, "max_magnification"),
                field(line, "texture_bytes")};
    }
    int quit() {
        say("quit");
        return p_.finish();
    }

  private:
    DrivenProcess p_;
};

void add(Tally& total, const Tally& t) {
    total.frames += t.frames;
    total.maxMagnification = std::max(total.maxMagnification, t.maxMagnification);
    total.textureBytes = std::max(total.textureBytes, t.textureBytes);
}

// A run on a fresh save: five good shots (each with its nice shot, the fifth with the banner), a pause, a
// miss, the finish and the result, a new record as the first run always is.
Tally playRun(const std::string& dir, const std::string& size) {
    Session s(dir, size);
    EXPECT_TRUE(s.started());
    s.step(23);   // the logo
    s.step(100);  // the title
    s.tap(320, 448);
    s.step(240);  // the count-down
    for (int shot = 0; shot < 5; ++shot) {
        EXPECT_TRUE(s.shootWhen([](double gap) { return gap < 100; })) << "shot " << shot;
        s.step(80);
    }
    s.tap(570, 1056);  // pause
    s.step(30);
    s.tap(320, 318);  // continue
    s.step(30);
    EXPECT_TRUE(s.shootWhen([](double gap) { return gap > 250; })) << "the miss";
    for (int i = 0; i < 300 && s.first("state") != "state 24"; ++i)
        s.step(1);
    s.step(190);  // the finish banner, then the result with its new-record badge
    EXPECT_EQ(s.first("save DKTypeIntegerPlayerDataShotSuccessStreak"),
              "save DKTypeIntegerPlayerDataShotSuccessStreak=5")
        << "five good shots, the best run yet";
    const Tally t = s.render();
    EXPECT_EQ(s.quit(), 0);
    return t;
}

// The goal scene with goals met but not yet shown: CLEAR stamps drop in and a medal flies in.
Tally visitGoals(const std::string& dir, const std::string& size) {
    Session s(dir, size);
    EXPECT_TRUE(s.started());
    s.step(2);
    const char* records[] = {
        "DKTypeIntegerPlayerDataPlayNum int 12",
        "DKTypeIntegerPlayerDataShotSuccessStreak int 45",
        "DKTypeIntegerPlayerDataShotSuccessNum int 620",
        "DKTypeBoolMultiPlayerDataGoalShotSuccessStreak_0 bool true",
        "DKTypeBoolMultiPlayerDataGoalShotSuccessStreak_1 bool true",
        "DKTypeBoolMultiPlayerDataGoalShotSuccessStreak_2 bool true",
        "DKTypeBoolMultiPlayerDataGoalShotSuccessNum_0 bool true",
        "DKTypeBoolMultiPlayerDataGoalPlayNum_0 bool true",
        "DKTypeBoolMultiPlayerDataGoalPlayNumUpdate_0 bool true",
        "DKTypeBoolMultiPlayerDataGoalShotSuccessNumUpdate_0 bool true",
        "DKTypeBoolBridgeGoalSuccess bool true",
    };
    for (const char* r : records)
        s.say(std::string("save-set ") + r);
    s.step(140);      // the title, its new-goal label bouncing
    s.tap(320, 268);  // goals
    s.step(290);      // stamps, then the medal
    EXPECT_EQ(s.first("scene").rfind("scene GoalScene", 0), 0u);
    s.tap(320, 568);
    s.step(150);
    const Tally t = s.render();
    EXPECT_EQ(s.quit(), 0);
    return t;
}

// The sizes to measure: HOOPSTREAK_RENDER_SIZES ("640x1136 2160x3840"), else the design size and a
// 1080 x 1920 phone (the design size alone under the sanitizers, where drawing is slow).
std::vector<std::string> sizes() {
    const char* env = std::getenv("HOOPSTREAK_RENDER_SIZES");
#ifdef HOOPSTREAK_SANITIZED
    std::istringstream in(env ? env : "640x1136");
#else
    std::istringstream in(env ? env : "640x1136 1080x1920");
#endif
    std::vector<std::string> out;
    for (std::string s; in >> s;)
        out.push_back(s);
    return out;
}

TEST(RenderSession, EveryScreenDrawsSharpWithinItsTextureBudget) {
    for (const std::string& size : sizes()) {
        SCOPED_TRACE(size);
        const int w = std::atoi(size.c_str()), h = std::atoi(size.c_str() + size.find('x') + 1);
        const double pixelsPerUnit = std::min(w / 640.0, h / 1136.0);
        // Up to 3 pixels a unit a set fits the screen; past that the densest set is enlarged by the rest.
        const double allowed = pixelsPerUnit > 3 * 1.05 ? 1.2 : 1.05;
        const double budget = (pixelsPerUnit > 1.05 ? 192.0 : 64.0) * 1024 * 1024;

        // A folder of its own: another build's suite may run this test on the machine at the same time.
        const testing_support::TempDir dir("hoopstreak-render-" + size);
        Tally total;
        add(total, playRun(dir.str() + "/run", size));
        add(total, visitGoals(dir.str() + "/goals", size));

        EXPECT_GT(total.frames, 1500) << "every frame drawn";
        EXPECT_GT(total.maxMagnification, 0.5);
        EXPECT_LE(total.maxMagnification, allowed);
        EXPECT_GT(total.textureBytes, 0);
        EXPECT_LE(total.textureBytes, budget);
        RecordProperty("size_" + size, "max_magnification=" + std::to_string(total.maxMagnification) +
                                           " texture_bytes=" + std::to_string(total.textureBytes));
        std::printf("render session %s: frames=%d max_magnification=%.3f texture_bytes=%.0f\n", size.c_str(),
                    total.frames, total.maxMagnification, total.textureBytes);
    }
}

}  // namespace
}  // namespace process_testing
