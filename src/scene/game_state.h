// Scene switching with its change lock (and, through flow_state.h, the one global flow state).
#pragma once

#include "data/state.h"
#include "scene/change_scene_data.h"
#include "scene/flow_state.h"

namespace lib {

// A scene's timer: what it has counted is saved before its scene is replaced or popped. The change-scene
// singleton finds it by the common timer tag, without knowing the timer's class.
class SceneTimer {
  public:
    virtual ~SceneTimer() = default;
    virtual void saveSpendTime() = 0;
};

class SingletonChangeScene {
  public:
    static SingletonChangeScene* getInstance();
    static void resetInstance();

    // Replaces the running scene with a new one of this kind; dropped (false) while the change lock is set,
    // so a caller that must get there asks again later.
    bool changeScene(data::ChangeSceneData::SCENE_KIND kind, float fadeTime);
    // Pushes a new scene over the running one and remembers the state to restore on pop.
    bool pushScene(data::ChangeSceneData::SCENE_KIND kind, float fadeTime, int returnState);
    // Pops the pushed scene and restores the remembered state; nothing when no push is pending.
    void popScene();
    // Called by the new scene once it has loaded.
    void releaseChange() { lock_ = false; }
    int getSceneKind() const { return sceneKind_; }
    int getBeforeSceneKind() const { return beforeSceneKind_; }
    // Saves the play time of the running scene's timer, if it has one.
    void pauseTimer();

    bool isLocked() const { return lock_; }
    int getReturnState() const { return returnState_; }

  private:
    bool begin(data::ChangeSceneData::SCENE_KIND kind);

    int beforeSceneKind_ = 0;
    int sceneKind_ = 0;
    data::ChangeSceneData* table_ = nullptr;
    int returnState_ = data::INIT_VALUE_INT;
    bool lock_ = false;
};

}  // namespace lib
