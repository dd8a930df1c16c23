/*
 * Runs the game against spoiled saves, a sound driver that does not exist, odd frame times and
 * touches, and an asset directory with one file missing. The save and asset tests end the game,
 * change its files on disk and launch it again, then check the logs and play on. Because a launch
 * clears the logs first, the counts read after it cover that launch only.
 */
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "engine/audio_engine.h"
#include "engine/director.h"
#include "engine/texture.h"
#include "game_run_fixture.h"

namespace game_testing {
namespace {

namespace fs = std::filesystem;
using data::State;

class BadInputTest : public GameRunFixture {
  protected:
    std::string storePath() const { return dataDir_ + "/settings.sqlite"; }
    int brokenFiles() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dataDir_))
            n += e.path().filename().string().find("broken") != std::string::npos;
        return n;
    }
    // A run from the title to the result with one good shot and a miss.
    void playARun() {
        startPlay();
        shootHit();
        step();
        finishShot();
        shootMiss();
        // A fatal assertion leaves only this helper, so the caller has to check HasFatalFailure()
        // before going on.
        ASSERT_TRUE(stepUntilState(State::FLOW_GAME_RESULT, 400));
    }
};

TEST_F(BadInputTest, AnUnreadableSaveIsMovedAsideAndTheGameStartsFresh) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
    } cases[] = {
        {"garbage",
         [](const std::string& p) {
             std::ofstream(p, std::ios::binary) << std::string(4096, '\x5a') << "not a database";
         }},
        {"truncated",
         [](const std::string& p) {
             // The whole file is read, and the reader closed by the inner scope, before the
             // truncating open below empties it.
             std::string bytes;
             {
                 std::ifstream in(p, std::ios::binary);
                 bytes.assign(std::istreambuf_iterator<char>(in), {});
             }
             std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes.substr(0, 700);
         }},
        {"another schema",
         [](const std::string& p) {
             // Another program's database in its place.
             std::filesystem::remove(p);
             // This file is a valid SQLite database, so only its tables can give it away, unlike
             // the garbage case.
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(
                 db, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);",
                 nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        step();  // a first start writes the store
        store()->setIntegerForKey("DKTypeIntegerPlayerDataShotSuccessStreak", 12);
        store()->flush();
        shutdown();
        for (const auto& e : fs::directory_iterator(dataDir_))
            fs::remove_all(e.path());
        // Garbage brings its own file, while truncation needs the bytes of a store that a real
        // launch has written.
        if (std::string(c.what) != "garbage") {
            launch();  // a real store to spoil
            step();
            shutdown();
        }
        c.spoil(storePath());
        launch();
        EXPECT_GE(brokenFiles(), 1);
        EXPECT_GE(logCount("settings"), 1);
        step();
        EXPECT_EQ(store()->getIntegerForKey("MyVersionInfo"), 100);  // a fresh start
        ASSERT_TRUE(stepUntilState(State::FLOW_TITLE_START));
        // Emptying the directory keeps this case's moved-aside file out of the next case's count,
        // and the launch leaves a running game for the next step() and for TearDown.
        shutdown();
        for (const auto& e : fs::directory_iterator(dataDir_))
            fs::remove_all(e.path());
        launch();
    }
}

TEST_F(BadInputTest, NoSoundDeviceTheGameGoesOnSilentlyAndSaysSoOnce) {
    shutdown();
    // SDL reads this variable when its audio starts, so the game is ended first and the engine
    // initialised again with a driver name SDL cannot find.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::AudioEngine::getInstance()->init(true);
    // Taken after the failed start, so the equality below shows that neither the effect nor the
    // music adds another line.
    const int said = logCount("audio");
    EXPECT_GE(said, 1);
    EXPECT_FALSE(engine::AudioEngine::getInstance()->hasDevice());
    engine::AudioEngine::getInstance()->playEffect("sound_button.ogg");
    engine::AudioEngine::getInstance()->playMusic("bgm_game.ogg", true);
    EXPECT_EQ(logCount("audio"), said);
    // The variable belongs to the whole process and would silence later launches too.
    unsetenv("SDL_AUDIODRIVER");
    engine::AudioEngine::getInstance()->end();
    launch();
}

TEST_F(BadInputTest, OddFrameTimesAndTouches) {
    startPlay();
    // Frames of 0 s, 10 s and a negative time: nothing breaks and play goes on.
    for (float dt : {0.0f, 10.0f, -1.0f, 0.0f})
        step(1, dt);
    EXPECT_EQ(state(), State::FLOW_GAME_PLAY);
    // Read after the odd frames, so the check shows that the marker still moves in an ordinary
    // frame.
    const float before = ball()->getPositionY();
    step();
    EXPECT_NE(ball()->getPositionY(), before);

    // Touches far outside the screen, ten fingers at once, and moves and ends of fingers that never began.
    touch(engine::TouchPhase::Began, -1e9f, 1e9f, 5);
    touch(engine::TouchPhase::Ended, -1e9f, 1e9f, 5);
    // Ids 20 to 29 are all down together through one step, at x from 0 to 360.
    for (int f = 0; f < 10; ++f)
        touch(engine::TouchPhase::Began, 40.0f * f, 1100.0f, 20 + f);
    touch(engine::TouchPhase::Moved, 10, 10, 77);
    touch(engine::TouchPhase::Ended, 10, 10, 78);
    step();
    for (int f = 0; f < 10; ++f)
        touch(engine::TouchPhase::Ended, 40.0f * f, 1100.0f, 20 + f);
    step();
    // Just the move of 77 and the end of 78 lack a beginning; a third line would mean a finger
    // that did begin was lost.
    EXPECT_EQ(logCount("that never began"), 2);
    EXPECT_EQ(director()->getTouchDispatcher()->activeTouchCount(), 0u);
    EXPECT_EQ(state(), State::FLOW_GAME_PLAY);
}

// Every asset in turn missing: a placeholder and a log line, and the game still plays a run.
TEST_F(BadInputTest, EveryAssetMissingInTurnStillPlays) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(HOOPSTREAK_TEST_ASSET_DIR))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
    // Guards against an empty or wrong directory, with which the loop would pass without testing
    // anything.
    ASSERT_GT(files.size(), 90u);
    // A sibling of the data directory, not a child, because that directory is emptied in each
    // round.
    const std::string partial = dataDir_ + "-assets";
    for (const fs::path& missing : files) {
        SCOPED_TRACE(missing.filename().string());
        shutdown();
        fs::remove_all(partial);
        fs::create_directories(partial);
        for (const fs::path& f : files)
            if (f != missing) fs::create_symlink(f, partial / f.filename());
        for (const auto& e : fs::directory_iterator(dataDir_))
            fs::remove_all(e.path());
        launch(partial);
        playARun();
        if (HasFatalFailure()) return;
        const std::string name = missing.filename().string();
        // The length check comes first because size() - 4 is unsigned: for a three-character name
        // it would wrap round and substr would throw.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".ogg") {
            EXPECT_GE(logCount(name), 1);  // the sound is named when it cannot be loaded
        } else if (engine::Texture* t = engine::TextureCache::getInstance()->getTextureForKey(name)) {
            // Only a name found in the texture cache is checked here; for other files, playing the
            // run through is the whole test.
            EXPECT_TRUE(t->isPlaceholder());
            EXPECT_GE(logCount(name), 1);
        }
    }
    fs::remove_all(partial);
}

}  // namespace
}  // namespace game_testing
