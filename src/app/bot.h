// An automatic player for soak runs and benchmarks. It uses the real input path: it watches the gauge and
// taps (touches into the dispatcher, as a finger would) when the marker's position gives the outcome it
// wants.
#pragma once

#include "engine/director.h"
#include "engine/touch.h"
#include "game/game_tags.h"
#include "game/player_manager.h"
#include "game/power_gauge.h"
#include "scene/game_state.h"

namespace app {

class Bot {
  public:
    // Aims this frame: taps when the marker is on the band (to hit) or off it (to miss). True when it tapped.
    static bool aim(engine::Node* gameLayer, bool wantHit, int finger = 0) {
        using T = data::GameTag;
        if (!gameLayer || lib::SingletonGameState::getInstance()->state() != data::State::FLOW_GAME_PLAY)
            return false;
        auto* player = lib::findChildByTag<game::GamePlayerManager>(gameLayer, T::GAME_CLASS_MANAGER_PLAYER);
        auto* gauge = lib::findChildByTag<game::GamePowerGaugeUI>(gameLayer, T::GAME_CLASS_UI_POWER_GAUGE);
        if (!player || !gauge || player->isShooting()) return false;
        // The tap is taken at the start of the next frame, before the marker moves again: judge it where it
        // is.
        if (gauge->isEnableArea() != wantHit) return false;
        tap(engine::Vec2(320, 300), finger);
        return true;
    }
    static void tap(engine::Vec2 at, int finger = 0) {
        auto* touches = engine::Director::getInstance()->getTouchDispatcher();
        touches->queue(engine::TouchPhase::Began, finger, at);
        touches->queue(engine::TouchPhase::Ended, finger, at);
    }
    // Taps the centre of a node, wherever it is on the screen.
    static bool tapNode(engine::Node* n) {
        if (!n || !n->getParent()) return false;
        tap(n->getParent()->convertToWorldSpace(n->getPosition()));
        return true;
    }
};

}  // namespace app
