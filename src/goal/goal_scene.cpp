/*
 * Builds the goal screen's actor tree. createClasses installs one creator for each group of actors
 * and asks requestActor for tags; the creator's createActor turns a tag into a new object and
 * passes it through initActor. The medal manager has to be on the scene before the medal labels,
 * because they are added beneath it. Rows and stamps are not requested here: GoalUICreator can
 * make them, but they are asked for later, while the scene loads.
 */
#include "goal/goal_scene.h"

#include "engine/log.h"
#include "engine/sprite.h"
#include "gamedata/goal_keeper.h"
#include "goal/goal_conditions.h"
#include "goal/goal_medals.h"
#include "goal/goal_pages.h"

namespace goal {

using data::GoalTag;
using data::State;

// The local reference to the layer ends with this function, so the scene that
// BaseScene::createScene returns is what has to keep the layer alive.
engine::RefPtr<engine::Scene> GoalScene::createScene() {
    engine::RefPtr<GoalScene> layer = engine::createWithInit<GoalScene>();
    return BaseScene::createScene(layer.get());
}

bool GoalScene::init() {
    BaseScene::init();
    sendTracking("GoalScene");
    addInitPrepareState(State::FLOW_GOAL_CREATE_CLASS);
    addInitLoadState(State::FLOW_GOAL_LOAD);
    addInitFinishState(State::FLOW_GOAL_START);
    return true;
}

// The picture is optional: when it cannot be created the block is skipped and the scene runs on
// without a backdrop.
void GoalScene::createContents() {
    // No music of its own: whatever played below goes on.
    if (engine::RefPtr<engine::Sprite> back = engine::Sprite::create("back_goal.jpg")) {
        back->setPosition(getDisplayWidth() * 0.5f, getDisplayHeight() * 0.5f);
        addChild(back.get());
    }
}

// The order decides what already exists when an actor is made. This scene's goal keeper comes
// last, so the init() of a button, label, manager or handler cannot find it yet; such lookups
// belong in later steps.
void GoalScene::createClasses() {
    requestActor(this, addCreatorTo<GoalCreator>(this), GoalTag::GOAL_CLASS_EFFECT_MEDAL_STAR,
                 State::VIEW_CENTER);
    createButtonClasses();
    createUIClasses();
    createHandlerClasses();
    createGameDataClasses();
}

// One creator serves all three buttons, and its pointer is reused instead of being looked up by
// tag. A new button needs a tag in this list and a case in GoalButtonCreator::createActor.
void GoalScene::createButtonClasses() {
    GoalButtonCreator* creator = addCreatorTo<GoalButtonCreator>(this);
    for (int tag : {GoalTag::GOAL_CLASS_BUTTON_CLOSE, GoalTag::GOAL_CLASS_BUTTON_PAGE_NEXT,
                    GoalTag::GOAL_CLASS_BUTTON_PAGE_PREV})
        requestActor(this, creator, tag, State::VIEW_MOST_BACK);
}

void GoalScene::createUIClasses() {
    GoalUICreator* ui = addCreatorTo<GoalUICreator>(this);
    for (int tag : {GoalTag::GOAL_CLASS_LABEL_PAGE, GoalTag::GOAL_CLASS_MANAGER_CONDITION,
                    GoalTag::GOAL_CLASS_MANAGER_CONDITION_CLEAR, GoalTag::GOAL_CLASS_FACTORY_CONDITION,
                    GoalTag::GOAL_CLASS_ADDDATA_CONDITION, GoalTag::GOAL_CLASS_MANAGER_MEDAL})
        requestActor(this, ui, tag, State::VIEW_MOST_BACK);

    // Finds the manager that the loop above has just added. Without it the medal labels have no
    // parent, so the medal part is left out, while createClasses still goes on to the handlers and
    // the keeper.
    engine::Node* medals = getChildByTag(GoalTag::GOAL_CLASS_MANAGER_MEDAL);
    if (!medals) return;
    // Indexed by medal, in the same order as ARRAY_GOAL_MEDAL_PER. A larger NUM_GOAL_MEDAL needs
    // more names here, since missing entries would be null pointers and setColorName takes a
    // std::string.
    static constexpr const char* kColours[data::GameConstData::NUM_GOAL_MEDAL] = {"bronze", "silver", "gold"};
    // Each pass makes one record and up to three actors that share it. For i = 1 the record holds
    // index 1, "silver" and the second percentage, and the label goes under the manager with tag
    // 1.
    for (int i = 0; i < data::GameConstData::NUM_GOAL_MEDAL; ++i) {
        engine::RefPtr<GoalMedalBridgeData> record = GoalMedalBridgeData::create();
        record->setIndex(i);
        record->setColorName(kColours[i]);
        record->setViewLimit(static_cast<float>(data::GameConstData::ARRAY_GOAL_MEDAL_PER[i]));
        // The handler reads the medal index from the label's tag.
        Actor* label = requestActor(this, ui, GoalTag::GOAL_CLASS_LABEL_MEDAL, State::VIEW_BACK, medals, i);
        // The glow is a child of its label, so without a label there is no glow to make.
        Actor* effect =
            label ? requestActor(this, ui, GoalTag::GOAL_CLASS_EFFECT_MEDAL, State::VIEW_MOST_BACK, label)
                  : nullptr;
        // The messages go straight onto the scene and share one tag, so the index in the record,
        // not the tag, tells them apart.
        Actor* message = requestActor(this, ui, GoalTag::GOAL_CLASS_MESSAGE_MEDAL, State::VIEW_MOST_BACK);
        // The record arrives after the actors were created and added, so their init() cannot use
        // it.
        for (Actor* a : {label, effect, message})
            if (a) a->setInitData(record.get());
    }
}

void GoalScene::createHandlerClasses() {
    GoalHandlerCreator* creator = addCreatorTo<GoalHandlerCreator>(this);
    for (int tag : {GoalTag::GOAL_CLASS_HANDLER_CHANGE_FINISH, GoalTag::GOAL_CLASS_HANDLER_CLEAR_LABEL_ACTION,
                    GoalTag::GOAL_CLASS_HANDLER_MEDAL_ACTION})
        requestActor(this, creator, tag, State::VIEW_MOST_BACK);
}

void GoalScene::createGameDataClasses() {
    requestActor(this, addCreatorTo<gamedata::GameDataCreator>(this),
                 data::GameDataTag::GAMEDATA_CLASS_KEEPER_GOAL, State::VIEW_MOST_BACK);
}

// --- creators ---------------------------------------------------------------------------------------

bool GoalCreator::init() {
    if (!BaseCreator::init()) return false;
    initTag(GoalTag::GOAL_CLASS_CREATOR);
    return true;
}

// An unknown tag leaves the reference null; initActor is called in either case and null is
// returned, which is why callers test the result.
engine::RefPtr<Actor> GoalCreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    if (tag == GoalTag::GOAL_CLASS_EFFECT_MEDAL_STAR) a = GoalMedalStarEffect::create();
    initActor(a.get());
    return a;
}

