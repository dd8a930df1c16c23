/*
 * Assembles the game scene and supplies creators for its actors. createScene makes the layer and
 * lets the base class wrap it; init names the flow states for preparing, loading and finishing;
 * createClasses then fills the scene group by group. Each group adds a creator, then requests
 * actors from it by tag with a draw order and, for nested pieces, a parent. The createActor
 * methods turn those tags into objects.
 */
#include "game/game_scene.h"

#include "engine/log.h"
#include "engine/sprite.h"
#include "game/game_tags.h"
#include "game/level_handler.h"
#include "game/pause_menu.h"
#include "game/player.h"
#include "game/player_manager.h"
#include "game/power_gauge.h"
#include "game/run_display.h"
#include "game/shot_effects.h"
#include "gamedata/goal_keeper.h"
#include "sound/sound.h"

namespace game {

using data::GameTag;
using data::State;

engine::RefPtr<engine::Scene> GameScene::createScene() {
    // The local reference holds the layer while the base class builds the scene around it.
    engine::RefPtr<GameScene> layer = engine::createWithInit<GameScene>();
    return BaseScene::createScene(layer.get());
}

bool GameScene::init() {
    BaseScene::init();
    sendTracking("GameScene");
    // The three states run in order, 20, 21 and 22, all inside the block of flow states that
    // belongs to this scene.
    addInitPrepareState(State::FLOW_GAME_CREATE_CLASS);
    addInitLoadState(State::FLOW_GAME_LOAD);
    addInitFinishState(State::FLOW_GAME_START);
    return true;
}

void GameScene::createContents() {
    // A missing picture leaves the scene without a background but does not stop it from being
    // built.
    if (engine::RefPtr<engine::Sprite> back = engine::Sprite::create("back_game.jpg")) {
        back->setPosition(getDisplayWidth() * 0.5f, getDisplayHeight() * 0.5f);
        addChild(back.get());
    }
    // The run starts in silence until the count-down ends.
    lib::Sound::stopBGM();
}

// The order matters where z is equal, since such actors draw in the order they are added. The
// pause button comes before the texts of createUIClasses, all at z 3, so the texts draw over it.
void GameScene::createClasses() {
    createButtonClasses();
    createGameClasses();
    createUIClasses();
    createMenuClasses();
    createGameDataClasses();
    createHandlerClasses();
    createEffectClasses();
    createCharacterClasses();
}

void GameScene::createButtonClasses() {
    requestActor(this, addCreatorTo<GameButtonCreator>(this), GameTag::GAME_CLASS_BUTTON_PAUSE,
                 State::VIEW_FRONT);
}

void GameScene::createGameClasses() {
    // VIEW_FRONT + 1 is 4, the same as VIEW_MOST_FRONT, which the pause menu's back uses. The menu
    // is requested later, so it still draws over the result.
    requestActor(this, addCreatorTo<GameCreator>(this), GameTag::GAME_CLASS_SCENE_RESULT,
                 State::VIEW_FRONT + 1);
}

void GameScene::createUIClasses() {
    // One creator serves all the requests in this method; it is added to the scene once.
    GameUICreator* ui = addCreatorTo<GameUICreator>(this);
    requestActor(this, ui, GameTag::GAME_CLASS_TEXT_TIME, State::VIEW_FRONT);
    requestActor(this, ui, GameTag::GAME_CLASS_UI_MESSAGE_TUTORIAL, State::VIEW_FRONT);
    requestActor(this, ui, GameTag::GAME_CLASS_UI_COUNT_DOWN, State::VIEW_FRONT);
    requestActor(this, ui, GameTag::GAME_CLASS_UI_GOAL, State::VIEW_FRONT);
    Actor* gauge = requestActor(this, ui, GameTag::GAME_CLASS_UI_POWER_GAUGE, State::VIEW_MOST_BACK);
    // The next two actors take the gauge as parent, so they are requested only if it was made.
    // Both have z 0 within it, so the ball content, coming second, draws over the enabled area.
    if (gauge) {
        requestActor(this, ui, GameTag::GAME_CLASS_UI_GAUGE_ENABLE_AREA, State::VIEW_MOST_BACK, gauge);
        requestActor(this, ui, GameTag::GAME_CLASS_UI_GAUGE_BALL_CONTENT, State::VIEW_MOST_BACK, gauge);
    }
    // z 2 puts the eyecatch above the gauge at 0 and below the texts at 3. Its number is a child,
    // so it keeps that place whatever its own z.
    Actor* eyecatch = requestActor(this, ui, GameTag::GAME_CLASS_EYECATCH_SUCCESS_NUM, State::VIEW_CENTER);
    if (eyecatch)
        requestActor(this, ui, GameTag::GAME_CLASS_TEXT_SUCCESS_NUM, State::VIEW_MOST_BACK, eyecatch);
}

void GameScene::createMenuClasses() {
    GameMenuCreator* menu = addCreatorTo<GameMenuCreator>(this);
    Actor* back = requestActor(this, menu, GameTag::GAME_CLASS_CONTENT_MENU_BACK, State::VIEW_MOST_FRONT);
    // The three buttons live inside the menu's back; without it none is made, and the rest of the
    // scene is still built.
    if (!back) return;
    // z 0 counts within the back, which is itself at 4, so the buttons are not behind the game.
    requestActor(this, menu, GameTag::GAME_CLASS_BUTTON_MENU_TOTITLE, State::VIEW_MOST_BACK, back);
    requestActor(this, menu, GameTag::GAME_CLASS_BUTTON_MENU_CONTINUE, State::VIEW_MOST_BACK, back);
    requestActor(this, menu, GameTag::GAME_CLASS_BUTTON_MENU_RETRY, State::VIEW_MOST_BACK, back);
}

void GameScene::createGameDataClasses() {
    requestActor(this, addCreatorTo<gamedata::GameDataCreator>(this),
                 data::GameDataTag::GAMEDATA_CLASS_KEEPER_GOAL, State::VIEW_MOST_BACK);
}

void GameScene::createHandlerClasses() {
    requestActor(this, addCreatorTo<GameHandlerCreator>(this), GameTag::GAME_CLASS_HANDLER_LEVEL,
                 State::VIEW_MOST_BACK);
}

void GameScene::createEffectClasses() {
    requestActor(this, addCreatorTo<GameEffectCreator>(this), GameTag::GAME_CLASS_EFFECT_CHARGE_MAX,
                 State::VIEW_MOST_BACK);
}

void GameScene::createCharacterClasses() {
    // The last of the scene's requests at z 0, so whatever the manager draws comes above the
    // gauge, which has the same z.
    requestActor(this, addCreatorTo<GameCharacterCreator>(this), GameTag::GAME_CLASS_MANAGER_PLAYER,
                 State::VIEW_MOST_BACK);
}

// --- creators ---------------------------------------------------------------------------------------

bool GameCreator::init() {
    if (!BaseCreator::init()) return false;
    // Each creator in this scene has its own tag, set only after the base class has initialised.
    initTag(GameTag::GAME_CLASS_CREATOR);
    return true;
}

bool GameUICreator::init() {
    if (!BaseCreator::init()) return false;
    initTag(GameTag::GAME_CLASS_CREATOR_UI);
    return true;
}

// A new UI actor needs a case here as well as a request in createUIClasses; a request alone ends
// in the default branch.
engine::RefPtr<Actor> GameUICreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    switch (tag) {
        case GameTag::GAME_CLASS_TEXT_TIME:
            a = GameTimeText::create();
            break;
        case GameTag::GAME_CLASS_UI_COUNT_DOWN:
            a = GameCountDownUI::create();
            break;
        case GameTag::GAME_CLASS_UI_MESSAGE_TUTORIAL:
            a = GameTutorialMessageUI::create();
            break;
        case GameTag::GAME_CLASS_UI_GOAL:
            a = GameGoalUI::create();
            break;
        case GameTag::GAME_CLASS_UI_POWER_GAUGE:
            a = GamePowerGaugeUI::create();
            break;
        case GameTag::GAME_CLASS_UI_GAUGE_ENABLE_AREA:
            a = GameGaugeEnableArea::create();
            break;
        case GameTag::GAME_CLASS_UI_GAUGE_BALL_CONTENT:
            a = GameGaugeBallContent::create();
            break;
        case GameTag::GAME_CLASS_EYECATCH_SUCCESS_NUM:
            a = GameSuccessNumEyecatch::create();
            break;
        case GameTag::GAME_CLASS_TEXT_SUCCESS_NUM:
            a = GameSuccessNumText::create();
            break;
        default:
            break;
    }
    // Every result passes through here, even the null of an unknown tag, which is then returned.
    // createUIClasses checks the gauge and the eyecatch for null before using them as parents.
    initActor(a.get());
    return a;
}

bool GameHandlerCreator::init() {
    if (!BaseCreator::init()) return false;
    initTag(GameTag::GAME_CLASS_CREATOR_HANDLER);
    return true;
}

engine::RefPtr<Actor> GameHandlerCreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    // The level handler is the one tag known here; another leaves `a` null, and null is returned.
    if (tag == GameTag::GAME_CLASS_HANDLER_LEVEL) a = GameLevelHandler::create();
    initActor(a.get());
    return a;
}

bool GameCharacterCreator::init() {
    if (!BaseCreator::init()) return false;
    initTag(GameTag::GAME_CLASS_CREATOR_CHARACTER);
    return true;
}

engine::RefPtr<Actor> GameCharacterCreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    // Only the player manager is made here, so a request with a different tag returns null.
    if (tag == GameTag::GAME_CLASS_MANAGER_PLAYER) a = GamePlayerManager::create();
    initActor(a.get());
    return a;
}

}  // namespace game
