// The goal scene: fifteen conditions on three pages of five, the three medals, and the stamp and medal
// presentations. Pushed over the title or the result and popped back to it.
#pragma once

#include "actor/creator.h"
#include "goal/goal_tags.h"
#include "scene/base_scene.h"

namespace goal {

class GoalScene : public BaseScene {
  public:
    static engine::RefPtr<engine::Scene> createScene();
    bool init() override;
    std::string getDescription() const override { return "GoalScene"; }
    void createContents() override;
    void createClasses() override;

  private:
    // Asks the creator for a tag and adds the actor to `parent` (the scene when null) at z with `tag`

    void createButtonClasses();
    void createUIClasses();
    void createHandlerClasses();
    void createGameDataClasses();
};

// The star shower of the medal messages.
class GoalCreator : public BaseCreator {
  public:
    static engine::RefPtr<GoalCreator> create() { return engine::createWithInit<GoalCreator>(); }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalCreator"; }
    engine::RefPtr<Actor> createActor(int tag) override;
};

// Close, next page, previous page.
class GoalButtonCreator : public BaseCreator {
  public:
    static engine::RefPtr<GoalButtonCreator> create() { return engine::createWithInit<GoalButtonCreator>(); }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalButtonCreator"; }
    engine::RefPtr<Actor> createActor(int tag) override;
};

// The page label, the managers, the factory and its data builder, rows, stamps and the medal actors.
class GoalUICreator : public BaseCreator {
  public:
    static engine::RefPtr<GoalUICreator> create() { return engine::createWithInit<GoalUICreator>(); }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalUICreator"; }
    engine::RefPtr<Actor> createActor(int tag) override;
};

// The page-change, stamp and medal handlers.
class GoalHandlerCreator : public BaseCreator {
  public:
    static engine::RefPtr<GoalHandlerCreator> create() {
        return engine::createWithInit<GoalHandlerCreator>();
    }
    bool init() override;
    std::string getDescription() const override { return "goal::GoalHandlerCreator"; }
    engine::RefPtr<Actor> createActor(int tag) override;
};

}  // namespace goal
