/*
 * Assembles the result panel and brings it on screen. The panel is built while the game loads and
 * waits one display height up; once FLOW_GAME_RESULT is active, it slides down a single time. Its
 * parts come through creators: a create method adds a creator to the panel and requests actors by
 * tag, and createActor of that creator turns the tag into an object. A new part therefore needs
 * both a case in a creator and a request on the panel.
 */
#include "result/result_scene.h"

#include "commongame/common_game_creator.h"
#include "engine/action.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "game/game_tags.h"
#include "result/result_goal.h"
#include "result/result_panel.h"
#include "result/result_review.h"
#include "sound/sound.h"

namespace result {

using data::ResultTag;
using data::State;

// --- the panel --------------------------------------------------------------------------------------

bool ResultActorScene::init() {
    if (!BaseActorScene::init()) return false;
    initTag(data::GameTag::GAME_CLASS_SCENE_RESULT);
    sendTracking("ResultActorScene");
    // Built while the game scene loads, so the game scene waits for it.
    addInitPrepareState(State::FLOW_GAME_LOAD);
    setPosition(0.0f, getDisplayHeight());  // just above the screen
    schedule(&ResultActorScene::updateGame);
    addEnableState(State::FLOW_GAME_RESULT);
    return true;
}

void ResultActorScene::createContents() {
    if (engine::RefPtr<engine::Sprite> back = engine::Sprite::create("back_result.png")) {
        back->setPosition(getDisplayWidth() * 0.5f, getDisplayHeight() * 0.5f);
        addChild(back.get());
    }
}

// The handlers are requested before the texts they watch. That works because they look the texts
// up by tag when they update, not in init.
void ResultActorScene::createClasses() {
    createResultClasses();
    createButtonClasses();
    createCommonGameAdClasses();
    createUIClasses();
    createReviewClasses();
}

// The star effect goes in at VIEW_CENTER, while the other actors requested for this panel use
// VIEW_MOST_BACK. The two handlers add no picture; they only watch the texts.
void ResultActorScene::createResultClasses() {
    ResultCreator* creator = addCreatorTo<ResultCreator>(this);
    requestActor(this, creator, ResultTag::RESULT_CLASS_EFFECT_STAR, State::VIEW_CENTER);
    requestActor(this, creator, ResultTag::RESULT_CLASS_HANDLER_GOAL_UPDATE, State::VIEW_MOST_BACK);
    requestActor(this, creator, ResultTag::RESULT_CLASS_HANDLER_REVIEW, State::VIEW_MOST_BACK);
}

void ResultActorScene::createButtonClasses() {
    // The share buttons are not placed on this panel.
    ResultButtonCreator* creator = addCreatorTo<ResultButtonCreator>(this);
    for (int tag : {ResultTag::RESULT_CLASS_BUTTON_RETRY, ResultTag::RESULT_CLASS_BUTTON_TOTITLE,
                    ResultTag::RESULT_CLASS_BUTTON_GOAL})
        requestActor(this, creator, tag, State::VIEW_MOST_BACK);
}

// Only the creator is added here; no actor is requested from it.
void ResultActorScene::createCommonGameAdClasses() {
    addCreatorTo<commongame::CommonGameCreator>(this);
}

void ResultActorScene::createUIClasses() {
    ResultUICreator* creator = addCreatorTo<ResultUICreator>(this);
    // The clear-count text is needed by the others. Without it, the best-run and runs-played texts
    // would each store only their own value, the all-time total would not be written, and the goal
    // handler would go on waiting for a confirm that never ends.
    for (int tag : {ResultTag::RESULT_CLASS_TEXT_CLEAR_TIME, ResultTag::RESULT_CLASS_TEXT_BEST_TIME,
                    ResultTag::RESULT_CLASS_TEXT_PLAY_NUM, ResultTag::RESULT_CLASS_LABEL_BEST_TIME,
                    ResultTag::RESULT_CLASS_LABEL_GOAL})
        requestActor(this, creator, tag, State::VIEW_MOST_BACK);
}

void ResultActorScene::createReviewClasses() {
    ResultReviewCreator* creator = addCreatorTo<ResultReviewCreator>(this);
    // The overlay has to come first, since it is passed on with the requests for its two buttons.
    // If it could not be made, the buttons are left out as well.
    Actor* overlay =
        requestActor(this, creator, ResultTag::RESULT_CLASS_MANAGER_REVIEW, State::VIEW_MOST_BACK);
    if (!overlay) return;
    requestActor(this, creator, ResultTag::RESULT_CLASS_BUTTON_REVIEW_YES, State::VIEW_MOST_BACK, overlay);
    requestActor(this, creator, ResultTag::RESULT_CLASS_BUTTON_REVIEW_CLOSE, State::VIEW_MOST_BACK, overlay);
}

// A method of its own so that the sequence in updateGame can call it at the moment the panel
// lands.
void ResultActorScene::soundShutter() {
    lib::Sound::playSound(data::SoundData::SOUND_SHUTTER);
}

void ResultActorScene::updateGame(float) {
    if (!isStateRegister()) return;
    using namespace engine;
    // The panel takes one second to come down from (0, display height) to (0, 0), speeding up on
    // the way. The shutter sounds on landing, and then one hop, 30 high and 0.3 seconds long, ends
    // where it began because its offset is zero.
    runAction(Sequence::create(EaseIn::create(MoveTo::create(1.0f, Vec2(0.0f, 0.0f)), 2.0f),
                               CallFunc::create(this, &ResultActorScene::soundShutter),
                               JumpBy::create(0.3f, Vec2(0.0f, 0.0f), 30.0f, 1)));
    // Without this, each further update would start another slide on top of the running one.
    unschedule(&ResultActorScene::updateGame);
}

// --- creators ---------------------------------------------------------------------------------------

bool ResultCreator::init() {
    if (!BaseCreator::init()) return false;
    initTag(ResultTag::RESULT_CLASS_CREATOR);
    return true;
}

// A tag without a case leaves the reference null; it still goes through initActor and is returned
// as null. The other creators below treat unknown tags the same way.
engine::RefPtr<Actor> ResultCreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    switch (tag) {
        case ResultTag::RESULT_CLASS_EFFECT_STAR:
            a = ResultStarEffect::create();
            break;
        case ResultTag::RESULT_CLASS_HANDLER_GOAL_UPDATE:
            a = ResultGoalUpdateHandler::create();
            break;
        case ResultTag::RESULT_CLASS_HANDLER_REVIEW:
            a = ResultReviewHandler::create();
            break;
        default:
            break;
    }
    initActor(a.get());
    return a;
}

