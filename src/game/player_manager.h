// Turns a tap into a shot: judges it on the gauge, stops the marker and plays the throw; the animation's
// events score the shot, call up the nice-shot effect, and restart the gauge or end the run.
#pragma once

#include "actor/manager.h"

namespace game {

class GamePlayerImageDelegate;

class GamePlayerManager : public BaseManager {
  public:
    static engine::RefPtr<GamePlayerManager> create() { return engine::createWithInit<GamePlayerManager>(); }
    bool init() override;
    std::string getDescription() const override { return "game::GamePlayerManager"; }

    void touchBeginInfo(engine::Vec2 location, int touchId) override;
    void touchMoveInfo(engine::Vec2, int) override {}
    void touchEndInfo(engine::Vec2, int) override {}
    void updateInfo(int event);
    void updateGame(float dt);

    GamePlayerImageDelegate* getImageDelegate() const { return delegate_; }
    bool isHit() const { return hit_; }
    bool isShooting() const { return shooting_; }

  private:
    GamePlayerImageDelegate* delegate_ = nullptr;
    bool hit_ = true;
    bool shooting_ = false;
};

}  // namespace game
