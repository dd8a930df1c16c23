#include <map>

#include "data/data_key.h"
#include "engine/audio_engine.h"
#include "engine/random.h"
#include "game_run_fixture.h"
#include "gamedata/goal_keeper.h"
#include "title/title_scene.h"

namespace game_testing {
namespace {

using data::State;

class GameRunTest : public GameRunFixture {};

int countOf(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

std::string countDownImage(engine::Node* countDown) {
    for (const auto& c : countDown->getChildren())
        if (auto* s = dynamic_cast<engine::Sprite*>(c.get())) return s->getTextureFile();
    return "";
}

TEST_F(GameRunTest, AScriptedRunFromTheTitleToTheResult) {
    ASSERT_TRUE(stepUntilState(State::FLOW_TITLE_START));
    step(40);
    auto* audio = engine::AudioEngine::getInstance();
    audio->takeJournal();
    tap(320, 448);  // the start button
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_START));
    EXPECT_EQ(sceneName(), "GameScene");

    // 3, 2, 1 one second apart from the first frame of the count-down; one sound for all of it.
    engine::Node* countDown = node({T::GAME_CLASS_UI_COUNT_DOWN});
    ASSERT_NE(countDown, nullptr);
    std::map<std::string, int> firstSeen;
    int playAt = -1;
    for (int f = 0; f < 400 && playAt < 0; ++f) {
        if (f > 0) step();
        firstSeen.try_emplace(countDownImage(countDown), f);
        if (state() == State::FLOW_GAME_PLAY) playAt = f;
    }
    ASSERT_TRUE(firstSeen.count("ui_game_countdown_3.png"));
    const int three = firstSeen["ui_game_countdown_3.png"];
    EXPECT_LE(three, 1);  // on the first frame of the count-down state
    EXPECT_EQ(firstSeen["ui_game_countdown_2.png"] - three, 60);
    EXPECT_EQ(firstSeen["ui_game_countdown_1.png"] - three, 120);
    EXPECT_EQ(playAt - three, 180);
    EXPECT_FALSE(countDown->isVisible());
    std::vector<std::string> journal = audio->takeJournal();
    EXPECT_EQ(countOf(journal, "playEffect(\"sound_countdown.ogg\", loop=0)"), 1);
    // The music starts again from its beginning when play begins.
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), "playMusic(\"bgm_game.ogg\", loop=1)");

    // Two good shots; the counter rises at the scoring frame, the 6th shown.
    for (int shot = 1; shot <= 2; ++shot) {
        shootHit();
        step();
        EXPECT_TRUE(player()->isHit());
        int scoredAt = -1;
        for (int f = 1; f <= 150 && player()->isShooting(); ++f) {
            step();
            if (scoredAt < 0 && counter()->getNumData() == shot)
                scoredAt = player()->getImageDelegate()->getShownImage();
        }
        EXPECT_EQ(scoredAt, 5) << "shot " << shot;  // entry 5 is the 6th frame
        EXPECT_EQ(counter()->getNumData(), shot);
    }

    // The first miss ends the run.
    engine::clearLogs();
    shootMiss();
    step();
    EXPECT_FALSE(player()->isHit());
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_CLEAR, 200));
    step();
    EXPECT_EQ(logLineCount("書き込みInteger key:DKTypeIntegerBridgeShotSuccessStreak data:2"), 1);
    EXPECT_EQ(store()->getIntegerForKey(data::DataKey::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK), 2);
    // The finish banner plays 1.55 s, then the result.
    step(91);
    EXPECT_EQ(state(), State::FLOW_GAME_CLEAR);
    step(3);
    EXPECT_EQ(state(), State::FLOW_GAME_RESULT);
    step(60);
    EXPECT_EQ(logCount("書き込みInteger key:DKTypeIntegerBridgeShotSuccessStreak"), 1);  // written once
}

TEST_F(GameRunTest, MissingTheFirstShotEndsTheRunWithZero) {
    startPlay();
    shootMiss();
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_CLEAR, 200));
    step();
    EXPECT_EQ(store()->getIntegerForKey(data::DataKey::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK), 0);
    EXPECT_EQ(counter()->getNumData(), 0);
    EXPECT_TRUE(stepUntilState(State::FLOW_GAME_RESULT, 200));
}

TEST_F(GameRunTest, HitTestCountsTouchingEdgesAndNothingMore) {
    startPlay();
    auto* b = ball();
    auto* area = band();
    area->setPositionY(0);  // size 0.3: the band spans -112.5..112.5; the marker is 124 tall
    struct Case {
        float marker;
        bool hit;
    } cases[] = {{0, true},
                 {112.5f + 62, true},
                 {-112.5f - 62, true},
                 {112.5f + 62.01f, false},
                 {-112.5f - 62.01f, false},
                 {300, false}};
    for (const Case& c : cases) {
        b->setPositionY(c.marker);
        EXPECT_EQ(gauge()->isEnableArea(), c.hit) << c.marker;
    }
}

