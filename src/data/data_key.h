// Every key of the save store. Typed keys name their own type ("DKType" + type word + name).
#pragma once

namespace data {

// The framework's own values; untyped, so any value type passes the type check.
struct CommonDataKey {
    // BootLayer reads this at start and gives it to the save initialiser's updateData. The strings
    // here are the names values are stored under, so changing one cuts players off from what they
    // already saved.
    static constexpr const char* DATAKEY_INT_VERSION = "MyVersionInfo";
    // The stored name carries no type; only the constant's prefix tells a caller which type to
    // read and write.
    static constexpr const char* DATAKEY_BOOL_SOUND = "Sound";
    static constexpr const char* DATAKEY_STR_RESUME_BGM_NAME = "ResumeBGMName";
    static constexpr const char* DATAKEY_BOOL_REVIEW_END = "ReviewEnd";
    static constexpr const char* DATAKEY_BOOL_PUSH_OBSERVER = "PushObserver";
    static constexpr const char* DATAKEY_FLOAT_PLAY_TIME = "TotalPlayTime";
    static constexpr const char* DATAKEY_INT_TOTAL_PLAY_NUM = "TotalPlayNum";
    static constexpr const char* DATAKEY_INT_PAUSE_TIME = "PauseTime";
};

// The game's values: lasting records ("PlayerData"), goal flags and values handed between scenes ("Bridge").
struct DataKey {
    // The name splits into "DKType", the type word "Integer" and "PlayerDataPlayNum". A value of
    // another type must not be stored under it.
    static constexpr const char* DATAKEY_INT_PLAYERDATA_PLAY_NUM = "DKTypeIntegerPlayerDataPlayNum";
    static constexpr const char* DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK =
        "DKTypeIntegerPlayerDataShotSuccessStreak";
    static constexpr const char* DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM =
        "DKTypeIntegerPlayerDataShotSuccessNum";
    // The type word is followed by "Multi" in this group of goal flags, which sets them apart from
    // the single Bool keys below.
    static constexpr const char* DATAKEY_BOOL_MULTI_PLAYERDATA_GOAL_SHOT_SUCCESS_STREAK =
        "DKTypeBoolMultiPlayerDataGoalShotSuccessStreak";
    static constexpr const char* DATAKEY_BOOL_MULTI_PLAYERDATA_GOAL_SHOT_SUCCESS_NUM =
        "DKTypeBoolMultiPlayerDataGoalShotSuccessNum";
    static constexpr const char* DATAKEY_BOOL_MULTI_PLAYERDATA_GOAL_PLAY_NUM =
        "DKTypeBoolMultiPlayerDataGoalPlayNum";
    // These three names repeat the goal flags above with "Update" at the end, so keys must be
    // compared whole: a prefix match would take one for the other.
    static constexpr const char* DATAKEY_BOOL_MULTI_PLAYERDATA_GOAL_SHOT_SUCCESS_STREAK_UPDATE =
        "DKTypeBoolMultiPlayerDataGoalShotSuccessStreakUpdate";
    static constexpr const char* DATAKEY_BOOL_MULTI_PLAYERDATA_GOAL_SHOT_SUCCESS_NUM_UPDATE =
        "DKTypeBoolMultiPlayerDataGoalShotSuccessNumUpdate";
    static constexpr const char* DATAKEY_BOOL_MULTI_PLAYERDATA_GOAL_PLAY_NUM_UPDATE =
        "DKTypeBoolMultiPlayerDataGoalPlayNumUpdate";
    // The constant says MULTI but the stored name has no "Multi". The string is what counts for
    // existing saves, so it must not be brought into line.
    static constexpr const char* DATAKEY_BOOL_MULTI_PLAYERDATA_GOAL_MEDAL = "DKTypeBoolPlayerDataGoalMedal";
    static constexpr const char* DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK =
        "DKTypeIntegerBridgeShotSuccessStreak";
    // Has neither "PlayerData" nor "Bridge" in its name, so code that sorts keys by those words
    // would miss it.
    static constexpr const char* DATAKEY_BOOL_EYECATCH_SUCCESS_NUM = "DKTypeBoolEyecatchSuccessNum";
    static constexpr const char* DATAKEY_BOOL_BRIDGE_GOAL_SUCCESS = "DKTypeBoolBridgeGoalSuccess";
    static constexpr const char* DATAKEY_INT_BRIDGE_GOAL_PAGE = "DKTypeIntegerBridgeGoalPage";
    static constexpr const char* DATAKEY_INT_BRIDGE_GOAL_MEDAL_MESSAGE =
        "DKTypeIntegerBridgeGoalMedalMessage";
    // Here the stored name puts the words in the other order, "OpenDifficulty"; the same goes for
    // the next key. Searching for the constant's wording will not find the string.
    static constexpr const char* DATAKEY_INT_DIFFICULTY_OPEN = "DKTypeIntegerOpenDifficulty";
    static constexpr const char* DATAKEY_INT_DIFFICULTY_SELECT = "DKTypeIntegerSelectDifficulty";
};

}  // namespace data
