// Tags of the goal scene's creators and actors.
#pragma once

namespace data {

// Numbers by which the goal scene asks its creators for actors and finds them again as children.
// They are grouped by kind: creators from 700, buttons from 710, labels and managers from 720,
// handlers from 740, the star effect at 750. Tags served by the same creator must differ, because
// createActor switches on them.
struct GoalTag {
    // Shared by the goal creator and the handler creator; neither is looked up by tag.
    static constexpr int GOAL_CLASS_CREATOR = 700;
    static constexpr int GOAL_CLASS_CREATOR_BUTTON = 701;
    static constexpr int GOAL_CLASS_CREATOR_UI = 702;
    static constexpr int GOAL_CLASS_BUTTON_CLOSE = 710;
    static constexpr int GOAL_CLASS_BUTTON_PAGE_NEXT = 711;
    static constexpr int GOAL_CLASS_BUTTON_PAGE_PREV = 712;
    static constexpr int GOAL_CLASS_LABEL_PAGE = 720;
    static constexpr int GOAL_CLASS_LABEL_CONDITION = 721;
    static constexpr int GOAL_CLASS_LABEL_CONDITION_CLEAR = 722;
    static constexpr int GOAL_CLASS_MANAGER_CONDITION = 723;
    static constexpr int GOAL_CLASS_MANAGER_CONDITION_CLEAR = 724;
    static constexpr int GOAL_CLASS_FACTORY_CONDITION = 725;
    static constexpr int GOAL_CLASS_ADDDATA_CONDITION = 726;
    // Goes to the creator only; the finished labels carry their medal index as tag.
    static constexpr int GOAL_CLASS_LABEL_MEDAL = 727;
    static constexpr int GOAL_CLASS_MESSAGE_MEDAL = 728;
    static constexpr int GOAL_CLASS_EFFECT_MEDAL = 729;
    static constexpr int GOAL_CLASS_MANAGER_MEDAL = 730;
    static constexpr int GOAL_CLASS_HANDLER_CHANGE_FINISH = 740;
    static constexpr int GOAL_CLASS_HANDLER_CLEAR_LABEL_ACTION = 741;
    static constexpr int GOAL_CLASS_HANDLER_MEDAL_ACTION = 742;
    static constexpr int GOAL_CLASS_EFFECT_MEDAL_STAR = 750;
};

}  // namespace data
