// The two scene bases: a full-screen scene layer, and a scene that is itself an actor inside another
// scene. Both go from their prepare state through their load state to their finish state.
#pragma once

#include <string>

#include "actor/actor.h"
#include "actor/singleton_function.h"
#include "engine/node.h"
#include "scene/display.h"

// Marks objects that take part in loading.
class LoadFunction {
  public:
    virtual ~LoadFunction() = default;
    void initLoad() { offBufferLoad_ = false; }
    void playOffBufferLoad() { offBufferLoad_ = true; }
    bool isOffBufferLoad() const { return offBufferLoad_; }
    virtual bool isLoadEnd() { return true; }
    // Override to wait for something else before building.
    virtual bool isAnotherLoadEnded() { return true; }

  private:
    bool offBufferLoad_ = false;
};

class BaseScene : public engine::ColorLayer, public lib::Display, public SingletonFunction {
  public:
    bool init() override;
    std::string getDescription() const override { return "BaseScene"; }

    void addInitPrepareState(int state) { prepareState_ = state; }
    void addInitLoadState(int state) { loadState_ = state; }
    void addInitFinishState(int state) { finishState_ = state; }
    int getPrepareState() const { return prepareState_; }
    int getLoadState() const { return loadState_; }
    int getFinishState() const { return finishState_; }

    // A new engine scene holding the layer as its only child (null layer: an empty scene).
    static engine::RefPtr<engine::Scene> createScene(BaseScene* layer);

    virtual void createContents() {}
    virtual void createClasses() = 0;

    bool isAllObjectDeleted() const { return getChildrenCount() == 0; }
    bool isAllLoaded() const;
    void releaseSceneChange(float dt);
    // Reports a screen view to the host analytics: the name followed by "(Android)".
    void sendTracking(const std::string& name);
    void updateGame(float dt);

  private:
    int prepareState_ = data::INIT_VALUE_INT;
    int loadState_ = data::INIT_VALUE_INT;
    int finishState_ = data::INIT_VALUE_INT;
};

class BaseActorScene : public Actor, public LoadFunction {
  public:
    bool init() override;
    std::string getDescription() const override { return "BaseActorScene"; }

    void addInitPrepareState(int state) { prepareState_ = state; }
    int getPrepareState() const { return prepareState_; }

    virtual void createContents() {}
    virtual void createClasses() = 0;

    void sendTracking(const std::string& name);
    void updateGame(float dt);

  private:
    int prepareState_ = data::INIT_VALUE_INT;
};
