// Creators make a scene's actors by tag and register them by attribute; factories spread the making of
// many contents over frames; bridge records carry data to a new actor.
#pragma once

#include <string>
#include <vector>

#include "actor/actor.h"
#include "save/read_save_data.h"
#include "scene/base_scene.h"

class BaseManager;

// A reference-counted record handed to an actor through setInitData.
class BaseBridgeData : public engine::Layer {
  public:
    std::string getDescription() const override { return "BaseBridgeData"; }
};

class BaseContentBridgeData : public BaseBridgeData {
  public:
    virtual engine::Vec2 getContentPosition() const { return contentPosition_; }
    virtual void setContentPosition(engine::Vec2 p) { contentPosition_ = p; }
    virtual engine::Size getContentSizeInBridge() const { return contentSize_; }
    virtual void setContentSizeInBridge(engine::Size s) { contentSize_ = s; }

  private:
    engine::Vec2 contentPosition_;
    engine::Size contentSize_;
};

// Fills the record of the index-th content.
class BaseContentAddBridgeData : public Actor {
  public:
    virtual BaseContentBridgeData* addContentBridgeData(BaseContentBridgeData* record, int index) = 0;
};

class BaseDataKeeper : public Actor {};

class BaseCreator : public Actor {
  public:
    // A new, initialised actor for a tag of this creator's group (registered by initActor), else null.
    virtual engine::RefPtr<Actor> createActor(int tag) = 0;
    virtual engine::RefPtr<Actor> createDataKeeper(int) { return nullptr; }

    // Registers the actor with the scene's touch dispatcher and collision checker by its attributes.
    void initActor(Actor* actor);
    void addTouchCheck(Actor* actor);
    void addCollisionCheck(Actor* actor);
};

// How scenes build: a new creator added to the scene at the back with its own tag...
template <class C>
C* addCreatorTo(engine::Node* scene) {
    engine::RefPtr<C> c = C::create();
    if (!c) return nullptr;
    scene->addChild(c.get(), data::State::VIEW_MOST_BACK, c->getTag());
    return c.get();
}

// ...then the creator's actor for `tag` added to `parent` (the scene when null) at z with the actor's tag,
// or `nodeTag` when one is given. Null, with a log line, when the creator makes nothing.
Actor* requestActor(engine::Node* scene, BaseCreator* creator, int tag, int z, engine::Node* parent = nullptr,
                    int nodeTag = -1);

class BaseFactory : public Actor, public lib::WriteSaveData, public LoadFunction {
  public:
    bool init() override;
    std::string getDescription() const override { return "BaseFactory"; }

    bool isLoadEnd() override { return loadEnd_; }
    // Makes one content per call; true once the run is complete (making nothing in that call).
    virtual bool prepareContentFactory(int count) = 0;
    virtual void alwaysContentFactory() = 0;

    void addPrepareFactoryData(int state) { prepareStates_.push_back(state); }
    void addAlwaysFactoryData(int state, float interval);
    void addAlwaysFactoryData(int state, const std::string& key);
    void removeAlwaysFactory(int state);
    bool isPrepareState() const;
    bool isPlayState() const;
    void addInitCount() { ++count_; }
    int getCount() const { return count_; }
    float getSpendTime() const { return spendTime_; }
    void setInitSpendTime(float t) { spendTime_ = t; }

    // The creator's actor for the tag, added to the manager.
    engine::RefPtr<Actor> createContent(int tag, BaseManager* manager, BaseCreator* creator);
    BaseContentBridgeData* calcContentData(BaseContentBridgeData* record,
                                           BaseContentAddBridgeData* calculator, int index);
    void conditionAlwaysTime(float dt);
    void conditionAlwaysKey();

    void updateGame(float dt);

    enum ConditionKind { CONDITION_NONE = 0, CONDITION_TIME = 1, CONDITION_KEY = 2 };

  private:
    void prepareOnce(float dt);

    std::vector<int> prepareStates_;
    std::vector<int> alwaysStates_;
    float alwaysInterval_ = 0.0f;
    float spendTime_ = 0.0f;
    std::string alwaysKey_;
    int conditionKind_ = CONDITION_NONE;
    int count_ = 0;
    bool loadEnd_ = false;
    float elapsed_ = 0.0f;
};

class BaseDataAccessor : public Actor, public LoadFunction {
  public:
    bool init() override;
    bool isLoadEnd() override { return loadEnd_; }
    virtual bool accessData(int count) = 0;
    void addInitCount() { ++loadCount_; }
    void updateGame(float dt);

  private:
    int loadCount_ = 0;
    bool loadEnd_ = false;
};
