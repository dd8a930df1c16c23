// Runs played through the real title and game scenes, and the goal scene opened from either screen, on the
// real images (for the buttons' sizes) and a fresh store.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/data_key.h"
#include "engine/audio_engine.h"
#include "engine/headless_host.h"
#include "game/game_tags.h"
#include "game/player_manager.h"
#include "game_fixture.h"
#include "gamedata/goal_keeper.h"
#include "goal/goal_tags.h"
#include "result/result_tags.h"

namespace game_testing {

class RunFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        host_ = std::make_unique<engine::HeadlessHost>(app::kScreenWidth, app::kScreenHeight);
        ASSERT_TRUE(host_->init());
    }
    void TearDown() override {
        host_.reset();
        GameFixture::TearDown();
    }

    // Screen points of the buttons used here.
    static constexpr float kW = 640, kH = 1136;
    static constexpr engine::Vec2 kTitleStart{kW * 0.5f, kH * 0.5f - 120};
    static constexpr engine::Vec2 kTitleGoal{kW * 0.5f, kH * 0.5f - 300};
    static constexpr engine::Vec2 kRetry{kW * 0.5f, kH * 0.5f - 120};
    static constexpr engine::Vec2 kToTitle{150, kH * 0.5f - 300};
    static constexpr engine::Vec2 kResultGoal{kW - 150, kH * 0.5f - 300};
    static constexpr engine::Vec2 kGoalClose{kW * 0.5f, 200};
    static constexpr engine::Vec2 kGoalNext{kW - 120, 300};
    static constexpr engine::Vec2 kGoalPrev{120, 300};

    // A new launch on the same data directory (after a kill, say), or on an empty one.
    void relaunch(bool wipe) {
        host_.reset();
        shutdown();
        if (wipe) std::filesystem::remove_all(dataDir_);
        launch();
        host_ = std::make_unique<engine::HeadlessHost>(app::kScreenWidth, app::kScreenHeight);
        ASSERT_TRUE(host_->init());
    }

    void press(engine::Vec2 at) {
        tap(at.x, at.y);
        step(25);  // past the 0.3 s tremble
    }

    void toTitle() {
        ASSERT_TRUE(stepUntilState(data::State::FLOW_TITLE_START, 400));
        step(40);  // past the fade, so touches are delivered
    }

    // One shot: the ball put on the band (or well away from it), then a tap in the player's area.
    // A miss ends on the first frame of the run's end (`atClear`) or of the result.
    void shoot(bool hit, bool atClear = false) {
        engine::Node* ball =
            node({data::GameTag::GAME_CLASS_UI_POWER_GAUGE, data::GameTag::GAME_CLASS_UI_GAUGE_BALL_CONTENT});
        engine::Node* band =
            node({data::GameTag::GAME_CLASS_UI_POWER_GAUGE, data::GameTag::GAME_CLASS_UI_GAUGE_ENABLE_AREA});
        ASSERT_TRUE(ball && band);
        const float y = band->getPositionY();
        ball->setPositionY(hit ? y : (y > 0 ? -313.0f : 313.0f));
        tap(320, 300);
        step();
        if (!hit) {
            ASSERT_TRUE(
                stepUntilState(atClear ? data::State::FLOW_GAME_CLEAR : data::State::FLOW_GAME_RESULT, 900));
            return;
        }
        auto* player =
            dynamic_cast<game::GamePlayerManager*>(node({data::GameTag::GAME_CLASS_MANAGER_PLAYER}));
        ASSERT_NE(player, nullptr);
        for (int i = 0; i < 900 && (player->isShooting() || state() != data::State::FLOW_GAME_PLAY); ++i)
            step();
        ASSERT_EQ(state(), data::State::FLOW_GAME_PLAY);
    }

    // From the title or the result (whichever button starts a game there): `hits` good shots, then a miss.
    // Ends on the first frame of the result (the frame whose updates store the totals), or of the run's end.
    void playRun(int hits, engine::Vec2 start = kTitleStart, bool atClear = false) {
        tap(start.x, start.y);
        ASSERT_TRUE(stepUntilState(data::State::FLOW_GAME_PLAY, 900));
        for (int i = 0; i < hits; ++i)
            ASSERT_NO_FATAL_FAILURE(shoot(true));
        ASSERT_NO_FATAL_FAILURE(shoot(false, atClear));
    }

    // The panel has dropped and its buttons can be pressed.
    void settleResult() { step(90); }

    void openGoal(engine::Vec2 button) {
        press(button);
        ASSERT_TRUE(stepUntilState(data::State::FLOW_GOAL_START, 600));
        step(40);  // past the fade
    }

    // The audio calls since the last look, as effect names.
    std::vector<std::string> effects() {
        std::vector<std::string> names;
        for (const std::string& call : engine::AudioEngine::getInstance()->takeJournal()) {
            const std::string head = "playEffect(\"";
            if (call.rfind(head, 0) != 0) continue;
            const size_t end = call.find(".ogg", head.size());
            names.push_back(call.substr(head.size(), end - head.size()));
        }
        return names;
    }
    static bool has(const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }
    // The host calls since the last look that begin with `prefix`.
    std::vector<std::string> hostCallsOf(const std::string& prefix) {
        std::vector<std::string> out;
        for (std::string& c : hostCalls())
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }

    int storedInt(const char* key) const { return store()->getIntegerForKey(key); }
    void setInt(const std::string& key, int v) {
        store()->setIntegerForKey(key, v);
        store()->flush();
    }
    void setBool(const std::string& key, bool v) {
        store()->setBoolForKey(key, v);
        store()->flush();
    }
    // Conditions by global index: achieved, and with or without a pending stamp.
    void achieve(std::initializer_list<int> indices, bool pending) {
        engine::RefPtr<gamedata::GameDataGoalKeeper> keeper = gamedata::GameDataGoalKeeper::create();
        for (int i : indices) {
            setBool(keeper->getConditionSuccessKey(i), true);
            setBool(keeper->getConditionUpdateKey(i), pending);
        }
    }

    std::unique_ptr<engine::HeadlessHost> host_;
};

}  // namespace game_testing
