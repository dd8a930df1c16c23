// What tells the player where the run stands: the count-down, the tutorial message, the shot counter
// (also the run's score keeper), the number inside the every-five banner, and the finish banner.
#pragma once

#include "actor/actor.h"
#include "save/read_save_data.h"
#include "text/text_actor.h"

namespace engine {
class Sprite;
}

namespace game {

class GameCountDownUI : public Actor {
  public:
    static constexpr int NUM_COUNTDOWN = 3;
    static engine::RefPtr<GameCountDownUI> create() { return engine::createWithInit<GameCountDownUI>(); }
    bool init() override;
    std::string getDescription() const override { return "game::GameCountDownUI"; }
    void updateGame(float dt);
    int getCount() const { return count_; }

  private:
    engine::Sprite* number_ = nullptr;
    int count_ = NUM_COUNTDOWN;
    // Summed in double so sixty frames of 1/60 s make a second.
    double elapsed_ = 1.0;  // the first number shows at once
};

class GameTutorialMessageUI : public Actor {
  public:
    static engine::RefPtr<GameTutorialMessageUI> create() {
        return engine::createWithInit<GameTutorialMessageUI>();
    }
    bool init() override;
    std::string getDescription() const override { return "game::GameTutorialMessageUI"; }
    void updateGame(float dt);
    void endAction();

  private:
    engine::Sprite* back_ = nullptr;
    engine::Sprite* message_ = nullptr;
};

// The shot counter.
class GameTimeText : public BaseTextSprite {
  public:
    static engine::RefPtr<GameTimeText> create() { return engine::createWithInit<GameTimeText>(); }
    bool init() override;
    std::string getDescription() const override { return "game::GameTimeText"; }
    // Adds to the count and redraws it; every fifth shot raises the eye-catch flag.
    void updateInfo(int add) override;
    void updateInfo(const std::string& value) override;
    void updateGame(float dt);
    int getCount() const { return count_; }

  private:
    int count_ = 0;
};

class GameSuccessNumText : public BaseTextSprite {
  public:
    static engine::RefPtr<GameSuccessNumText> create() {
        return engine::createWithInit<GameSuccessNumText>();
    }
    bool init() override;
    std::string getDescription() const override { return "game::GameSuccessNumText"; }
    void updateInfo(int n) override;
    void updateInfo(const std::string& value) override;
};

// The finish banner: plays in the clear state, then hands over to the result.
class GameGoalUI : public Actor {
  public:
    static engine::RefPtr<GameGoalUI> create() { return engine::createWithInit<GameGoalUI>(); }
    bool init() override;
    std::string getDescription() const override { return "game::GameGoalUI"; }
    void updateGame(float dt);
    void endAction();

  private:
    engine::Sprite* banner_ = nullptr;
};

}  // namespace game