TEST_F(GameRunTest, MarkerMovesTenAFrameAndBouncesAtTheEnds) {
    startPlay();
    auto* b = ball();
    b->setPositionY(290);
    step();
    EXPECT_FLOAT_EQ(b->getPositionY(), 300);
    step();
    EXPECT_FLOAT_EQ(b->getPositionY(), 310);
    step();
    EXPECT_FLOAT_EQ(b->getPositionY(), 313);  // top = 375 - 62
    EXPECT_FLOAT_EQ(b->getBallSpeed(), -10);
    step();
    EXPECT_FLOAT_EQ(b->getPositionY(), 303);
    // Outside play the marker freezes and keeps its direction.
    lib::SingletonGameState::getInstance()->changeState(State::FLOW_GAME_PAUSE);
    step(5);
    EXPECT_FLOAT_EQ(b->getPositionY(), 303);
    lib::SingletonGameState::getInstance()->changeState(State::FLOW_GAME_PLAY);
    step();
    EXPECT_FLOAT_EQ(b->getPositionY(), 293);
}

TEST_F(GameRunTest, LevelsRaiseTheSpeedAndShrinkTheBandAndTheSpeedKeepsItsDirection) {
    startPlay();
    auto* b = ball();
    b->setPositionY(0);
    step();
    ASSERT_GT(b->getBallSpeed(), 0);
    EXPECT_FLOAT_EQ(b->getBallSpeed(), 10.0f);
    EXPECT_FLOAT_EQ(band()->calcAreaScale(), 0.3f);
    // Turn it downwards, then raise the level to 2 (count 2).
    b->setPositionY(313);
    step();
    ASSERT_LT(b->getBallSpeed(), 0);
    counter()->updateInfo(1);
    step();
    counter()->updateInfo(1);
    step();  // the handler sees count 2: level 2
    EXPECT_EQ(level()->getLevel(), 2);
    step();
    EXPECT_FLOAT_EQ(b->getBallSpeed(), -11.2f);
    EXPECT_FLOAT_EQ(band()->calcAreaScale(), 0.285f);

    struct Case {
        int count, level;
        float band, speed;
    } table[] = {{0, 1, 0.3f, 10.0f},    {1, 1, 0.3f, 10.0f},    {4, 3, 0.27f, 12.4f},
                 {10, 6, 0.225f, 16.0f}, {71, 17, 0.06f, 29.2f}, {82, 18, 0.05f, 30.4f},
                 {610, 51, 0.05f, 70.0f}};
    for (const Case& c : table) {
        EXPECT_EQ(game::GameLevelHandler::targetLevel(c.count), c.level) << "count " << c.count;
        // Levels never fall: the cases below the count reached so far were the level-1 checks above.
        if (c.count < counter()->getCount()) continue;
        // Shot by shot, as the handler rises at most a level for each new count; no five-shot banners.
        while (counter()->getCount() < c.count) {
            counter()->updateInfo(1);
            store()->setBoolForKey(data::DataKey::DATAKEY_BOOL_EYECATCH_SUCCESS_NUM, false);
            step();
        }
        ASSERT_EQ(level()->getLevel(), c.level) << "count " << c.count;
        step();  // the marker takes the new level's speed in its own step
        EXPECT_NEAR(band()->calcAreaScale(), c.band, 1e-6) << "count " << c.count;
        EXPECT_NEAR(std::abs(b->getBallSpeed()), c.speed, 1e-4) << "count " << c.count;
        // A new band is drawn as the rules say for the level: its picture's height and tint.
        band()->createEnableArea();
        const engine::Node* picture = band()->getChildren().front().get();
        EXPECT_NEAR(picture->getScaleY(), c.band, 1e-6) << "count " << c.count;
        EXPECT_EQ(picture->getColor(), game::rules::bandAt(c.level).tint) << "count " << c.count;
    }
}

TEST_F(GameRunTest, LevelTableAtItsListedCounts) {
    struct Case {
        int count, level;
    } table[] = {{0, 1},    {1, 1},    {2, 2},    {4, 3},    {6, 4},    {8, 5},    {10, 6},
                 {14, 7},   {30, 11},  {60, 16},  {100, 21}, {155, 26}, {220, 31}, {295, 36},
                 {385, 41}, {490, 46}, {609, 50}, {610, 51}, {5000, 51}};
    for (const Case& c : table)
        EXPECT_EQ(game::GameLevelHandler::targetLevel(c.count), c.level) << c.count;
    auto h = game::GameLevelHandler::create();
    EXPECT_FALSE(h->isLevelUp(0));  // the same count as last time
    EXPECT_TRUE(h->isLevelUp(2));
    EXPECT_FALSE(h->isLevelUp(2));
}

