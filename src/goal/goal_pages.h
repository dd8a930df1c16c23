// The goal scene's pages: the close and page buttons, the page number, the managers that hold rows, stamps
// and medals, the factory that builds the rows during loading, the records it hands them, and the handler
// that ends a page change.
#pragma once

#include <string>

#include "actor/creator.h"
#include "actor/manager.h"
#include "commongame/common_game_bridge_data.h"
#include "save/read_save_data.h"
#include "widget/button.h"

namespace engine {
class Sprite;
}

namespace goal {

// What a row and its stamp are built from.
class GoalConditionBridgeData : public commongame::BaseCommonGameBridgeData {
  public:
    static engine::RefPtr<GoalConditionBridgeData> create() {
        return engine::createWithInit<GoalConditionBridgeData>();
    }
    std::string getDescription() const override { return "goal::GoalConditionBridgeData"; }
    virtual bool getSuccess() const { return success_; }
    virtual void setSuccess(bool s) { success_ = s; }
    virtual int getPageIndex() const { return pageIndex_; }
    virtual void setPageIndex(int p) { pageIndex_ = p; }
    virtual std::string getUpdateKey() const { return updateKey_; }
    virtual void setUpdateKey(const std::string& key) { updateKey_ = key; }

  private:
    bool success_ = false;
    int pageIndex_ = 0;
    std::string updateKey_;
};

// What a medal label, its glow and its message are built from.
class GoalMedalBridgeData : public commongame::BaseCommonGameBridgeData {
  public:
    static engine::RefPtr<GoalMedalBridgeData> create() {
        return engine::createWithInit<GoalMedalBridgeData>();
    }
    std::string getDescription() const override { return "goal::GoalMedalBridgeData"; }
    virtual float getViewLimit() const { return viewLimit_; }
    virtual void setViewLimit(float percent) { viewLimit_ = percent; }
    virtual std::string getColorName() const { return colorName_; }
    virtual void setColorName(const std::string& name) { colorName_ = name; }

  private:
    float viewLimit_ = 0.0f;
    std::string colorName_;
};

// Back to page 1 and pop to the scene below.
class GoalCloseButton : public TrembleButton {
  public:
    static engine::RefPtr<GoalCloseButton> create() { return engine::createWithInit<GoalCloseButton>(); }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalCloseButton"; }
    void executeContent() override;
};

class GoalNextPageButton : public TrembleButton {
  public:
    static engine::RefPtr<GoalNextPageButton> create() {
        return engine::createWithInit<GoalNextPageButton>();
    }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalNextPageButton"; }
    void executeContent() override;
    // Hidden and disabled on the last page.
    void viewButton();
    void updateGame(float dt);
};

class GoalPrevPageButton : public TrembleButton {
  public:
    static engine::RefPtr<GoalPrevPageButton> create() {
        return engine::createWithInit<GoalPrevPageButton>();
    }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalPrevPageButton"; }
    void executeContent() override;
    // Hidden and disabled on the first page.
    void viewButton();
    void updateGame(float dt);
};

// "1 / 3": rebuilt once per page change.
class GoalPageLabel : public Actor {
  public:
    static engine::RefPtr<GoalPageLabel> create() { return engine::createWithInit<GoalPageLabel>(); }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalPageLabel"; }
    void createLabelImage();
    void updateGame(float dt);
    engine::Sprite* getPageImage() const { return image_; }

  private:
    engine::Sprite* image_ = nullptr;  // child
};

// The three containers: full-screen, centred, with no touch behaviour of their own.
class GoalConditionManager : public BaseManager {
  public:
    static engine::RefPtr<GoalConditionManager> create() {
        return engine::createWithInit<GoalConditionManager>();
    }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalConditionManager"; }
    void touchBeginInfo(engine::Vec2, int) override {}
    void touchMoveInfo(engine::Vec2, int) override {}
    void touchEndInfo(engine::Vec2, int) override {}
};

class GoalConditionClearLabelManager : public BaseManager {
  public:
    static engine::RefPtr<GoalConditionClearLabelManager> create() {
        return engine::createWithInit<GoalConditionClearLabelManager>();
    }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalConditionClearLabelManager"; }
    void touchBeginInfo(engine::Vec2, int) override {}
    void touchMoveInfo(engine::Vec2, int) override {}
    void touchEndInfo(engine::Vec2, int) override {}
};

class GoalMedalManager : public BaseManager {
  public:
    static engine::RefPtr<GoalMedalManager> create() { return engine::createWithInit<GoalMedalManager>(); }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalMedalManager"; }
    void touchBeginInfo(engine::Vec2, int) override {}
    void touchMoveInfo(engine::Vec2, int) override {}
    void touchEndInfo(engine::Vec2, int) override {}
};

// One row and its stamp per frame of the load state, in condition order.
class GoalConditionFactory : public BaseFactory {
  public:
    static engine::RefPtr<GoalConditionFactory> create() {
        return engine::createWithInit<GoalConditionFactory>();
    }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalConditionFactory"; }
    bool prepareContentFactory(int count) override;
    void alwaysContentFactory() override {}
    // The creator's actor for the tag, added to the scene's manager with that tag.
    engine::RefPtr<Actor> createCondition(int tag, int managerTag, BaseCreator* creator);
};

// Fills a condition record from a condition index.
class GoalConditionAddBridgeData : public BaseContentAddBridgeData {
  public:
    static engine::RefPtr<GoalConditionAddBridgeData> create() {
        return engine::createWithInit<GoalConditionAddBridgeData>();
    }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalConditionAddBridgeData"; }
    static int calcPageIndex(int index);
    static engine::Vec2 calcPosition(int index);
    BaseContentBridgeData* addContentBridgeData(BaseContentBridgeData* record, int index) override;
};

// Ends a page change once the page label, every row and every stamp have refreshed.
class GoalChangeFinishHandler : public Actor {
  public:
    static engine::RefPtr<GoalChangeFinishHandler> create() {
        return engine::createWithInit<GoalChangeFinishHandler>();
    }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalChangeFinishHandler"; }
    void updateGame(float dt);
};

// The page shown, 1 to 3.
int readGoalPage();

}  // namespace goal
