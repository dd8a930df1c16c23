#include <filesystem>

#include "data/data_key.h"
#include "game_fixture.h"
#include "gamedata/goal_keeper.h"
#include "save/init_save_data.h"
#include "scene/logo_scene.h"

namespace game_testing {
namespace {

using data::State;
using K = data::DataKey;
using CK = data::CommonDataKey;

// The game's boot: the first frames, the save schema's first launch, upgrades and the debug setting. The
// framework's parts (the typed store, scene switching, sound, the host bridge) are tested on a bare screen in
// tests/framework.
using SpineTest = GameFixture;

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

// A version that no build wrote is not taken for an old store; an old store is copied before its reset.
TEST_F(SpineTest, AnOddVersionLeavesTheSaveAloneAndAResetKeepsACopyFirst) {
    struct Case {
        const char* version;  // stored text; nullptr: none
        bool reset;
    } cases[] = {{"-1", false}, {"abc", false},         {"", false}, {"12abc", false},
                 {" 7", false}, {"99999999999", false}, {"5", true}, {nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version ? c.version : "(none)");
        shutdown();
        std::filesystem::remove_all(dataDir_);
        launch();
        auto* s = store();
        if (c.version) s->setStringForKey(CK::DATAKEY_INT_VERSION, c.version);
        s->setIntegerForKey(K::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK, 3);
        s->setIntegerForKey(K::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM, 7);
        s->setIntegerForKey(K::DATAKEY_INT_PLAYERDATA_PLAY_NUM, 13);
        s->flush();
        step();
        EXPECT_EQ(s->getIntegerForKey(K::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK), c.reset ? 0 : 3);
        EXPECT_EQ(s->getIntegerForKey(K::DATAKEY_INT_PLAYERDATA_PLAY_NUM), c.reset ? 0 : 13);
        std::string stored;
        EXPECT_EQ(s->getStoredText(CK::DATAKEY_INT_VERSION, stored), c.reset || c.version != nullptr);
        if (!c.reset) {
            EXPECT_EQ(stored, c.version);
        }
        EXPECT_EQ(s->getIntegerForKey(K::DATAKEY_INT_BRIDGE_GOAL_PAGE), 1);  // per-launch values still reset

        std::vector<std::filesystem::path> copies;
        for (const auto& e : std::filesystem::directory_iterator(dataDir_))
            if (e.path().filename().string().find(".before-upgrade-") != std::string::npos)
                copies.push_back(e.path());
        ASSERT_EQ(copies.size(), c.reset ? 1u : 0u);
        if (c.reset) {
            engine::SettingsStore copy;
            ASSERT_TRUE(copy.open(copies[0].string()));
            EXPECT_EQ(copy.getIntegerForKey(K::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK), 3);
            EXPECT_EQ(copy.getIntegerForKey(K::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM), 7);
            EXPECT_EQ(copy.getIntegerForKey(K::DATAKEY_INT_PLAYERDATA_PLAY_NUM), 13);
        }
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

}  // namespace
}  // namespace game_testing
