// The scene's touch dispatcher and the base of everything that takes touches.
#pragma once

#include <vector>

#include "actor/actor.h"

class TouchActor : public Actor {
  public:
    bool init() override;
    std::string getDescription() const override { return "TouchActor"; }

    virtual void touchBeginInfo(engine::Vec2 location, int touchId) = 0;
    virtual void touchMoveInfo(engine::Vec2 location, int touchId) = 0;
    virtual void touchEndInfo(engine::Vec2 location, int touchId) = 0;
    // The platform took the finger away (focus lost, a system gesture). By default an end far off every
    // actor, so each one lets go of the finger and nothing is pressed.
    virtual void touchCancelInfo(engine::Vec2 location, int touchId);

    void addTouchID(int id);
    void removeTouchID(int id);
    bool isTouchIDRegister(int id) const;
    // Dead for the dispatcher from its next dispatch on, and out of the tree now.
    void removeFromParentAndTouch();

  private:
    std::vector<int> touchIds_;
};

namespace lib {

class BaseCheckTouch : public Actor {
  public:
    static constexpr int TOUCH_BEGIN = 0;
    static constexpr int TOUCH_MOVE = 1;
    static constexpr int TOUCH_END = 2;
    static constexpr int TOUCH_CANCEL = 3;

    static engine::RefPtr<BaseCheckTouch> create() { return engine::createWithInit<BaseCheckTouch>(); }
    bool init() override;
    std::string getDescription() const override { return "lib::BaseCheckTouch"; }

    // The same actor may be listed twice if added twice.
    void addTouch(TouchActor* actor);
    // Drops every listed actor whose exist flag is false.
    void touchDestory();
    // Every touch of the set to every listed actor, in list order.
    void touchActor(const std::vector<engine::Touch*>& touches, int phase);
    size_t getTouchActorCount() const { return actors_.size(); }

    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches) override;

  private:
    std::vector<engine::RefPtr<TouchActor>> actors_;
};

}  // namespace lib
