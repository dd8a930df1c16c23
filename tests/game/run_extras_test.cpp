/*
 * Checks what surrounds a run: the effect for a good shot, the banner at five, the charge effect,
 * the pause menu, and the buttons that call the host. Some steps go through real taps and wait for
 * a flow state, others fetch an actor by tag and call it directly to set up a case quickly. A tap
 * takes effect only in the right state and some frames later, so the waits and single steps are
 * part of what is tested. takeJournal() and hostCalls() empty what they return, and a call with
 * its result dropped marks where counting starts.
 */
#include "commongame/common_game_creator.h"
#include "data/build_config.h"
#include "data/data_key.h"
#include "engine/audio_engine.h"
#include "engine/menu.h"
#include "game/pause_menu.h"
#include "game/shot_effects.h"
#include "game_run_fixture.h"
#include "native/quami_apps.h"

namespace game_testing {
namespace {

using data::State;

class RunExtrasTest : public GameRunFixture {
  protected:
    // Looks at the layer's direct children only. Each match adds 1, as the comparison counts as 0
    // or 1.
    int countNiceShots() {
        int n = 0;
        for (const auto& c : layer()->getChildren())
            n += dynamic_cast<game::GameNiceShotEffect*>(c.get()) != nullptr;
        return n;
    }
    void tapNode(std::initializer_list<int> tags) {
        engine::Node* n = node(tags);
        // A failure here leaves this helper but not the test that called it, which goes on with
        // the failure recorded.
        ASSERT_NE(n, nullptr);
        // A node's position is relative to its parent, so the parent has to convert it before it
        // can serve as a tap point.
        engine::Vec2 at = n->getParent()->convertToWorldSpace(n->getPosition());
        tap(at.x, at.y);
    }
};

TEST_F(RunExtrasTest, NiceShotOnEveryGoodShotAndTwoWhenShotsComeClose) {
    startPlay();
    auto* audio = engine::AudioEngine::getInstance();
    audio->takeJournal();
    shootHit();
    step();  // the tap is taken in this frame
    int seen = 0;
    // Ends with the shot, or after 150 frames if the shot never ends.
    for (int f = 0; f < 150 && player()->isShooting(); ++f) {
        step();
        // The effect comes and goes during the shot, so the largest count is kept. It must be
        // exactly 1, which rules out both none and a double.
        seen = std::max(seen, countNiceShots());
    }
    EXPECT_EQ(seen, 1);
    auto journal = audio->takeJournal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "playEffect(\"sound_success.ogg\", loop=0)"), 1);
    step(60);
    EXPECT_EQ(countNiceShots(), 0);  // it removes itself after about 0.9 s

    // Two effects made within one effect's life are both on screen.
    auto* effects = dynamic_cast<BaseCreator*>(node({T::GAME_CLASS_CREATOR_EFFECT}));
    ASSERT_NE(effects, nullptr);
    layer()->addChild(effects->createActor(T::GAME_CLASS_EFFECT_NICE_SHOT).get());
    // The second effect follows 20 frames after the first, well within its life, so the two
    // overlap.
    step(20);
    layer()->addChild(effects->createActor(T::GAME_CLASS_EFFECT_NICE_SHOT).get());
    step();
    EXPECT_EQ(countNiceShots(), 2);
    EXPECT_EQ(effects->createActor(463), nullptr);  // not one of its tags
}

