// A condition on its page: the row (its strip, lit once achieved) and the stamp that drops onto it the
// first time the goal scene shows it achieved; and the handler that holds the scene while stamps drop.
#pragma once

#include <string>

#include "actor/content.h"
#include "save/read_save_data.h"

namespace engine {
class Sprite;
}

namespace goal {

class GoalConditionLabel : public BaseContent {
  public:
    static engine::RefPtr<GoalConditionLabel> create() {
        return engine::createWithInit<GoalConditionLabel>();
    }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalConditionLabel"; }
    void setInitData(BaseBridgeData* data) override;
    // The row's strip of its page image: kind 1 unlit, otherwise lit.
    engine::Sprite* createLabelImage(int index, int kind, bool achieved);
    void viewPage();
    void executeContent(engine::Vec2, const std::string&) override {}
    void updateGame(float dt);

    int getIndex() const { return index_; }
    int getPage() const { return page_; }
    bool isSuccess() const { return success_; }
    engine::Sprite* getOffImage() const { return offImage_; }
    engine::Sprite* getOnImage() const { return onImage_; }

  private:
    int index_ = 0;
    bool success_ = false;
    int page_ = 0;
    engine::Sprite* offImage_ = nullptr;  // children
    engine::Sprite* onImage_ = nullptr;
};

class GoalConditionClearLabel : public BaseContent, public lib::WriteSaveData {
  public:
    // Finished once the stamp's animation has started, so it starts once.
    static constexpr const char* CONFIRM_CLEAR_ACTION_UPDATE = "ClearActionUpdate";

    static engine::RefPtr<GoalConditionClearLabel> create() {
        return engine::createWithInit<GoalConditionClearLabel>();
    }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalConditionClearLabel"; }
    void setInitData(BaseBridgeData* data) override;
    void viewPage();
    // The stamp drops onto the row.
    void createFitAction();
    void soundFitAction();
    void endFitAction();
    void executeContent(engine::Vec2, const std::string&) override {}
    void updateGame(float dt);

    const std::string& getUpdateKey() const { return updateKey_; }
    int getPage() const { return page_; }
    bool isSuccess() const { return success_; }

  private:
    std::string updateKey_;
    bool success_ = false;
    int page_ = 0;
};

// Moves the scene into the stamp state while a stamp of the shown page waits, and back when all are done.
class GoalClearLabelActionHandler : public Actor {
  public:
    static engine::RefPtr<GoalClearLabelActionHandler> create() {
        return engine::createWithInit<GoalClearLabelActionHandler>();
    }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalClearLabelActionHandler"; }
    bool isUntilClearLabelAction();
    bool isEndClearLabelAction();
    void updateGame(float dt);
};

}  // namespace goal
