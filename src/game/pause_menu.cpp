/*
 * Pauses and resumes a run through the shared flow state. The pause button moves the state from
 * play to pause, and the panel and its three buttons are registered for the pause state. Continue
 * sets play again, while retry and to-title leave through a scene change. The actors never call
 * each other: the state is their only link, and two creators build them by tag.
 */
#include "game/pause_menu.h"

#include "engine/sprite.h"
#include "game/game_tags.h"
#include "scene/game_state.h"
#include "sound/sound.h"

namespace game {
bool GamePauseButton::init() {
    if (!TrembleButton::init()) return false;
    // Sits 80 in from the right end and 80 below the top, within the strip that the player
    // manager's touch area leaves free, so a press here is not also a throw.
    initOneImageButton(data::GameTag::GAME_CLASS_BUTTON_PAUSE, "button_game_pause.png",
                       {getDisplayEndWidth() - 80.0f, getDisplayHeight() - 80.0f},
                       {data::State::FLOW_GAME_PLAY});
    return true;
}

// Only the state changes; the gauge, the level handler and the throw stop because their updates
// test it.
void GamePauseButton::executeContent() {
    getState()->changeState(data::State::FLOW_GAME_PAUSE);
}

bool GameMenuBackContent::init() {
    if (!Actor::init()) return false;
    initTag(data::GameTag::GAME_CLASS_CONTENT_MENU_BACK);
    addEnableState(data::State::FLOW_GAME_PAUSE);
    setPosition(getDisplayWidth() * 0.5f, getDisplayHeight() * 0.5f);
    // A picture that can't be loaded leaves the panel without a background, but init still
    // succeeds.
    if (engine::RefPtr<engine::Sprite> back = engine::Sprite::create("back_game_menu.png"))
        addChild(back.get());
    // Hidden from the start, so the panel can't show before the first scheduled update.
    setVisible(false);
    schedule(&GameMenuBackContent::updateGame);
    return true;
}

void GameMenuBackContent::updateGame(float) {
    // Visibility is derived from the state on each update, so whatever ends the pause also hides
    // the panel.
    setVisible(isStateRegister());
}

bool GameMenuRetryButton::init() {
    if (!TrembleButton::init()) return false;
    // The three menu buttons share x 0 and differ in height: 130 here, then -15 and -250.
    initOneImageButton(data::GameTag::GAME_CLASS_BUTTON_MENU_RETRY, "button_game_menu_retry.png", {0, 130},
                       {data::State::FLOW_GAME_PAUSE});
    return true;
}

void GameMenuRetryButton::executeContent() {
    lib::Sound::playSound(data::SoundData::SOUND_BUTTON_START);
    // Asks for the game scene again instead of setting the play state, so the run starts over with
    // a new scene.
    getChangeScene()->changeScene(data::ChangeSceneData::SCENE_KIND_GAME, 0.5f);
}

bool GameMenuToTitleButton::init() {
    if (!TrembleButton::init()) return false;
    initOneImageButton(data::GameTag::GAME_CLASS_BUTTON_MENU_TOTITLE, "button_game_menu_totitle.png",
                       {0, -15}, {data::State::FLOW_GAME_PAUSE});
    return true;
}

void GameMenuToTitleButton::executeContent() {
    lib::Sound::playSound(data::SoundData::SOUND_BUTTON_BACK);
    getChangeScene()->changeScene(data::ChangeSceneData::SCENE_KIND_TITLE, 0.5f);
}

bool GameMenuContinueButton::init() {
    if (!TrembleButton::init()) return false;
    initOneImageButton(data::GameTag::GAME_CLASS_BUTTON_MENU_CONTINUE, "button_game_menu_continue.png",
                       {0, -250}, {data::State::FLOW_GAME_PAUSE});
    return true;
}

// No scene change here, so the shot count, the level and a half-played throw carry on from where
// they stopped.
void GameMenuContinueButton::executeContent() {
    lib::Sound::playSound(data::SoundData::SOUND_BUTTON_BACK);
    getState()->changeState(data::State::FLOW_GAME_PLAY);
}

bool GameButtonCreator::init() {
    if (!BaseCreator::init()) return false;
    initTag(data::GameTag::GAME_CLASS_CREATOR_BUTTON);
    return true;
}

// Any tag but the pause button's gives a null result, so callers must check before use.
engine::RefPtr<Actor> GameButtonCreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    if (tag == data::GameTag::GAME_CLASS_BUTTON_PAUSE) a = GamePauseButton::create();
    initActor(a.get());
    return a;
}

bool GameMenuCreator::init() {
    if (!BaseCreator::init()) return false;
    initTag(data::GameTag::GAME_CLASS_CREATOR_MENU);
    return true;
}

engine::RefPtr<Actor> GameMenuCreator::createActor(int tag) {
    // The counted pointer keeps the new actor alive through initActor until the caller takes it.
    engine::RefPtr<Actor> a;
    switch (tag) {
        case data::GameTag::GAME_CLASS_CONTENT_MENU_BACK:
            a = GameMenuBackContent::create();
            break;
        case data::GameTag::GAME_CLASS_BUTTON_MENU_TOTITLE:
            a = GameMenuToTitleButton::create();
            break;
        case data::GameTag::GAME_CLASS_BUTTON_MENU_CONTINUE:
            a = GameMenuContinueButton::create();
            break;
        case data::GameTag::GAME_CLASS_BUTTON_MENU_RETRY:
            a = GameMenuRetryButton::create();
            break;
        // An unknown tag leaves the pointer null, and that null is what the caller gets.
        default:
            break;
    }
    initActor(a.get());
    return a;
}

}  // namespace game