TEST_F(RunExtrasTest, FifthGoodShotBringsTheBannerWithFiveAndPlayWaitsForIt) {
    startPlay();
    // Four hits are counted without playing them. The real shot below is the fifth, so the banner
    // comes up through ordinary scoring.
    for (int i = 0; i < 4; ++i)
        counter()->updateInfo(1);
    step();
    shootHit();
    bool sawEyecatch = false;
    int shownNumber = -1;
    bool shot = false;
    float markerWhileCrossing = 0;
    // Waits for the banner, watches it while it lasts and leaves on the first frame after it, with
    // 300 frames as the limit.
    for (int f = 0; f < 300; ++f) {
        step();
        if (state() == State::FLOW_GAME_EYECATCH_NUM) {
            // The marker's height on the first banner frame, against which each later banner frame
            // is compared.
            if (!sawEyecatch) markerWhileCrossing = ball()->getPositionY();
            sawEyecatch = true;
            auto* text = dynamic_cast<BaseTextInfo*>(
                node({T::GAME_CLASS_EYECATCH_SUCCESS_NUM, T::GAME_CLASS_TEXT_SUCCESS_NUM}));
            if (text) shownNumber = text->getNumData();
            // 320 is the middle of the 640-wide screen. The flag keeps it to one picture, however
            // many frames the banner stands there.
            if (node({T::GAME_CLASS_EYECATCH_SUCCESS_NUM})->getPositionX() == 320.0f && !shot) {
                // Mid-crossing: the banner stands in the middle of the screen.
                shot = true;
                const std::string path = ::testing::TempDir() + "success_banner.png";
                EXPECT_TRUE(screenshot(path));
                std::printf("banner screenshot: %s\n", path.c_str());
            }
            EXPECT_FLOAT_EQ(ball()->getPositionY(), markerWhileCrossing);  // the gauge stands still
        } else if (sawEyecatch) {
            break;
        }
    }
    EXPECT_TRUE(sawEyecatch);
    EXPECT_EQ(shownNumber, 5);
    EXPECT_EQ(state(), State::FLOW_GAME_PLAY);
    // The flag that calls for the banner is down again, so the same five hits don't bring it
    // twice.
    EXPECT_FALSE(store()->getBoolForKey(data::DataKey::DATAKEY_BOOL_EYECATCH_SUCCESS_NUM));
    // The marker also stands still during a shot, so the shot has to end before movement can prove
    // that play goes on.
    finishShot();
    step(3);
    EXPECT_NE(ball()->getPositionY(), markerWhileCrossing);  // play resumed
}

TEST_F(RunExtrasTest, ChargeMaxStaysHiddenAndIsHiddenForGoodInTheClearState) {
    startPlay();
    engine::Node* charge = node({T::GAME_CLASS_EFFECT_CHARGE_MAX});
    ASSERT_NE(charge, nullptr);
    // Switched on by hand, so that the clear state has something visible to hide.
    static_cast<game::GameChargeMaxEffect*>(charge)->viewEffect(true);
    EXPECT_TRUE(charge->isVisible());
    shootMiss();
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_CLEAR, 200));
    step();
    EXPECT_FALSE(charge->isVisible());
}

TEST_F(RunExtrasTest, PauseFreezesTheRunAndContinueResumesItExactly) {
    startRun();
    // The pause button is inert outside play.
    tapNode({T::GAME_CLASS_BUTTON_PAUSE});
    // Long enough for a press to come due, had the button taken it.
    step(40);
    EXPECT_EQ(state(), State::FLOW_GAME_START);
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_PLAY, 400));

    // A good shot under way, then pause.
    shootHit();
    // The tap is taken and the shot begins within these frames. The pause has to fall in the
    // middle of a shot.
    step(3);
    ASSERT_TRUE(player()->isShooting());
    const int scoreBefore = counter()->getNumData();
    tapNode({T::GAME_CLASS_BUTTON_PAUSE});
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_PAUSE, 60));
    // The menu appears on the frame after the state has changed.
    step();
    EXPECT_TRUE(node({T::GAME_CLASS_CONTENT_MENU_BACK})->isVisible());
    // The marker, its speed, the player's picture and the score are noted here and compared after
    // the pause. The comparisons are exact, as nothing may move even slightly.
    const float y = ball()->getPositionY(), speed = ball()->getBallSpeed();
    const int frame = player()->getImageDelegate()->getShownImage();
    step(120);
    EXPECT_EQ(ball()->getPositionY(), y);
    EXPECT_EQ(player()->getImageDelegate()->getShownImage(), frame);
    EXPECT_EQ(counter()->getNumData(), scoreBefore);

    tapNode({T::GAME_CLASS_CONTENT_MENU_BACK, T::GAME_CLASS_BUTTON_MENU_CONTINUE});
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_PLAY, 60));
    step();
    EXPECT_FALSE(node({T::GAME_CLASS_CONTENT_MENU_BACK})->isVisible());  // hidden the frame after
    finishShot();
    EXPECT_EQ(counter()->getNumData(), scoreBefore + 1);  // the paused shot still scored
    // The marker goes on from where it stood, in the direction it had.
    EXPECT_EQ(ball()->getPositionY(), y);
    step();
    // The speed is the distance moved in one frame, with its sign. A marker at 50 with speed -4
    // has to be at 46 now, so a changed direction fails as well.
    EXPECT_FLOAT_EQ(ball()->getPositionY() - y, speed);
}

