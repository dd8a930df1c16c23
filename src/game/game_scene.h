// The game scene: one run, from count-down to result, and the creators that build it.
#pragma once

#include "actor/creator.h"
#include "scene/base_scene.h"

namespace game {

// The run's scene: callers get it through the static createScene, while the scene fills itself
// through the two public create overrides and the private steps below.
class GameScene : public BaseScene {
  public:
    // Returns the engine's plain Scene type, so a caller that needs a GameScene member can't reach
    // it through this result without a cast.
    static engine::RefPtr<engine::Scene> createScene();
    bool init() override;
    std::string getDescription() const override { return "GameScene"; }
    void createContents() override;
    void createClasses() override;

  private:
    // These steps take no argument and return nothing, so a caller learns of no failure from them.
    void createButtonClasses();
    void createGameClasses();
    void createUIClasses();
    void createMenuClasses();
    void createGameDataClasses();
    void createHandlerClasses();
    void createEffectClasses();
    void createCharacterClasses();
};

// Makes the result actor scene shown over the run.
class GameCreator : public BaseCreator {
  public:
    static engine::RefPtr<GameCreator> create() { return engine::createWithInit<GameCreator>(); }
    bool init() override;
    std::string getDescription() const override { return "game::GameCreator"; }
    // A plain int is accepted here, so the compiler can't tell whether a tag belongs to this
    // creator.
    engine::RefPtr<Actor> createActor(int tag) override;
};

// The counter, the messages, the gauge parts and the success eye-catch.
class GameUICreator : public BaseCreator {
  public:
    static engine::RefPtr<GameUICreator> create() { return engine::createWithInit<GameUICreator>(); }
    bool init() override;
    std::string getDescription() const override { return "game::GameUICreator"; }
    // The caller receives a counted pointer and has to keep it or attach the actor before letting
    // it go.
    engine::RefPtr<Actor> createActor(int tag) override;
};

// Shares the BaseCreator interface, so code can look a creator up by tag as a BaseCreator and ask
// it for an actor without including the concrete class.
class GameHandlerCreator : public BaseCreator {
  public:
    static engine::RefPtr<GameHandlerCreator> create() {
        return engine::createWithInit<GameHandlerCreator>();
    }
    bool init() override;
    std::string getDescription() const override { return "game::GameHandlerCreator"; }
    engine::RefPtr<Actor> createActor(int tag) override;
};

// Has the same create, init and createActor shape as the other creators, so it too can be used
// through BaseCreator alone.
class GameCharacterCreator : public BaseCreator {
  public:
    static engine::RefPtr<GameCharacterCreator> create() {
        return engine::createWithInit<GameCharacterCreator>();
    }
    bool init() override;
    std::string getDescription() const override { return "game::GameCharacterCreator"; }
    engine::RefPtr<Actor> createActor(int tag) override;
};

}  // namespace game
