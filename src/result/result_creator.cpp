/*
 * Builds the result panel for its tag; another tag returns null, after the same call to initActor.
 */
#include "game/game_scene.h"
#include "game/game_tags.h"
#include "result/result_scene.h"

namespace game {

engine::RefPtr<Actor> GameCreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    if (tag == data::GameTag::GAME_CLASS_SCENE_RESULT) a = result::ResultActorScene::create();
    initActor(a.get());
    return a;
}

}  // namespace game
