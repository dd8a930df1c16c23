// The table of scene kinds: makes a scene by kind after setting its prepare state. The application fills
// it from its flow table (src/app/flow_table.cpp), so the framework never names the screens.
#pragma once

#include "engine/node.h"

namespace data {

class ChangeSceneData {
  public:
    enum SCENE_KIND {
        SCENE_KIND_NONE = 0,
        SCENE_KIND_LOGO = 1,
        SCENE_KIND_TITLE = 2,
        SCENE_KIND_GAME = 3,
        SCENE_KIND_GOAL = 4,
        SCENE_KIND_COUNT,  // one past the last kind: sizes the table
    };

    using SceneFactory = engine::RefPtr<engine::Scene> (*)();

    // Enters a kind with the flow state set before its scene is built and the scene's createScene.
    static void registerScene(SCENE_KIND kind, int prepareState, SceneFactory factory);

    // Sets the global state to the kind's prepare state, then builds the scene. Null for an unknown kind.
    engine::RefPtr<engine::Scene> createScene(SCENE_KIND kind);
};

}  // namespace data