bool GoalButtonCreator::init() {
    if (!BaseCreator::init()) return false;
    initTag(GoalTag::GOAL_CLASS_CREATOR_BUTTON);
    return true;
}

engine::RefPtr<Actor> GoalButtonCreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    switch (tag) {
        case GoalTag::GOAL_CLASS_BUTTON_CLOSE:
            a = GoalCloseButton::create();
            break;
        case GoalTag::GOAL_CLASS_BUTTON_PAGE_NEXT:
            a = GoalNextPageButton::create();
            break;
        case GoalTag::GOAL_CLASS_BUTTON_PAGE_PREV:
            a = GoalPrevPageButton::create();
            break;
        default:
            break;
    }
    initActor(a.get());
    return a;
}

bool GoalUICreator::init() {
    if (!BaseCreator::init()) return false;
    initTag(GoalTag::GOAL_CLASS_CREATOR_UI);
    return true;
}

engine::RefPtr<Actor> GoalUICreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    switch (tag) {
        case GoalTag::GOAL_CLASS_LABEL_PAGE:
            a = GoalPageLabel::create();
            break;
        // createUIClasses does not request this tag or the next one; both are served during
        // loading.
        case GoalTag::GOAL_CLASS_LABEL_CONDITION:
            a = GoalConditionLabel::create();
            break;
        case GoalTag::GOAL_CLASS_LABEL_CONDITION_CLEAR:
            a = GoalConditionClearLabel::create();
            break;
        case GoalTag::GOAL_CLASS_MANAGER_CONDITION:
            a = GoalConditionManager::create();
            break;
        case GoalTag::GOAL_CLASS_MANAGER_CONDITION_CLEAR:
            a = GoalConditionClearLabelManager::create();
            break;
        case GoalTag::GOAL_CLASS_FACTORY_CONDITION:
            a = GoalConditionFactory::create();
            break;
        case GoalTag::GOAL_CLASS_ADDDATA_CONDITION:
            a = GoalConditionAddBridgeData::create();
            break;
        case GoalTag::GOAL_CLASS_LABEL_MEDAL:
            a = GoalMedalLabel::create();
            break;
        case GoalTag::GOAL_CLASS_MESSAGE_MEDAL:
            a = GoalMedalMessage::create();
            break;
        case GoalTag::GOAL_CLASS_EFFECT_MEDAL:
            a = GoalMedalEffect::create();
            break;
        case GoalTag::GOAL_CLASS_MANAGER_MEDAL:
            a = GoalMedalManager::create();
            break;
        default:
            break;
    }
    initActor(a.get());
    return a;
}

bool GoalHandlerCreator::init() {
    if (!BaseCreator::init()) return false;
    // A lookup by this tag could not tell this creator from GoalCreator, so createHandlerClasses
    // works from the pointer addCreatorTo gave it.
    initTag(GoalTag::GOAL_CLASS_CREATOR);
    return true;
}

engine::RefPtr<Actor> GoalHandlerCreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    switch (tag) {
        case GoalTag::GOAL_CLASS_HANDLER_CHANGE_FINISH:
            a = GoalChangeFinishHandler::create();
            break;
        case GoalTag::GOAL_CLASS_HANDLER_CLEAR_LABEL_ACTION:
            a = GoalClearLabelActionHandler::create();
            break;
        case GoalTag::GOAL_CLASS_HANDLER_MEDAL_ACTION:
            a = GoalMedalActionHandler::create();
            break;
        default:
            break;
    }
    initActor(a.get());
    return a;
}

}  // namespace goal
