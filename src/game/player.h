// The player's throw animation.
#pragma once

#include <vector>

#include "actor/actor.h"

namespace engine {
class Sprite;
}

namespace game {

// Plays the player's frames: the idle dribble, a good shot, a miss, and reports the events below as it goes.
class GamePlayerImageDelegate : public Actor {
  public:
    // What updateImage reports.
    static constexpr int EVENT_NONE = 0;
    static constexpr int EVENT_BACK_TO_IDLE = 1;  // the sequence wrapped back to the idle frames
    static constexpr int EVENT_SCORE = 2;         // a good shot scores
    static constexpr int EVENT_NICE_SHOT = 3;     // the nice-shot effect's moment
    static constexpr int NUM_PLAYER_IMAGE = 17;
    static constexpr int LIMIT_IMAGE_NORMAL = 2;
    static constexpr int LIMIT_IMAGE_SUCCESS = 12;
    static constexpr int LIMIT_IMAGE_FAILURE = 17;
    static constexpr float SPEED_IMAGE_NORMAL = 0.2f;
    static constexpr float SPEED_IMAGE_THROUGH = 0.1f;
    static constexpr int CHANGE_IMAGE_POINT = 6;     // the frame that scores
    static constexpr int NICE_SHOT_IMAGE_POINT = 9;  // the frame of the nice-shot effect

    static engine::RefPtr<GamePlayerImageDelegate> create() {
        return engine::createWithInit<GamePlayerImageDelegate>();
    }
    bool init() override;
    std::string getDescription() const override { return "game::GamePlayerImageDelegate"; }

    void createPlayerImages();
    bool changePlayerImage(int n);
    void setLimitData(bool hit);
    int isImageInfo(int index) const;
    int updateImage(float dt);

    // The list entry shown now, or -1.
    int getShownImage() const;
    int getIndex() const { return index_; }
    int getLimit() const { return limit_; }

  private:
    std::vector<engine::Sprite*> images_;
    int limit_ = LIMIT_IMAGE_NORMAL;
    float frameTime_ = SPEED_IMAGE_NORMAL;
    float elapsed_ = 0.0f;
    int index_ = 0;
};

}  // namespace game
