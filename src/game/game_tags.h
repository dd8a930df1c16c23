// Tags of the game scene's creators and actors, and the gameplay constants several actors share.
#pragma once

namespace data {

// Actors are looked up by these numbers, so each value must stay distinct, or a lookup could
// return an actor of another type. Creators take 400 to 406, and each further group of actors
// starts at a new ten.
struct GameTag {
    static constexpr int GAME_CLASS_CREATOR = 400;
    static constexpr int GAME_CLASS_CREATOR_BUTTON = 401;
    static constexpr int GAME_CLASS_CREATOR_MENU = 402;
    static constexpr int GAME_CLASS_CREATOR_UI = 403;
    static constexpr int GAME_CLASS_CREATOR_HANDLER = 404;
    static constexpr int GAME_CLASS_CREATOR_EFFECT = 405;
    static constexpr int GAME_CLASS_CREATOR_CHARACTER = 406;
    static constexpr int GAME_CLASS_BUTTON_PAUSE = 410;
    static constexpr int GAME_CLASS_CONTENT_MENU_BACK = 420;
    static constexpr int GAME_CLASS_BUTTON_MENU_TOTITLE = 421;
    static constexpr int GAME_CLASS_BUTTON_MENU_CONTINUE = 422;
    static constexpr int GAME_CLASS_BUTTON_MENU_RETRY = 423;
    static constexpr int GAME_CLASS_SCENE_RESULT = 430;
    // Not a clock: the player manager passes 1 to this actor when a shot scores, and the level
    // handler derives the level from its number.
    static constexpr int GAME_CLASS_TEXT_TIME = 440;
    static constexpr int GAME_CLASS_UI_COUNT_DOWN = 441;
    static constexpr int GAME_CLASS_UI_MESSAGE_TUTORIAL = 442;
    static constexpr int GAME_CLASS_UI_GOAL = 443;
    static constexpr int GAME_CLASS_UI_POWER_GAUGE = 444;
    // This tag and the next are searched for under the gauge itself, not across the scene.
    static constexpr int GAME_CLASS_UI_GAUGE_ENABLE_AREA = 445;
    static constexpr int GAME_CLASS_UI_GAUGE_BALL_CONTENT = 446;
    static constexpr int GAME_CLASS_EYECATCH_SUCCESS_NUM = 447;
    static constexpr int GAME_CLASS_TEXT_SUCCESS_NUM = 448;
    // The gauge parts read the level from the actor with this tag and use level 1 while there is
    // none.
    static constexpr int GAME_CLASS_HANDLER_LEVEL = 450;
    static constexpr int GAME_CLASS_EFFECT_CHARGE_MAX = 460;
    static constexpr int GAME_CLASS_EFFECT_SUCCESS_YES = 461;
    static constexpr int GAME_CLASS_EFFECT_NICE_SHOT = 462;
    static constexpr int GAME_CLASS_MANAGER_PLAYER = 470;
};

struct GaugeConstData {
    // Positions on the track count from its middle, so this height gives a range of -375 to 375.
    static constexpr float SIZE_GAUGE_HEIGHT = 750.0f;
    // Half of this, 62, is the marker's reach in both the hit test and the bounce; the sprite's
    // own size is not consulted.
    static constexpr float SIZE_GAUGE_BALL = 124.0f;
};

}  // namespace data
