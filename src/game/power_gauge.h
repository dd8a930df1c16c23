// The power gauge: a ball marker bouncing along a 750-point track and a band (the enable area) the
// marker must overlap when the player taps.
#pragma once

#include "actor/actor.h"
#include "game/run_rules.h"

namespace engine {
class Sprite;
}

namespace game {

class GamePowerGaugeUI : public Actor {
  public:
    static engine::RefPtr<GamePowerGaugeUI> create() { return engine::createWithInit<GamePowerGaugeUI>(); }
    bool init() override;
    std::string getDescription() const override { return "game::GamePowerGaugeUI"; }

    // Whether the marker overlaps the band now (touching edges count).
    bool isEnableArea();
    void gaugeAccess(bool moving, bool blink);
    void createEnableArea();
};

class GameGaugeEnableArea : public Actor {
  public:
    static constexpr float SCALE_START_AREA = rules::BAND_SCALE_START;
    static constexpr float SCALE_STEP_AREA = rules::BAND_SCALE_STEP;
    static constexpr float SCALE_MIN_AREA = rules::BAND_SCALE_MIN;

    static engine::RefPtr<GameGaugeEnableArea> create() {
        return engine::createWithInit<GameGaugeEnableArea>();
    }
    bool init() override;
    std::string getDescription() const override { return "game::GameGaugeEnableArea"; }

    float getAreaSize() const { return size_; }
    float calcAreaScale();
    // A random centre that keeps a band of this size on the track.
    float selectEnablePos(float size);
    void calcPartitionPos(float size);
    void createEnableArea();

  private:
    float size_ = SCALE_START_AREA;
    engine::Sprite* area_ = nullptr;
    engine::Sprite* upper_ = nullptr;
    engine::Sprite* lower_ = nullptr;
};

class GameGaugeBallContent : public Actor {
  public:
    static constexpr float SPEED_BALL_NORMAL = rules::MARKER_SPEED_START;  // design units per frame
    static constexpr float SPEED_BALL_STEP = rules::MARKER_SPEED_STEP;

    static engine::RefPtr<GameGaugeBallContent> create() {
        return engine::createWithInit<GameGaugeBallContent>();
    }
    bool init() override;
    std::string getDescription() const override { return "game::GameGaugeBallContent"; }

    void gaugeAccess(bool moving, bool blink);
    float getBallSpeed() const { return speed_; }
    // The level's speed in the current direction; re-read only when the level changes.
    float calcBallSpeed();
    void moveBallContent();
    void createBlinkAction();
    void endBlinkAction() {}
    void updateGame(float dt);

    bool isMoving() const { return moving_; }
    engine::Sprite* getShine() const { return shine_; }

  private:
    engine::Sprite* ball_ = nullptr;
    engine::Sprite* shine_ = nullptr;
    bool moving_ = true;
    bool blink_ = true;
    int cachedLevel_ = -1;
    float speed_ = SPEED_BALL_NORMAL;
};

}  // namespace game
