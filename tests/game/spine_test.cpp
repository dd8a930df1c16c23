#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>

#include "data/data_key.h"
#include "engine/audio_engine.h"
#include "engine/desktop_host.h"
#include "game_fixture.h"
#include "gamedata/goal_keeper.h"
#include "native/native_code_launcher.h"
#include "save/game_timer.h"
#include "save/init_save_data.h"
#include "scene/logo_scene.h"
#include "sound/sound.h"

namespace game_testing {
namespace {

using data::State;
using K = data::DataKey;
using CK = data::CommonDataKey;

class SpineTest : public GameFixture {
  protected:
    // Shuts the game down, runs `writes` in a child process on the same store and kills it there; true when
    // it died of the kill. The child opens the store itself: a database connection must not cross a fork.
    template <class Writes>
    bool killedWhile(Writes writes) {
        const std::string path = store()->getPath();
        shutdown();
        pid_t child = fork();
        if (child < 0) return false;
        if (child == 0) {
            store()->open(path);
            writes();
            raise(SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status);
    }
};

TEST_F(SpineTest, BootThenLogoThenTitleWithTheLockAndTheScreenViews) {
    // Frame 1: the boot layer preloads, upgrades the store and asks for the logo.
    step();
    EXPECT_EQ(state(), State::FLOW_LOGO_CREATE_CLASS);
    EXPECT_EQ(logCount("Load Sound : sound_button.ogg"), 1);
    EXPECT_EQ(logCount("LOAD BGM : bgm_game.ogg"), 1);
    EXPECT_EQ(lib::SingletonChangeScene::getInstance()->getSceneKind(), 1);
    EXPECT_TRUE(lib::SingletonChangeScene::getInstance()->isLocked());
    EXPECT_EQ(hostCalls(), std::vector<std::string>{"sendView(\"LogoScene(Android)\")"});

    // Frame 2: the logo's first update builds it and passes 0, 1 and 2.
    step();
    EXPECT_EQ(state(), State::FLOW_LOGO_START);
    EXPECT_EQ(sceneName(), "LogoScene");
    EXPECT_NE(node({data::CommonTag::COMMON_CLASS_GAME_TIMER}), nullptr);
    EXPECT_TRUE(lib::SingletonChangeScene::getInstance()->isLocked());
    // Frame 3: 1/60 s reaches the 0.005 s release.
    step();
    EXPECT_FALSE(lib::SingletonChangeScene::getInstance()->isLocked());
    EXPECT_EQ(logCount("変更解除 終了:2"), 1);

    // One second of the finish state counts from frame 2: the title is asked for in frame 61, once.
    step(58);
    EXPECT_EQ(lib::SingletonChangeScene::getInstance()->getSceneKind(), 1);
    step();
    EXPECT_EQ(lib::SingletonChangeScene::getInstance()->getSceneKind(), 2);
    EXPECT_EQ(state(), State::FLOW_TITLE_CREATE_CLASS);
    step(40);
    EXPECT_EQ(state(), State::FLOW_TITLE_START);
    EXPECT_EQ(sceneName(), "TitleScene");
    EXPECT_EQ(hostCalls(), std::vector<std::string>{"sendView(\"TitleScene(Android)\")"});
    EXPECT_EQ(runtime().host().liveReferences(), 0u);
}

TEST_F(SpineTest, FirstStartWritesEveryInitialValueAndALaterStartWritesNothing) {
    const auto before = static_cast<int32_t>(std::time(nullptr));
    step();
    // The initial values land in one commit.
    EXPECT_EQ(store()->getCommitCount(), 1u);
    // A write of the store's default over a missing key changes nothing and is skipped, so such keys read
    // their value without being stored.
    struct Expect {
        const char* key;
        const char* text;
    } fresh[] = {
        {CK::DATAKEY_INT_VERSION, "100"},
        {CK::DATAKEY_BOOL_SOUND, "true"},
        {CK::DATAKEY_INT_TOTAL_PLAY_NUM, "0"},
        {CK::DATAKEY_FLOAT_PLAY_TIME, "0"},
        {CK::DATAKEY_BOOL_REVIEW_END, "false"},
        {CK::DATAKEY_BOOL_PUSH_OBSERVER, "true"},
        {CK::DATAKEY_STR_RESUME_BGM_NAME, ""},
        {K::DATAKEY_INT_PLAYERDATA_PLAY_NUM, "0"},
        {K::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK, "0"},
        {K::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM, "0"},
        {"DKTypeBoolMultiPlayerDataGoalShotSuccessStreak_6", "false"},
        {"DKTypeBoolMultiPlayerDataGoalShotSuccessNumUpdate_2", "false"},
        {"DKTypeBoolMultiPlayerDataGoalPlayNum_4", "false"},
        {"DKTypeBoolPlayerDataGoalMedal_2", "false"},
        {K::DATAKEY_BOOL_BRIDGE_GOAL_SUCCESS, "false"},
        {K::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK, "0"},
        {K::DATAKEY_BOOL_EYECATCH_SUCCESS_NUM, "false"},
        {K::DATAKEY_INT_BRIDGE_GOAL_PAGE, "1"},
        {K::DATAKEY_INT_BRIDGE_GOAL_MEDAL_MESSAGE, "-999"},
    };
    for (const Expect& e : fresh) {
        std::string key = e.key, text;
        if (!store()->getStoredText(key, text)) {
            bool isBool = key.find("Bool") != std::string::npos || key == "Sound" || key == "ReviewEnd" ||
                          key == "PushObserver";
            text = isBool                                                                ? "false"
                   : (key.find("String") != std::string::npos || key == "ResumeBGMName") ? ""
                                                                                         : "0";
        }
        EXPECT_EQ(text, e.text) << e.key;
    }
    const int32_t pause = store()->getIntegerForKey(CK::DATAKEY_INT_PAUSE_TIME);
    EXPECT_GE(pause, before);
    EXPECT_LE(pause, before + 5);
    // Only integer and float writes log, and only when they change something.
    EXPECT_EQ(logLineCount("書き込みInteger key:MyVersionInfo data:10"), 1);
    EXPECT_EQ(logLineCount("書き込みInteger key:MyVersionInfo data:100"), 1);
    EXPECT_EQ(logLineCount("書き込みInteger key:DKTypeIntegerBridgeGoalPage data:1"), 1);
    EXPECT_EQ(logLineCount("書き込みInteger key:DKTypeIntegerBridgeGoalMedalMessage data:-999"), 1);
    EXPECT_EQ(logCount("書き込みInteger key:TotalPlayNum"), 0);  // 0 over a missing key changes nothing

    launch();
    step();
    EXPECT_EQ(logCount("書き込み"), 0);
    EXPECT_EQ(store()->getIntegerForKey(CK::DATAKEY_INT_PAUSE_TIME), pause);
}

TEST_F(SpineTest, UpgradeRunsTheStepsBelowTheStoredVersionAndResetsPerLaunchValues) {
    struct Case {
        int version;
        bool frameworkStep;
        bool gameStep;
    } cases[] = {{0, true, true}, {10, false, true}, {100, false, false}, {150, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        shutdown();
        std::filesystem::remove_all(dataDir_);
        launch();  // an empty store, before the boot frame
        auto* s = store();
        s->setIntegerForKey(CK::DATAKEY_INT_VERSION, c.version);
        s->setBoolForKey(CK::DATAKEY_BOOL_SOUND, false);                         // the player's choice
        s->setIntegerForKey(K::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK, 42);  // a record
        s->setIntegerForKey(K::DATAKEY_INT_BRIDGE_GOAL_PAGE, 3);
        s->setIntegerForKey(K::DATAKEY_INT_BRIDGE_GOAL_MEDAL_MESSAGE, 1);
        s->setBoolForKey(K::DATAKEY_BOOL_EYECATCH_SUCCESS_NUM, true);
        s->flush();
        step();
        EXPECT_EQ(s->getBoolForKey(CK::DATAKEY_BOOL_SOUND), c.frameworkStep);
        EXPECT_EQ(stored(CK::DATAKEY_BOOL_PUSH_OBSERVER), c.frameworkStep);
        EXPECT_EQ(s->getIntegerForKey(K::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK), c.gameStep ? 0 : 42);
        EXPECT_EQ(s->getIntegerForKey(CK::DATAKEY_INT_VERSION), c.gameStep ? 100 : c.version);
        // Per-launch values are reset whatever the version.
        EXPECT_EQ(s->getIntegerForKey(K::DATAKEY_INT_BRIDGE_GOAL_PAGE), 1);
        EXPECT_EQ(s->getIntegerForKey(K::DATAKEY_INT_BRIDGE_GOAL_MEDAL_MESSAGE), -999);
        EXPECT_FALSE(s->getBoolForKey(K::DATAKEY_BOOL_EYECATCH_SUCCESS_NUM));
    }
}

TEST_F(SpineTest, DebugSettingThreeStartsFreshAndMarksEveryGoalNew) {
    store()->setIntegerForKey(CK::DATAKEY_INT_VERSION, 100);
    store()->setIntegerForKey(K::DATAKEY_INT_PLAYERDATA_PLAY_NUM, 7);
    store()->flush();
    data::ConstData::INIT_DEBUG = 3;
    step();
    data::ConstData::INIT_DEBUG = 0;
    EXPECT_EQ(store()->getIntegerForKey(K::DATAKEY_INT_PLAYERDATA_PLAY_NUM), 0);
    auto keeper = gamedata::GameDataGoalKeeper::create();
    EXPECT_FLOAT_EQ(keeper->getConditionPercent(), 100.0f);
    for (int i = 0; i < keeper->getConditionSize(); ++i)
        EXPECT_TRUE(keeper->isConditionUpdate(i)) << i;
}

TEST_F(SpineTest, TypedStoreChecksTypesComposesIndexedKeysAndSkipsUnchangedWrites) {
    struct TypeCase {
        const char* key;
        const char* word;
        bool passes;
    } types[] = {
        {"DKTypeBoolBridgeGoalSuccess", "Integer", false},
        {"DKTypeBoolBridgeGoalSuccess", "Bool", true},
        {"Sound", "Bool", true},
        {"Sound", "Integer", true},
        {"xDKTypeBoolThing", "Integer", true},
        {"DKTypeIntegerFloatBoth", "Integer", true},
        {"DKTypeIntegerFloatBoth", "Float", true},
        {"DKTypeIntegerFloatBoth", "String", false},
    };
    for (const TypeCase& t : types)
        EXPECT_EQ(lib::TypeCompareData::isTypeCompare(t.key, t.word), t.passes) << t.key;

    lib::WriteSaveData w;
    lib::SingletonReadSaveData* r = lib::SingletonReadSaveData::getInstance();
    engine::clearLogs();
    EXPECT_EQ(r->readIntegerData("DKTypeBoolBridgeGoalSuccess"), 0);
    EXPECT_EQ(logCount("[Read] 型が違う DKTypeBoolBridgeGoalSuccess はIntegerではない"), 1);
    w.writeIntegerData("DKTypeBoolBridgeGoalSuccess", 1);
    EXPECT_EQ(logCount("[Write] 型が違う DKTypeBoolBridgeGoalSuccess はIntegerではない"), 1);
    EXPECT_FALSE(stored("DKTypeBoolBridgeGoalSuccess"));
    w.writeBoolData("Sound", true);
    EXPECT_TRUE(r->readBoolData("Sound"));

    w.writeIntegerData("DKTypeIntegerFive", 5);
    w.writeIntegerData("DKTypeIntegerFive", 5);
    EXPECT_EQ(logCount("書き込みInteger key:DKTypeIntegerFive data:5"), 1);

    w.writeBoolMultiData("DKTypeBoolPlayerDataGoalMedal", true, 1, 0);
    EXPECT_TRUE(store()->getBoolForKey("DKTypeBoolPlayerDataGoalMedal_0"));
    EXPECT_TRUE(r->readBoolMultiData("DKTypeBoolPlayerDataGoalMedal", 1, 0));
    w.writeIntegerMultiData("DKTypeIntegerGrid", 9, 2, 1, -4);
    EXPECT_EQ(store()->getIntegerForKey("DKTypeIntegerGrid_1_-4"), 9);
    EXPECT_EQ(r->readStringMultiData("DKTypeStringAny", 0), "");
    w.writeIntegerMultiData("DKTypeIntegerGrid", 7, 0);
    EXPECT_EQ(store()->getIntegerForKey("DKTypeIntegerGrid"), 0);
    EXPECT_FALSE(stored("DKTypeIntegerGrid"));

    // The withdrawn single-index forms warn, then use key_index.
    w.writeBoolData("DKTypeBoolOld", true, 3);
    EXPECT_EQ(logCount("/****** writeBoolData(マルチ) pelsarx 2.2.6では使用しない ******/"), 1);
    EXPECT_TRUE(r->readBoolData("DKTypeBoolOld", 3));
    EXPECT_EQ(logCount("raedBoolData(複数) Ver.2.2.6以降 使用禁止 削除対象"), 1);

    data::WriteLimitData limit;
    data::WriteLimitData::LIMITDATA rec{"Score", 100.0f, 0.0f};
    EXPECT_FLOAT_EQ(limit.isLimit("DKTypeIntegerOther", rec, 50), -999.0f);
    EXPECT_FLOAT_EQ(limit.isLimit("DKTypeIntegerScore", rec, 100), 100.0f);
    EXPECT_FLOAT_EQ(limit.isLimit("DKTypeIntegerScore", rec, -3), 0.0f);
    EXPECT_FLOAT_EQ(limit.isLimit("DKTypeIntegerScore", rec, 42), 42.0f);
}

TEST_F(SpineTest, AChangedWriteIsOnDiskEvenIfTheProcessIsKilledRightAfter) {
    ASSERT_TRUE(killedWhile([] {
        lib::WriteSaveData w;
        w.writeIntegerData("DKTypeIntegerPlayerDataPlayNum", 77);
        w.writeStringData("DKTypeStringName", "ボール");
        engine::SettingsStore::getInstance()->setIntegerForKey("DKTypeIntegerUnflushed",
                                                               1);  // no flush: may be lost
    }));
    launch();
    EXPECT_EQ(store()->getIntegerForKey("DKTypeIntegerPlayerDataPlayNum"), 77);
    EXPECT_EQ(store()->getStringForKey("DKTypeStringName"), "ボール");
}

TEST_F(SpineTest, ABatchOfWritesCommitsOnceWhenTheOutermostEndsAndNotAtAllIfKilledBefore) {
    lib::WriteSaveData w;
    const uint64_t commits = store()->getCommitCount();
    {
        lib::WriteSaveData::Batch outer;
        w.writeIntegerData("DKTypeIntegerPlayerDataPlayNum", 5);
        {
            lib::WriteSaveData::Batch inner;
            w.writeBoolData("DKTypeBoolBridgeGoalSuccess", true);
        }
        EXPECT_EQ(store()->getCommitCount(), commits);  // the inner end is not the last
        EXPECT_EQ(store()->getIntegerForKey("DKTypeIntegerPlayerDataPlayNum"),
                  5);  // reads see pending writes
    }
    EXPECT_EQ(store()->getCommitCount(), commits + 1);
    w.writeIntegerData("DKTypeIntegerPlayerDataPlayNum", 6);  // no batch: its own commit
    EXPECT_EQ(store()->getCommitCount(), commits + 2);

    ASSERT_TRUE(killedWhile([&w] {
        lib::WriteSaveData::Batch batch;
        w.writeIntegerData("DKTypeIntegerPlayerDataPlayNum", 7);
        w.writeStringData("DKTypeStringName", "途中");
        raise(SIGKILL);  // before the batch ends
    }));
    launch();
    EXPECT_EQ(store()->getIntegerForKey("DKTypeIntegerPlayerDataPlayNum"), 6);
    EXPECT_FALSE(stored("DKTypeStringName"));
}

TEST_F(SpineTest, ChangeLockPopAndTheRestoredState) {
    step(100);  // title reached and its lock released
    ASSERT_EQ(state(), State::FLOW_TITLE_START);
    auto* change = lib::SingletonChangeScene::getInstance();

    // A pop with nothing pushed does nothing.
    change->popScene();
    step();
    EXPECT_EQ(state(), State::FLOW_TITLE_START);
    EXPECT_EQ(director()->getSceneStackDepth(), 1u);

    // Two requests in consecutive frames make one scene.
    hostCalls();
    change->pushScene(data::ChangeSceneData::SCENE_KIND_TITLE, 0.5f, State::FLOW_TITLE_START);
    step();
    change->pushScene(data::ChangeSceneData::SCENE_KIND_TITLE, 0.5f, State::FLOW_TITLE_START);
    change->changeScene(data::ChangeSceneData::SCENE_KIND_LOGO, 0.5f);
    step(40);
    EXPECT_EQ(hostCalls().size(), 1u);
    EXPECT_EQ(director()->getSceneStackDepth(), 2u);

    // The pushed scene moved the state; the pop brings back the one stored at the push.
    change->popScene();
    EXPECT_EQ(state(), State::FLOW_TITLE_START);
    step();
    EXPECT_EQ(director()->getSceneStackDepth(), 1u);
    EXPECT_TRUE(data::isInitValue(change->getReturnState()));
    change->popScene();  // a second pop: nothing pending
    step();
    EXPECT_EQ(director()->getSceneStackDepth(), 1u);
}

TEST_F(SpineTest, PlayTimeOfAPushedSceneIsKeptWhenTheSceneBelowSavesLater) {
    step(100);
    auto* change = lib::SingletonChangeScene::getInstance();
    change->pauseTimer();  // the title's seconds so far are stored: count from here
    const float start = store()->getFloatForKey(CK::DATAKEY_FLOAT_PLAY_TIME);
    step(600);  // 10 s on the title
    // No fade, so the two scenes never run side by side.
    change->pushScene(data::ChangeSceneData::SCENE_KIND_TITLE, 0.0f, State::FLOW_TITLE_START);
    step(1200);  // 20 s in the pushed scene
    change->popScene();
    step(300);  // 5 s more below
    change->changeScene(data::ChangeSceneData::SCENE_KIND_LOGO, 0.5f);
    step();
    EXPECT_NEAR(store()->getFloatForKey(CK::DATAKEY_FLOAT_PLAY_TIME) - start, 35.0f, 0.1f);
}

TEST(ConfirmFunctionTest, FlagsByExactName) {
    ConfirmFunction c;
    EXPECT_FALSE(c.isAddConfirm("ConfirmLoad"));
    EXPECT_FALSE(c.isConfirmEnd("ConfirmLoad"));  // asking adds it
    EXPECT_TRUE(c.isAddConfirm("ConfirmLoad"));
    c.finishConfirm("ConfirmResult");
    c.addConfirm("ConfirmResult");  // keeps it finished
    EXPECT_TRUE(c.isConfirmEnd("ConfirmResult"));
    EXPECT_FALSE(c.isConfirmEnd("confirmresult"));
    c.resetAllConfirm();
    EXPECT_FALSE(c.isConfirmEnd("ConfirmResult"));
    EXPECT_TRUE(c.isAddConfirm("ConfirmResult"));
}

TEST_F(SpineTest, SoundSwitchResumeAndRestartRules) {
    step();  // boot: sounds preloaded, "Sound" true
    auto* audio = engine::AudioEngine::getInstance();
    audio->takeJournal();
    lib::Sound::playBGM("bgm_game", true);
    EXPECT_EQ(audio->takeJournal(),
              (std::vector<std::string>{"setMusicVolume(0.7)", "playMusic(\"bgm_game.ogg\", loop=1)"}));
    EXPECT_EQ(store()->getStringForKey(CK::DATAKEY_STR_RESUME_BGM_NAME), "bgm_game");
    lib::Sound::stopBGM();
    lib::Sound::playBGM("bgm_game", true);  // the same track resumes
    auto calls = audio->takeJournal();
    EXPECT_EQ(calls.back(), "resumeMusic()");
    lib::Sound::playRestartBGM("bgm_game", true);  // always from the start
    EXPECT_EQ(audio->takeJournal().back(), "playMusic(\"bgm_game.ogg\", loop=1)");

    store()->setBoolForKey(CK::DATAKEY_BOOL_SOUND, false);
    lib::Sound::stopBGM();
    lib::Sound::reset();
    audio->takeJournal();
    lib::Sound::playBGM("bgm_game", true);
    lib::Sound::playSound("sound_button");
    EXPECT_TRUE(audio->takeJournal().empty());      // the switch is off: nothing plays
    EXPECT_EQ(lib::Sound::getNowPlayingBGM(), "");  // and nothing is recorded
    store()->setBoolForKey(CK::DATAKEY_BOOL_SOUND, true);
    lib::Sound::playSound("sound_button");
    EXPECT_EQ(audio->takeJournal(), std::vector<std::string>{"playEffect(\"sound_button.ogg\", loop=0)"});

    store()->setStringForKey(CK::DATAKEY_STR_RESUME_BGM_NAME, "");
    lib::Sound::resumeBGM();
    EXPECT_TRUE(audio->takeJournal().empty());
}

TEST_F(SpineTest, HostWithoutAMethodLogsItsNameAndCallsReleaseWhatTheyMake) {
    for (int i = 0; i < 1000; ++i)
        PelsarExt::NativeCodeLauncher::sendView("GameScene(Android)");
    PelsarExt::NativeCodeLauncher::submitCount("cvaltrim_highscore", 12);
    PelsarExt::NativeCodeLauncher::openTweetDialog("シュート 12 本!", "cvaltrim_header.jpg");
    EXPECT_EQ(runtime().host().liveReferences(), 0u);
    auto calls = hostCalls();
    EXPECT_EQ(calls.size(), 1002u);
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
    EXPECT_EQ(partial.takeCalls(), std::vector<std::string>{"viewQUAMIApps()"});
    EXPECT_EQ(partial.liveReferences(), 0u);
    engine::host::setVM(&runtime().host());
}

}  // namespace
}  // namespace game_testing