TEST_F(RunExtrasTest, RetryStartsAFreshRunAndToTitleLeaves) {
    startPlay();
    // A preset count, still 4 after the retry, which shows that a run left through the menu is not
    // counted as played.
    store()->setIntegerForKey(data::DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM, 4);
    store()->flush();
    counter()->updateInfo(1);
    counter()->updateInfo(1);
    // The level follows the counter on the next frame: two hits take it from 1 to 2.
    step();
    EXPECT_EQ(level()->getLevel(), 2);
    tapNode({T::GAME_CLASS_BUTTON_PAUSE});
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_PAUSE, 60));
    step();
    tapNode({T::GAME_CLASS_CONTENT_MENU_BACK, T::GAME_CLASS_BUTTON_MENU_RETRY});
    // Retry passes through this state on its way to the count-down, where the counter and the
    // level are back at their starting values.
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_CREATE_CLASS, 60));
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_START, 60));
    EXPECT_EQ(counter()->getNumData(), 0);
    EXPECT_EQ(level()->getLevel(), 1);
    EXPECT_EQ(store()->getIntegerForKey(data::DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM), 4);

    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_PLAY, 400));
    step();  // buttons take touches from the frame after their state begins
    tapNode({T::GAME_CLASS_BUTTON_PAUSE});
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_PAUSE, 60));
    step();
    tapNode({T::GAME_CLASS_CONTENT_MENU_BACK, T::GAME_CLASS_BUTTON_MENU_TOTITLE});
    ASSERT_TRUE(stepUntilState(State::FLOW_TITLE_START, 120));
    EXPECT_EQ(sceneName(), "TitleScene");
}

TEST_F(RunExtrasTest, ABannerOwedWhenTheRunIsLeftIsNotShownInTheNextRun) {
    startPlay();
    step();
    tapNode({T::GAME_CLASS_BUTTON_PAUSE});
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_PAUSE, 60));
    // The fifth shot scored in the frame the pause came due: its banner is owed when the run is left.
    counter()->updateInfo(5);
    // The flag goes up within updateInfo() itself, before another frame runs. The flow is already
    // in the pause, so the banner can't start and stays owed.
    ASSERT_TRUE(store()->getBoolForKey(data::DataKey::DATAKEY_BOOL_EYECATCH_SUCCESS_NUM));
    step();
    tapNode({T::GAME_CLASS_CONTENT_MENU_BACK, T::GAME_CLASS_BUTTON_MENU_RETRY});
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_CREATE_CLASS, 60));
    ASSERT_TRUE(stepUntilState(State::FLOW_GAME_START, 60));
    // Runs out the count-down, with a limit of 400 frames.
    for (int f = 0; f < 400 && state() == State::FLOW_GAME_START; ++f)
        step();
    for (int f = 0; f < 60; ++f) {
        // Tested before each step, so the very first frame of play is covered. An owed banner
        // would take the flow out of play here.
        ASSERT_EQ(state(), State::FLOW_GAME_PLAY) << "frame " << f;
        step();
    }
    EXPECT_FALSE(store()->getBoolForKey(data::DataKey::DATAKEY_BOOL_EYECATCH_SUCCESS_NUM));
}

