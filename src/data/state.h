// Flow states, draw orders, tags, attributes and the constants every subsystem shares.
#pragma once

namespace data {

struct State {
    // Flow states: one block of ten per scene. Prepare, load and finish state first.
    static constexpr int FLOW_LOGO_CREATE_CLASS = 0;
    static constexpr int FLOW_LOGO_LOAD = 1;
    static constexpr int FLOW_LOGO_START = 2;
    static constexpr int FLOW_TITLE_CREATE_CLASS = 10;
    static constexpr int FLOW_TITLE_LOAD = 11;
    static constexpr int FLOW_TITLE_START = 12;
    static constexpr int FLOW_GAME_CREATE_CLASS = 20;
    static constexpr int FLOW_GAME_LOAD = 21;
    static constexpr int FLOW_GAME_START = 22;
    static constexpr int FLOW_GAME_PLAY = 23;
    static constexpr int FLOW_GAME_CLEAR = 24;
    static constexpr int FLOW_GAME_RESULT = 25;
    static constexpr int FLOW_GAME_PAUSE = 26;
    static constexpr int FLOW_GAME_REVIEW = 27;
    static constexpr int FLOW_GAME_EYECATCH_NUM = 28;
    static constexpr int FLOW_GOAL_CREATE_CLASS = 50;
    static constexpr int FLOW_GOAL_LOAD = 51;
    static constexpr int FLOW_GOAL_START = 52;
    static constexpr int FLOW_GOAL_CHANGE = 53;
    static constexpr int FLOW_GOAL_CLEAR_ACTION = 54;
    static constexpr int FLOW_GOAL_MEDAL_ACTION = 55;
    static constexpr int FLOW_GOAL_MEDAL_MESSAGE = 56;

    // Draw order: the z with which scenes add actors; equal values draw in order of addition.
    static constexpr int VIEW_MOST_BACK = 0;
    static constexpr int VIEW_BACK = 1;
    static constexpr int VIEW_CENTER = 2;
    static constexpr int VIEW_FRONT = 3;
    static constexpr int VIEW_MOST_FRONT = 4;
};

// The framework actors every scene holds.
struct CommonTag {
    static constexpr int COMMON_CLASS_CHECK_TOUCH = 0;
    static constexpr int COMMON_CLASS_CHECK_COLLISIION = 1;
    static constexpr int COMMON_CLASS_SCROLL_WORKING_BAR_AND_MANAGER = 2;
    static constexpr int COMMON_CLASS_GAME_TIMER = 3;
};

// Bits of an actor's attribute set: which framework services it takes part in.
struct CommonAttribute {
    static constexpr int ATTR_ACTOR_DEFAULT = 0;
    static constexpr int ATTR_ACTOR_TOUCH = 1;
    static constexpr int ATTR_ACTOR_COLLISION = 2;
    static constexpr int ATTR_ACTOR_CONTENT = 4;
    static constexpr int ATTR_ACTOR_LOAD = 8;
    static constexpr int ATTR_COLLISION_DEFAULT = 0;
};

struct CommonConstData {
    // Marks a value, state, kind, index or point that is not set; integer fields hold -999.
    static constexpr float INIT_VALUE = -999.0f;
    static constexpr const char* CONFIRM_LOAD = "ConfirmLoad";
    static constexpr const char* BLUETOOTH_SEND_ALL = "btlsendall";
    static constexpr const char* BLUETOOTH_DISCONNECT_SERVER = "btldisconnectserver";
    // Directions, as bits (a swipe reports one).
    static constexpr int COLLISION_UP = 1;
    static constexpr int COLLISION_DOWN = 2;
    static constexpr int COLLISION_LEFT = 4;
    static constexpr int COLLISION_RIGHT = 8;
};

// INIT_VALUE as an integer field holds it (truncated toward zero).
constexpr int INIT_VALUE_INT = static_cast<int>(CommonConstData::INIT_VALUE);
// An integer field counts as unset when, converted back to float, it equals INIT_VALUE.
constexpr bool isInitValue(int v) {
    return static_cast<float>(v) == CommonConstData::INIT_VALUE;
}

struct ConstData {
    // Margins of the usable screen area; controls near the bottom sit above the 100-unit line.
    static constexpr float ADVICE_LEFT = 0.0f;
    static constexpr float ADVICE_RIGHT = 0.0f;
    static constexpr float ADVICE_UP = 0.0f;
    static constexpr float ADVICE_DOWN = 100.0f;
    // Start-up debug switch: non-zero starts every launch from a fresh store; 3 also marks every goal new.
    static inline int INIT_DEBUG = 0;  // tests may change it
    static constexpr long long MAX_TOTALPLAY = 999999999LL;
};

}  // namespace data
