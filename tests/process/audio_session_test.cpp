// A session played through the driver with --audio on SDL's disk driver: the recording is the mix a player
// hears, and no sample of it may reach full scale. HOOPSTREAK_AUDIO_SESSION_SECONDS=300 plays a long session
// (title, the sound switch, runs with records and five-shot banners, the goal scene with stamps and
// medals); HOOPSTREAK_AUDIO_SESSION_FILE keeps the recording.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/data_key.h"
#include "data/state.h"
#include "driven_process.h"
#include "game/game_tags.h"
#include "goal/goal_tags.h"
#include "result/result_tags.h"
#include "title/title_scene.h"

namespace process_testing {
namespace {

namespace fs = std::filesystem;
using data::State;
using GT = data::GameTag;

constexpr int kRate = 44100;

// One node's fields as the driver prints them; found is false when the path leads nowhere.
struct NodeView {
    bool found = false;
    float y = 0, sy = 0, wx = 0, wy = 0;
};

float field(const std::string& line, const char* name) {
    const std::string key = std::string(" ") + name + "=";
    const size_t at = line.find(key);
    return at == std::string::npos ? 0.0f : std::strtof(line.c_str() + at + key.size(), nullptr);
}

// Plays the game as a player would, through the driver's commands only.
class DriverPlayer {
  public:
    explicit DriverPlayer(DrivenProcess& p) : p_(p) {}

    int state() {
        const std::string line = p_.command("state").front();
        return line.rfind("state ", 0) == 0 ? std::atoi(line.c_str() + 6) : -1;
    }
    bool inTransition() { return p_.command("scene").front().find("transition=1") != std::string::npos; }
    NodeView node(const std::string& path) {
        const std::string line = p_.command("node " + path).front();
        if (line.rfind("node ", 0) != 0) return {};
        return {true, field(line, "y"), field(line, "sy"), field(line, "wx"), field(line, "wy")};
    }
    void step(int frames = 1) {
        p_.command("step " + std::to_string(frames));
        frames_ += frames;
    }
    void tap(float x, float y) {
        p_.command("touch begin " + std::to_string(x) + " " + std::to_string(y));
        p_.command("touch end " + std::to_string(x) + " " + std::to_string(y));
    }
    bool tapNode(const std::string& path) {
        const NodeView n = node(path);
        if (n.found) tap(n.wx, n.wy);
        return n.found;
    }
    bool stepUntilState(int wanted, int maxFrames) {
        for (int f = 0; f < maxFrames; ++f) {
            if (state() == wanted) return true;
            step();
        }
        return state() == wanted;
    }

    // One run: `hits` good shots, then a miss; returns the shots made. A pause and continue midway when
    // asked.
    int playRun(int hits, bool pauseOnce = false) {
        int made = 0;
        float lastBall = NAN;
        for (int f = 0; f < 60 * 600; ++f) {
            const int s = state();
            if (s == State::FLOW_GAME_CLEAR) break;
            if (s == State::FLOW_GAME_PLAY) {
                if (pauseOnce && made == hits / 2) {
                    pauseOnce = false;
                    tapNode(std::to_string(GT::GAME_CLASS_BUTTON_PAUSE));
                    stepUntilState(State::FLOW_GAME_PAUSE, 120);
                    step(40);
                    tapNode(std::to_string(GT::GAME_CLASS_CONTENT_MENU_BACK) + "/" +
                            std::to_string(GT::GAME_CLASS_BUTTON_MENU_CONTINUE));
                    stepUntilState(State::FLOW_GAME_PLAY, 120);
                    continue;
                }
                const bool wantHit = made < hits;
                if (aim(wantHit, lastBall) && wantHit) ++made;
            }
            step();
        }
        return made;
    }
    // Opens the goal scene from the result, lets it show its stamps and medals, and closes it.
    void visitGoals() {
        tapResultButton(data::ResultTag::RESULT_CLASS_BUTTON_GOAL);
        for (int f = 0; f < 120 && state() == State::FLOW_GAME_RESULT; ++f)
            step();
        for (int f = 0; f < 60 * 60 && state() != State::FLOW_GAME_RESULT; ++f) {
            const int s = state();
            if (s == State::FLOW_GOAL_MEDAL_MESSAGE) {
                step(90);  // the message's sound plays out
                tap(320, 568);
            } else if (s == State::FLOW_GOAL_START && !inTransition()) {
                step(60);
                tapNode(std::to_string(data::GoalTag::GOAL_CLASS_BUTTON_CLOSE));
            }
            step();
        }
    }
    void tapResultButton(int tag) {
        step(100);  // the panel has dropped in
        tapNode(std::to_string(GT::GAME_CLASS_SCENE_RESULT) + "/" + std::to_string(tag));
    }
    int frames() const { return frames_; }