TEST_F(GameRunTest, BandCentresStayOnTheTrackForChosenDraws) {
    auto area = game::GameGaugeEnableArea::create();
    engine::random::clearFixedSeed();
    // Find seeds whose first draw falls where we want it.
    auto seedFor = [](auto wanted) {
        for (uint32_t s = 0; s < 100000; ++s) {
            engine::random::seed(s);
            if (wanted(engine::random::nextUnit())) return s;
        }
        return 0u;
    };
    const float e = 750 * 0.3f * 0.5f;  // 112.5
    struct Case {
        const char* what;
        std::function<bool(double)> draw;
        std::function<void(float)> check;
    } cases[] = {
        {"near the top: flush with it", [](double u) { return u > 0.99; },
         [&](float c) { EXPECT_FLOAT_EQ(c, 375 - e); }},
        {"near the bottom: flush with it", [](double u) { return u < 0.01; },
         [&](float c) { EXPECT_FLOAT_EQ(c, -375 + e); }},
        {"in the middle: where it fell", [](double u) { return u > 0.45 && u < 0.55; },
         [&](float c) { EXPECT_NEAR(c, 0, 0.05 * 750 + 1e-3); }},
    };
    for (const Case& c : cases) {
        uint32_t s = seedFor(c.draw);
        engine::random::seed(s);
        const double u = engine::random::nextUnit();
        engine::random::seed(s);
        float centre = area->selectEnablePos(0.3f);
        SCOPED_TRACE(c.what);
        c.check(centre);
        if (u > 0.2 && u < 0.8) {
            EXPECT_FLOAT_EQ(centre, static_cast<float>(-375 + u * 750));
        }
        EXPECT_GE(centre - e, -375.0f);
        EXPECT_LE(centre + e, 375.0f);
    }
}

TEST_F(GameRunTest, PlayerFrameSequences) {
    auto d = game::GamePlayerImageDelegate::create();
    auto run = [&](int frames, float dt, std::vector<int>* events = nullptr) {
        std::vector<int> shown;
        for (int i = 0; i < frames; ++i) {
            int ev = d->updateImage(dt);
            if (events) events->push_back(ev);
            shown.push_back(d->getShownImage());
        }
        return shown;
    };
    // Idle: 0, 1, 0, 1 every 0.2 s; each wrap reports 1.
    std::vector<int> ev;
    EXPECT_EQ(run(4, 0.2f, &ev), (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(ev, (std::vector<int>{0, 0, 1, 0}));
    // Tap right after the idle loop has shown entry 1.
    run(1, 0.2f);
    ASSERT_EQ(d->getShownImage(), 1);
    d->setLimitData(true);
    ev.clear();
    std::vector<int> shot = run(11, 0.1f, &ev);
    // The good shot starts at entry 2, not 0, and runs to 11; entry 5 scores (event 2), entry 8 the effect.
    EXPECT_EQ(shot, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11}));
    EXPECT_EQ(ev, (std::vector<int>{0, 0, 0, 2, 0, 0, 3, 0, 0, 0, 1}));
    // A miss from the start: entries up to 4, then 12 to 16; no scoring events.
    auto m = game::GamePlayerImageDelegate::create();
    m->setLimitData(false);
    std::vector<int> mev, mshown;
    for (int i = 0; i < 11; ++i) {
        mev.push_back(m->updateImage(0.1f));
        mshown.push_back(m->getShownImage());
    }
    EXPECT_EQ(mshown, (std::vector<int>{0, 1, 2, 3, 4, 12, 13, 14, 15, 16, 16}));
    EXPECT_EQ(mev.back(), 1);
    EXPECT_EQ(std::count(mev.begin(), mev.end(), 2) + std::count(mev.begin(), mev.end(), 3), 0);
}

TEST_F(GameRunTest, TapsOutsideTheShotAreaOrOutsidePlayNeverShoot) {
    startRun();
    tap(320, 300);  // during the count-down
    step();
    EXPECT_FALSE(player()->isShooting());
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_PLAY, 400));
    tap(320, 1136 - 100);  // the top strip, where the pause button is not
    step();
    EXPECT_FALSE(player()->isShooting());
    tap(320, 1136 - 151);
    step();
    EXPECT_TRUE(player()->isShooting());
}

