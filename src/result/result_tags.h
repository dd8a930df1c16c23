// Tags of the result panel's creators and actors.
#pragma once

namespace data {

// Gives the panel's creators and actors fixed integer tags, the kind of value createActor(int tag)
// receives in the result creators. The numbers run in blocks of ten by kind: creators from 600,
// buttons from 610, texts and labels from 620, then the star effect, the handlers and the review
// parts. No value repeats, and a new one has to stay distinct, or a tag could not tell two actors
// apart.
struct ResultTag {
    static constexpr int RESULT_CLASS_CREATOR = 600;
    static constexpr int RESULT_CLASS_CREATOR_BUTTON = 601;
    static constexpr int RESULT_CLASS_CREATOR_UI = 602;
    static constexpr int RESULT_CLASS_CREATOR_REVIEW = 603;
    static constexpr int RESULT_CLASS_BUTTON_RETRY = 610;
    static constexpr int RESULT_CLASS_BUTTON_TOTITLE = 611;
    static constexpr int RESULT_CLASS_BUTTON_TWITTER = 612;
    static constexpr int RESULT_CLASS_BUTTON_LINE = 613;
    static constexpr int RESULT_CLASS_BUTTON_GOAL = 614;
    static constexpr int RESULT_CLASS_TEXT_CLEAR_TIME = 620;
    static constexpr int RESULT_CLASS_TEXT_BEST_TIME = 621;
    static constexpr int RESULT_CLASS_TEXT_PLAY_NUM = 622;
    static constexpr int RESULT_CLASS_LABEL_BEST_TIME = 623;
    static constexpr int RESULT_CLASS_LABEL_GOAL = 624;
    static constexpr int RESULT_CLASS_EFFECT_STAR = 630;
    static constexpr int RESULT_CLASS_HANDLER_GOAL_UPDATE = 640;
    static constexpr int RESULT_CLASS_HANDLER_REVIEW = 641;
    static constexpr int RESULT_CLASS_MANAGER_REVIEW = 650;
    static constexpr int RESULT_CLASS_BUTTON_REVIEW_YES = 651;
    static constexpr int RESULT_CLASS_BUTTON_REVIEW_CLOSE = 652;
};

// The leaderboard the best run goes to.
struct ResultConstData {
    static constexpr const char* LEADERBOARD_ID = "cvaltrim_highscore";
};

}  // namespace data