  private:
    // Taps when the marker's overlap with the band gives the outcome wanted, and only while it moves (a
    // standing marker is a shot under way). True when the tap started a shot.
    bool aim(bool wantHit, float& lastBall) {
        const std::string gauge = std::to_string(GT::GAME_CLASS_UI_POWER_GAUGE);
        const NodeView band = node(gauge + "/" + std::to_string(GT::GAME_CLASS_UI_GAUGE_ENABLE_AREA));
        const NodeView area = node(gauge + "/" + std::to_string(GT::GAME_CLASS_UI_GAUGE_ENABLE_AREA) + "/-1");
        const NodeView ball = node(gauge + "/" + std::to_string(GT::GAME_CLASS_UI_GAUGE_BALL_CONTENT));
        const bool moving = ball.y != lastBall;
        lastBall = ball.y;
        if (!band.found || !area.found || !ball.found || !moving) return false;
        const float halfBand = area.sy * 375.0f, halfBall = 62.0f;
        const bool onBand = band.y + halfBand >= ball.y - halfBall && band.y - halfBand <= ball.y + halfBall;
        if (onBand != wantHit) return false;
        tap(320, 300);
        return true;
    }

    DrivenProcess& p_;
    int frames_ = 0;
};

// What the disk driver wrote: the mixer's own format, interleaved stereo 32-bit float.
std::vector<float> readRecording(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// Full scale as a 16-bit device would have it: what converts to +-32767 or further.
bool fullScale(float v) {
    return std::abs(v) >= 32767.0f / 32768.0f;
}

struct MixStats {
    double seconds = 0, peak = 0, rms = 0;
    long fullScale[2] = {0, 0};
    long windows = 0, clippedWindows = 0;  // 50-ms windows, and those with a full-scale sample
};

MixStats measure(const std::vector<float>& samples) {
    MixStats m;
    const size_t frames = samples.size() / 2, window = kRate / 20;
    m.seconds = frames / static_cast<double>(kRate);
    double energy = 0;
    bool clipped = false;
    for (size_t i = 0; i < frames; ++i) {
        for (int ch = 0; ch < 2; ++ch) {
            const float v = samples[2 * i + ch];
            m.peak = std::max(m.peak, static_cast<double>(std::abs(v)));
            energy += static_cast<double>(v) * v;
            if (fullScale(v)) {
                ++m.fullScale[ch];
                clipped = true;
            }
        }
        if ((i + 1) % window == 0 || i + 1 == frames) {
            ++m.windows;
            m.clippedWindows += clipped;
            clipped = false;
        }
    }
    m.rms = frames ? std::sqrt(energy / (2.0 * frames)) : 0;
    return m;
}

double dbfs(double v) {
    return v > 0 ? 20 * std::log10(v) : -1000;
}

int sessionSeconds() {
    const char* v = std::getenv("HOOPSTREAK_AUDIO_SESSION_SECONDS");
    return v ? std::max(0, std::atoi(v)) : 0;
}

// The long session: every screen and most sounds, the store preset so goals complete and medals show.
void playLongSession(DriverPlayer& player, DrivenProcess& p, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The sound switch: off and on again, the music starting over.
    for (int i = 0; i < 2; ++i) {
        player.tapNode(std::to_string(data::TitleTag::TITLE_CLASS_BUTTON_SOUND));
        player.step(90);
    }
    // A few runs short of the run and shot goals, so the first results clear them.
    p.command(std::string("save-set ") + data::DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM + " int 298");
    p.command(std::string("save-set ") + data::DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM +
              " int 2995");
    player.tap(320, 448);  // start
    struct Run {
        int hits;
        bool pause, goals;
    };
    const Run plan[] = {{6, false, true},  {12, true, true},  {0, false, false},
                        {8, false, false}, {21, false, true}, {3, false, false},
                        {31, true, true},  {0, false, false}, {41, false, true}};
    for (size_t run = 0;; ++run) {
        const Run r = run < std::size(plan) ? plan[run] : Run{static_cast<int>(run % 3) * 4, false, false};
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_TRUE(player.stepUntilState(State::FLOW_GAME_PLAY, 60 * 20)) << "state " << player.state();
        EXPECT_EQ(player.playRun(r.hits, r.pause), r.hits);
        ASSERT_TRUE(player.stepUntilState(State::FLOW_GAME_RESULT, 60 * 20)) << "state " << player.state();
        player.step(150);  // the result's sounds
        if (r.goals) {
            player.visitGoals();
            ASSERT_EQ(player.state(), State::FLOW_GAME_RESULT) << "the goal scene did not close";
        }
        if (run >= std::size(plan) && std::chrono::steady_clock::now() >= until) break;
        player.tapResultButton(data::ResultTag::RESULT_CLASS_BUTTON_RETRY);
    }
}

TEST(AudioSession, ARecordedSessionNeverReachesFullScale) {
    char tmpl[] = "/tmp/hoopstreak-audio-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    const char* keep = std::getenv("HOOPSTREAK_AUDIO_SESSION_FILE");
    const fs::path raw = keep ? fs::path(keep) : dir / "session.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    std::vector<std::string> journal;
    int frames = 0;
    {
        DrivenProcess p({"--audio", "--data-dir", (dir / "data").string(), "--seed", "7", "--assets",
                         HOOPSTREAK_TEST_ASSET_DIR});
        ASSERT_TRUE(p.started());
        DriverPlayer player(p);
        player.step();
        for (const std::string& line : p.command("log")) {
            if (line.find("no sound device") != std::string::npos) {
                fs::remove_all(dir);
                GTEST_SKIP() << "SDL's disk audio driver did not open: " << line;
            }
        }
        ASSERT_TRUE(player.stepUntilState(State::FLOW_TITLE_START, 60 * 10));
        player.step(40);
        if (const int seconds = sessionSeconds(); seconds > 0) {
            ASSERT_NO_FATAL_FAILURE(playLongSession(player, p, seconds));
        } else {
            // The start button's two sounds, the count-down with the music restarting under its last tone,
            // a miss, and the plain result's "sound_result" with "sound_yeah".
            player.tap(320, 448);
            ASSERT_TRUE(player.stepUntilState(State::FLOW_GAME_PLAY, 60 * 10));
            player.step(20);
            player.playRun(0);
            ASSERT_TRUE(player.stepUntilState(State::FLOW_GAME_RESULT, 60 * 10));
            player.step(150);
            player.tapResultButton(data::ResultTag::RESULT_CLASS_BUTTON_RETRY);
            player.step(30);
        }
        journal = p.command("audio");
        frames = player.frames();
        EXPECT_EQ(p.command("quit").back(), "ok");
        EXPECT_EQ(p.finish(), 0);
    }
    // The session played what it claims to.
    auto played = [&](const std::string& call) { return std::count(journal.begin(), journal.end(), call); };
    EXPECT_GE(played(R"(playMusic("bgm_game.ogg", loop=1))"), 2)
        << "the title's and the count-down's restart";
    std::vector<std::string> effects = {"sound_button", "sound_button_start", "sound_countdown",
                                        "sound_throw",  "sound_fail",         "sound_shutter",
                                        "sound_result", "sound_yeah"};
    if (sessionSeconds() > 0) {
        // Records, good shots, the pause menu's continue and the goal scene's stamps and medals as well.
        effects.insert(effects.end(), {"sound_result_newrecord", "sound_success", "sound_button_back",
                                       "sound_medal_small", "sound_medal_decide"});
    }
    for (const std::string& effect : effects)
        EXPECT_GE(played("playEffect(\"" + effect + ".ogg\", loop=0)"), 1) << effect;

    const MixStats m = measure(readRecording(raw));
    std::printf(
        "audio session: %.1f s recorded for %.1f s of frames, peak %.2f dBFS, RMS %.2f dBFS, "
        "full-scale samples L %ld R %ld, clipped 50-ms windows %ld of %ld\n",
        m.seconds, frames / 60.0, dbfs(m.peak), dbfs(m.rms), m.fullScale[0], m.fullScale[1], m.clippedWindows,
        m.windows);
    // Unpaced, the frames would take a fraction of a second. The disk driver's own clock runs slow when the
    // mixing is slow (a sanitizer build), so the bound is loose.
    EXPECT_GE(m.seconds, 0.5 * frames / 60.0) << "the frames ran faster than real time";
    EXPECT_GT(m.peak, 0.1) << "the recording is (nearly) silent";
    EXPECT_EQ(m.fullScale[0] + m.fullScale[1], 0);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace process_testing
