#include "game/game_scene.h"
#include "game/game_tags.h"

namespace game {

// The result actor scene is built by the result panel's own code.
engine::RefPtr<Actor> GameCreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    (void)tag;
    initActor(a.get());
    return a;
}

}  // namespace game
