// A game fixture that starts a run from the title and can make a tap hit or miss on purpose.
#pragma once

#include "engine/sprite.h"
#include "game/game_tags.h"
#include "game/level_handler.h"
#include "game/player.h"
#include "game/player_manager.h"
#include "game/power_gauge.h"
#include "game/run_display.h"
#include "game_fixture.h"

namespace game_testing {

class GameRunFixture : public GameFixture {
  protected:
    using T = data::GameTag;

    // From the title to the first frame of the count-down.
    void startRun() {
        ASSERT_TRUE(stepUntilState(data::State::FLOW_TITLE_START));
        step(40);       // the title's fade is over, touches flow again
        tap(320, 448);  // the start button
        ASSERT_TRUE(stepUntilState(data::State::FLOW_GAME_START));
    }
    void startPlay() {
        startRun();
        ASSERT_TRUE(stepUntilState(data::State::FLOW_GAME_PLAY, 400));
    }

    game::GamePowerGaugeUI* gauge() {
        return dynamic_cast<game::GamePowerGaugeUI*>(node({T::GAME_CLASS_UI_POWER_GAUGE}));
    }
    game::GameGaugeBallContent* ball() {
        return dynamic_cast<game::GameGaugeBallContent*>(
            node({T::GAME_CLASS_UI_POWER_GAUGE, T::GAME_CLASS_UI_GAUGE_BALL_CONTENT}));
    }
    game::GameGaugeEnableArea* band() {
        return dynamic_cast<game::GameGaugeEnableArea*>(
            node({T::GAME_CLASS_UI_POWER_GAUGE, T::GAME_CLASS_UI_GAUGE_ENABLE_AREA}));
    }
    game::GameTimeText* counter() {
        return dynamic_cast<game::GameTimeText*>(node({T::GAME_CLASS_TEXT_TIME}));
    }
    game::GamePlayerManager* player() {
        return dynamic_cast<game::GamePlayerManager*>(node({T::GAME_CLASS_MANAGER_PLAYER}));
    }
    game::GameLevelHandler* level() {
        return dynamic_cast<game::GameLevelHandler*>(node({T::GAME_CLASS_HANDLER_LEVEL}));
    }

    // A tap in the shot area, judged against where the marker stands now.
    void shoot() { tap(320, 300); }
    // Puts the marker on the band (a sure hit) or at the far end from it (a sure miss), then taps.
    void shootHit() {
        ball()->setPositionY(band()->getPositionY());
        shoot();
    }
    void shootMiss() {
        ball()->setPositionY(band()->getPositionY() > 0 ? -313.0f : 313.0f);
        shoot();
    }
    // Steps until the shot under way has finished (the player idles again).
    void finishShot(int maxFrames = 200) {
        for (int i = 0; i < maxFrames && (player()->isShooting() || !director()); ++i)
            step();
    }
};

}  // namespace game_testing