bool ResultButtonCreator::init() {
    if (!BaseCreator::init()) return false;
    initTag(ResultTag::RESULT_CLASS_CREATOR_BUTTON);
    return true;
}

// Also knows the two share buttons, which createButtonClasses does not request.
engine::RefPtr<Actor> ResultButtonCreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    switch (tag) {
        case ResultTag::RESULT_CLASS_BUTTON_RETRY:
            a = ResultRetryButton::create();
            break;
        case ResultTag::RESULT_CLASS_BUTTON_TOTITLE:
            a = ResultToTitleButton::create();
            break;
        case ResultTag::RESULT_CLASS_BUTTON_TWITTER:
            a = ResultTwitterButton::create();
            break;
        case ResultTag::RESULT_CLASS_BUTTON_LINE:
            a = ResultLineButton::create();
            break;
        case ResultTag::RESULT_CLASS_BUTTON_GOAL:
            a = ResultGoalButton::create();
            break;
        default:
            break;
    }
    initActor(a.get());
    return a;
}

bool ResultUICreator::init() {
    if (!BaseCreator::init()) return false;
    initTag(ResultTag::RESULT_CLASS_CREATOR_UI);
    return true;
}

// These objects are made while the game loads, before the run is played, so their init must not
// read the run's count. The texts read it on their first update in FLOW_GAME_RESULT, and the goal
// label reads its flag there too.
engine::RefPtr<Actor> ResultUICreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    switch (tag) {
        case ResultTag::RESULT_CLASS_TEXT_CLEAR_TIME:
            a = ResultClearTimeText::create();
            break;
        case ResultTag::RESULT_CLASS_TEXT_BEST_TIME:
            a = ResultBestTimeText::create();
            break;
        case ResultTag::RESULT_CLASS_TEXT_PLAY_NUM:
            a = ResultPlayNumText::create();
            break;
        case ResultTag::RESULT_CLASS_LABEL_BEST_TIME:
            a = ResultBestTimeLabel::create();
            break;
        case ResultTag::RESULT_CLASS_LABEL_GOAL:
            a = ResultGoalLabel::create();
            break;
        default:
            break;
    }
    initActor(a.get());
    return a;
}

bool ResultReviewCreator::init() {
    if (!BaseCreator::init()) return false;
    initTag(ResultTag::RESULT_CLASS_CREATOR_REVIEW);
    return true;
}

// Makes the overlay and its buttons as separate actors; createReviewClasses, not this method,
// brings them together.
engine::RefPtr<Actor> ResultReviewCreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    switch (tag) {
        case ResultTag::RESULT_CLASS_MANAGER_REVIEW:
            a = ResultReviewManager::create();
            break;
        case ResultTag::RESULT_CLASS_BUTTON_REVIEW_YES:
            a = ResultReviewYesButton::create();
            break;
        case ResultTag::RESULT_CLASS_BUTTON_REVIEW_CLOSE:
            a = ResultReivewCloseButton::create();
            break;
        default:
            break;
    }
    initActor(a.get());
    return a;
}

}  // namespace result