TEST_F(RunExtrasTest, AppListOverlayOpensAndClosesThroughTheEngineMenu) {
    ASSERT_TRUE(stepUntilState(State::FLOW_TITLE_START));
    step(40);
    auto* creator = dynamic_cast<BaseCreator*>(node({data::CommonGameTag::COMMONGAME_CLASS_CREATOR}));
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(creator->createActor(214), nullptr);
    engine::RefPtr<Actor> button =
        creator->createActor(data::CommonGameTag::COMMONGAME_CLASS_BUTTON_QUAMIAPPS);
    ASSERT_NE(button, nullptr);
    layer()->addChild(button.get(), data::State::VIEW_MOST_BACK, button->getTag());
    hostCalls();
    // Runs the button's action directly, without a touch or the wait after one.
    static_cast<BaseButton*>(button.get())->executeContent();
    EXPECT_EQ(hostCalls(), std::vector<std::string>{"viewQUAMIApps()"});
    // Searched for by type, as the test has no tag for the overlay.
    QUAMIApps* overlay = nullptr;
    for (const auto& c : layer()->getChildren())
        if (auto* q = dynamic_cast<QUAMIApps*>(c.get())) overlay = q;
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getLocalZOrder(), 99);
    // Header and close button sit 40 below the top.
    for (const auto& c : overlay->getChildren())
        EXPECT_FLOAT_EQ(c->getPositionY(), 1136.0f - 40.0f);

    // The close button takes its touch from the engine, before the scene's dispatcher sees it.
    tap(600, 1096);
    // The tap's height of 1096 is 1136 - 40, the line on which the close button sits. One frame is
    // enough for it to act.
    step();
    EXPECT_EQ(hostCalls(), std::vector<std::string>{"closeQUAMIApps()"});
    // The overlay has to be gone from the layer, not just hidden.
    for (const auto& c : layer()->getChildren())
        EXPECT_EQ(dynamic_cast<QUAMIApps*>(c.get()), nullptr);
}

TEST_F(RunExtrasTest, ServiceButtonsMakeTheirHostCalls) {
    ASSERT_TRUE(stepUntilState(State::FLOW_TITLE_START));
    auto* creator = dynamic_cast<BaseCreator*>(node({data::CommonGameTag::COMMONGAME_CLASS_CREATOR}));
    hostCalls();
    struct Case {
        int tag;
        std::vector<std::string> calls;
    } cases[] = {
        {data::CommonGameTag::COMMONGAME_CLASS_BUTTON_ADVERTISE, {"viewInterstitialAd()"}},
        {data::CommonGameTag::COMMONGAME_CLASS_BUTTON_RANKING, {"showLeaderboard()"}},
        {data::CommonGameTag::COMMONGAME_CLASS_BUTTON_FACEBOOK,
         {"sendEvent(\"Facebook\", \"Facebook\", \"Facebook\", 1)",
          std::string("viewWebpage(\"") + data::BuildConfig::SOCIAL_PAGE_URL + "\")"}},
    };
    for (const Case& c : cases) {
        // These buttons are never added to the scene. Their action runs without a parent, and the
        // button is released at the end of each pass.
        engine::RefPtr<Actor> b = creator->createActor(c.tag);
        ASSERT_NE(b, nullptr) << c.tag;
        static_cast<BaseButton*>(b.get())->executeContent();
        // The complete list is compared, so an extra call or another order fails. This also
        // empties the journal for the next case.
        EXPECT_EQ(hostCalls(), c.calls) << c.tag;
    }
    // After all the calls the host holds no live reference.
    EXPECT_EQ(runtime().host().liveReferences(), 0u);
}

}  // namespace
}  // namespace game_testing
