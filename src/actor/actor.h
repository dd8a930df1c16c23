// The base of every game object: a layer with a class tag, attributes, enabled flow states, a liveness
// flag and confirmation flags.
#pragma once

#include <vector>

#include "actor/confirm_function.h"
#include "actor/find_actor.h"
#include "actor/singleton_function.h"
#include "data/state.h"
#include "engine/node.h"
#include "scene/display.h"

class BaseBridgeData;

class Actor : public engine::Layer, public SingletonFunction, public lib::Display, public ConfirmFunction {
  public:
    Actor();
    bool init() override;
    std::string getDescription() const override { return "Actor"; }

    void initTag(int tag) { setTag(tag); }
    void initAttribute(int bits) { attribute_ |= bits; }
    // Callers pass bits that are set.
    void removeAttribute(int bits) { attribute_ ^= bits; }
    int getAttribute() const { return attribute_; }

    // Marks the actor dead; it stays in the tree, but dispatchers drop it.
    void destory() { exist_ = false; }
    bool isExist() const { return exist_; }

    void addEnableState(int state) { enableStates_.push_back(state); }
    // Whether the current flow state is one of the enabled ones (never for an empty list).
    bool isStateRegister() const;
    bool isStateRegister(int state) const;

    // The scene layer: the first child of the topmost node above this actor.
    engine::Node* getScene() const;
    // The scene's actor tagged `tag` as a T, or null (a miss is logged once).
    template <class T>
    T* findInScene(int tag) const {
        return lib::findChildByTag<T>(getScene(), tag);
    }

    // A creator or factory hands the actor a record after creation.
    virtual void setInitData(BaseBridgeData* data);

  private:
    bool exist_ = true;
    int attribute_ = 0;
    std::vector<int> enableStates_;
};
