// The player's throw animation and the level the shot count has reached.
#pragma once

#include <vector>

#include "actor/actor.h"

namespace engine {
class Sprite;
}

namespace game {

// Plays the player's frames: the idle dribble, a good shot, a miss. Reports events as it goes:
// 1 the sequence wrapped back to idle, 2 a good shot scores, 3 the nice-shot moment.
class GamePlayerImageDelegate : public Actor {
  public:
    static constexpr int NUM_PLAYER_IMAGE = 17;
    static constexpr int LIMIT_IMAGE_NORMAL = 2;
    static constexpr int LIMIT_IMAGE_SUCCESS = 12;
    static constexpr int LIMIT_IMAGE_FAILURE = 17;
    static constexpr float SPEED_IMAGE_NORMAL = 0.2f;
    static constexpr float SPEED_IMAGE_THROUGH = 0.1f;
    static constexpr int CHANGE_IMAGE_POINT = 6;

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

class GameLevelHandler : public Actor {
  public:
    static constexpr int NUM_LEVEL_SCORE_NUM = 5;
    static constexpr int ARRAY_SCORE_NUM[] = {2, 4, 6, 8, 11, 13, 15, 18, 21, 24};
    static constexpr int MAX_LEVEL = 51;

    static engine::RefPtr<GameLevelHandler> create() { return engine::createWithInit<GameLevelHandler>(); }
    bool init() override;
    std::string getDescription() const override { return "game::GameLevelHandler"; }

    int getLevel() const { return level_; }
    bool isLevelUp(int count);
    // The level a shot count earns.
    static int targetLevel(int count);
    void updateGame(float dt);

  private:
    int level_ = 1;
    int lastCount_ = 0;
};

}  // namespace game
