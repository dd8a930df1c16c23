// The medals: the label that zooms in the first time a medal is earned, its turning glow, the message shown
// with falling stars until a touch, and the handler that presents pending medals one at a time.
#pragma once

#include <string>

#include "actor/content.h"
#include "actor/manager.h"
#include "save/read_save_data.h"

namespace engine {
class Sprite;
}

namespace goal {

class GoalMedalLabel : public BaseContent, public lib::WriteSaveData {
  public:
    // Finished on the first frame, when the label decides what to show.
    static constexpr const char* CONFIRM_INIT = "Init";

    static engine::RefPtr<GoalMedalLabel> create() { return engine::createWithInit<GoalMedalLabel>(); }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalMedalLabel"; }
    void setInitData(BaseBridgeData* data) override;
    void createMedalImage(const std::string& colour);
    engine::Vec2 calcPosition(int index) const;
    // Not earned, presented before, or pending.
    void overClearPercent();
    void createScaleAction();
    void soundScaleAction();
    void endScaleAction();
    void executeContent(engine::Vec2, const std::string&) override {}
    void updateGame(float dt);

    int getMedalIndex() const { return index_; }
    float getViewLimit() const { return viewLimit_; }
    const std::string& getColorName() const { return colorName_; }

  private:
    int index_ = 0;
    float viewLimit_ = 0.0f;
    std::string colorName_;
};

// A glow behind its medal that turns from the moment the medal shows.
class GoalMedalEffect : public Actor {
  public:
    static engine::RefPtr<GoalMedalEffect> create() { return engine::createWithInit<GoalMedalEffect>(); }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalMedalEffect"; }
    void createRotateAction();
    void endRotateAction();
    void updateGame(float dt);
    engine::Sprite* getGlow() const { return glow_; }

  private:
    engine::Sprite* glow_ = nullptr;  // child
};

// "Bronze medal!" in the middle of the screen until the player touches anywhere.
class GoalMedalMessage : public BaseManager, public lib::WriteSaveData {
  public:
    // Finished once the message has played its sound and started the stars.
    static constexpr const char* CONFIRM_SOUND = "Sound";

    static engine::RefPtr<GoalMedalMessage> create() { return engine::createWithInit<GoalMedalMessage>(); }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalMedalMessage"; }
    void setInitData(BaseBridgeData* data) override;
    void touchBeginInfo(engine::Vec2, int) override {}
    void touchMoveInfo(engine::Vec2, int) override {}
    void touchEndInfo(engine::Vec2 location, int touchId) override;
    void updateGame(float dt);

    int getMedalIndex() const { return index_; }
    const std::string& getSoundName() const { return soundName_; }

  private:
    std::string colorName_;
    int index_ = 0;
    std::string soundName_;
    engine::Sprite* message_ = nullptr;  // child
};

// Stars falling over the medal message.
class GoalMedalStarEffect : public BaseActionFactory {
  public:
    static engine::RefPtr<GoalMedalStarEffect> create() {
        return engine::createWithInit<GoalMedalStarEffect>();
    }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalMedalStarEffect"; }
    void createAction(engine::Sprite* sprite, engine::RefPtr<engine::CallFunc> endCallback) override;
};

// Starts the presentation of the first pending medal, bronze before silver before gold.
class GoalMedalActionHandler : public Actor, public lib::WriteSaveData {
  public:
    static engine::RefPtr<GoalMedalActionHandler> create() {
        return engine::createWithInit<GoalMedalActionHandler>();
    }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalMedalActionHandler"; }
    // The medal index of the first label still to present, or -999.
    int isUntilMedalAction();
    void updateGame(float dt);
};

}  // namespace goal
