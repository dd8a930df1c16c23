// Rewards around the shots: the nice-shot lettering, the every-five banner, and two effects of the same
// family the game keeps hidden or never asks for.
#pragma once

#include "actor/content.h"
#include "actor/creator.h"

namespace game {

// Lives for one shot: init starts the lettering and the sound, and endViewAction removes the
// actor, so a plain pointer to it must not be kept past that.
class GameNiceShotEffect : public Actor {
  public:
    static engine::RefPtr<GameNiceShotEffect> create() {
        return engine::createWithInit<GameNiceShotEffect>();
    }
    bool init() override;
    std::string getDescription() const override { return "game::GameNiceShotEffect"; }
    void createViewAction();
    void endViewAction();

  private:
    // A child of this actor; createViewAction tests it for null before use.
    engine::Sprite* sprite_ = nullptr;
};

// Removes itself 0.3 s after init. It keeps no pointer to its picture because the timer runs on
// the actor.
class GameSuccessYesEffect : public Actor {
  public:
    static engine::RefPtr<GameSuccessYesEffect> create() {
        return engine::createWithInit<GameSuccessYesEffect>();
    }
    bool init() override;
    std::string getDescription() const override { return "game::GameSuccessYesEffect"; }
    void createFadeAction();
    void endFadeAction();
};

// Starts with its picture hidden; viewEffect turns the blink on and off until the clear state
// hides the whole actor.
class GameChargeMaxEffect : public Actor {
  public:
    static engine::RefPtr<GameChargeMaxEffect> create() {
        return engine::createWithInit<GameChargeMaxEffect>();
    }
    bool init() override;
    std::string getDescription() const override { return "game::GameChargeMaxEffect"; }
    void viewEffect(bool show);
    void createFadeAction();
    void updateGame(float dt);

  private:
    engine::Sprite* sprite_ = nullptr;
};

// The banner that crosses the screen every fifth good shot, carrying the count.
class GameSuccessNumEyecatch : public BaseEyecatch {
  public:
    static engine::RefPtr<GameSuccessNumEyecatch> create() {
        return engine::createWithInit<GameSuccessNumEyecatch>();
    }
    bool init() override;
    std::string getDescription() const override { return "game::GameSuccessNumEyecatch"; }
    void createEyecatchAction(engine::Sprite* sprite) override;
    void endEyecatchAction() override;
    // Copies the counter's total at the moment of the call, so it has to run again for each
    // banner.
    void updateSuccessText();

  private:
    // Set once in init and restored after each crossing.
    engine::Vec2 rest_;
};

// Turns a tag into a new effect; a listed tag gives a fresh instance on each call.
class GameEffectCreator : public BaseCreator {
  public:
    static engine::RefPtr<GameEffectCreator> create() { return engine::createWithInit<GameEffectCreator>(); }
    bool init() override;
    std::string getDescription() const override { return "game::GameEffectCreator"; }
    engine::RefPtr<Actor> createActor(int tag) override;
};

}  // namespace game