TEST_F(GameRunTest, GoalKeeperKeysThresholdsMarkingAndPercent) {
    step();
    auto k = gamedata::GameDataGoalKeeper::create();
    EXPECT_EQ(k->getConditionSize(), 15);
    EXPECT_EQ(k->getConditionSuccessKey(7), "DKTypeBoolMultiPlayerDataGoalShotSuccessNum_0");
    EXPECT_EQ(k->getConditionUpdateKey(6), "DKTypeBoolMultiPlayerDataGoalShotSuccessStreakUpdate_6");
    EXPECT_EQ(k->getConditionUpdateKey(14), "DKTypeBoolMultiPlayerDataGoalPlayNumUpdate_4");
    for (int bad : {15, -1})
        EXPECT_EQ(k->getConditionKey(bad, "Update"), "");

    lib::WriteSaveData w;
    w.writeIntegerData(data::DataKey::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK, 19);
    k->updateConditionAllData();
    EXPECT_FALSE(k->isConditionSuccess(0));
    w.writeIntegerData(data::DataKey::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK, 20);  // inclusive
    k->updateConditionAllData();
    EXPECT_TRUE(k->isConditionSuccess(0));
    EXPECT_TRUE(k->isConditionUpdate(0));
    EXPECT_FALSE(k->isConditionSuccess(1));
    // An achieved condition is never re-marked, so its update flag stays down once shown.
    w.writeBoolData(k->getConditionUpdateKey(0), false);
    w.writeIntegerData(data::DataKey::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK, 70);
    w.writeIntegerData(data::DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM, 500);
    k->updateConditionAllData();
    EXPECT_FALSE(k->isConditionUpdate(0));
    for (int i = 1; i <= 7; ++i)
        EXPECT_TRUE(k->isConditionUpdate(i)) << i;  // streak 70 marks all seven, 500 total
    EXPECT_FALSE(k->isConditionSuccess(8));
    // Twice in a row changes nothing: every flag reads back as it was, and no achieved condition is
    // marked for showing again.
    auto flags = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < k->getConditionSize(); ++i)
            for (const std::string& key : {k->getConditionSuccessKey(i), k->getConditionUpdateKey(i)}) {
                std::string text;
                store()->getStoredText(key, text);
                texts.push_back(key + "=" + text);
            }
        return texts;
    };
    const std::vector<std::string> before = flags();
    k->updateConditionAllData();
    EXPECT_EQ(flags(), before);
    for (int i = 1; i <= 7; ++i)
        w.writeBoolData(k->getConditionUpdateKey(i), false);
    k->updateConditionAllData();
    for (int i = 0; i <= 7; ++i)
        EXPECT_FALSE(k->isConditionUpdate(i)) << i;
    EXPECT_FLOAT_EQ(k->getConditionPercent(), 100.0f * 8 / 15);

    k->initGoalData(false);
    for (int i = 0; i < 4; ++i)
        w.writeBoolData(k->getConditionSuccessKey(i), true);
    EXPECT_LT(k->getConditionPercent(), 33.0f);
    w.writeBoolData(k->getConditionSuccessKey(4), true);
    EXPECT_GE(k->getConditionPercent(), 33.0f);
    k->initGoalData(true);
    EXPECT_FLOAT_EQ(k->getConditionPercent(), 100.0f);
}

TEST_F(GameRunTest, TitleSoundSwitchAndHighScore) {
    step();  // the boot frame upgrades a fresh store, which resets the best
    store()->setIntegerForKey(data::DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK, 37);
    ASSERT_TRUE(stepUntilState(State::FLOW_TITLE_START));
    step(40);
    auto* best = dynamic_cast<BaseTextInfo*>(node({data::TitleTag::TITLE_CLASS_TEXT_HIGH_SCORE}));
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->getNumData(), 37);
    auto* audio = engine::AudioEngine::getInstance();
    auto* sound = dynamic_cast<ToggleButton*>(node({data::TitleTag::TITLE_CLASS_BUTTON_SOUND}));
    ASSERT_NE(sound, nullptr);
    const engine::Vec2 at = sound->getPosition();
    EXPECT_TRUE(store()->getBoolForKey("Sound"));
    audio->takeJournal();
    tap(at.x, at.y);
    step(30);
    EXPECT_FALSE(store()->getBoolForKey("Sound"));
    EXPECT_FALSE(audio->isMusicPlaying());
    tap(at.x, at.y);
    step(30);
    EXPECT_TRUE(store()->getBoolForKey("Sound"));
    EXPECT_TRUE(audio->isMusicPlaying());

    // With the switch saved off the button starts on its off face.
    store()->setBoolForKey("Sound", false);
    store()->flush();
    launch();
    ASSERT_TRUE(stepUntilState(State::FLOW_TITLE_START));
    sound = dynamic_cast<ToggleButton*>(node({data::TitleTag::TITLE_CLASS_BUTTON_SOUND}));
    EXPECT_FALSE(sound->getSelectImage()->isVisible());
    EXPECT_FALSE(audio->isMusicPlaying());
}

}  // namespace
}  // namespace game_testing
