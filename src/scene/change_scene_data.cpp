#include "data/change_scene_data.h"

#include "engine/log.h"
#include "game/game_scene.h"
#include "goal/goal_scene.h"
#include "scene/game_state.h"
#include "scene/logo_scene.h"
#include "title/title_scene.h"

namespace data {

engine::RefPtr<engine::Scene> ChangeSceneData::createScene(SCENE_KIND kind) {
    lib::SingletonGameState* state = lib::SingletonGameState::getInstance();
    // The state comes first so the scene's init and first update already see its prepare state.
    switch (kind) {
        case SCENE_KIND_LOGO:
            state->changeState(State::FLOW_LOGO_CREATE_CLASS);
            return logo::LogoScene::createScene();
        case SCENE_KIND_TITLE:
            state->changeState(State::FLOW_TITLE_CREATE_CLASS);
            return title::TitleScene::createScene();
        case SCENE_KIND_GAME:
            state->changeState(State::FLOW_GAME_CREATE_CLASS);
            return game::GameScene::createScene();
        case SCENE_KIND_GOAL:
            state->changeState(State::FLOW_GOAL_CREATE_CLASS);
            return goal::GoalScene::createScene();
        default:
            engine::log("scene table: no scene for kind %d", static_cast<int>(kind));
            return nullptr;
    }
}

}  // namespace data
