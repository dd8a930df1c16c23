/*
 * Runs the review overlay and the share buttons, and picks up the runs-played count after a run.
 * The overlay and its two buttons belong to FLOW_GAME_REVIEW; either button puts the flow back to
 * FLOW_GAME_RESULT, and the overlay hides itself on its next update. The handler works apart from
 * them, in the result state, and only keeps the count for isReviewTiming to compare.
 */
#include "result/result_review.h"

#include "data/build_config.h"
#include "engine/sprite.h"
#include "game/game_tags.h"
#include "gamedata/goal_keeper.h"
#include "native/native_code_launcher.h"
#include "result/result_tags.h"
#include "scene/game_state.h"
#include "sound/sound.h"
#include "text/text_actor.h"

namespace result {

using data::ResultTag;
using data::State;

// --- review handler ---------------------------------------------------------------------------------

bool ResultReviewHandler::init() {
    if (!Actor::init()) return false;
    initTag(ResultTag::RESULT_CLASS_HANDLER_REVIEW);
    addEnableState(State::FLOW_GAME_RESULT);
    schedule(&ResultReviewHandler::updateGame);
    return true;
}

void ResultReviewHandler::updateGame(float) {
    if (!isStateRegister()) return;
    engine::Node* scene = getScene();
    engine::Node* panel = scene ? scene->getChildByTag(data::GameTag::GAME_CLASS_SCENE_RESULT) : nullptr;
    auto* plays = lib::findChildByTag<BaseTextInfo>(panel, ResultTag::RESULT_CLASS_TEXT_PLAY_NUM);
    // Before the confirm ends, the text does not yet hold the new count. A missing panel or text
    // just means another try on the next update.
    if (!plays || !plays->isConfirmEnd(data::GameConstData::CONFIRM_RESULT)) return;
    // Read once and kept: a count of 5 makes isReviewTiming true, while 4 or 6 does not.
    playNum_ = plays->getNumData();
    unschedule(&ResultReviewHandler::updateGame);
}

// --- overlay ----------------------------------------------------------------------------------------

bool ResultReviewManager::init() {
    if (!BaseManager::init()) return false;
    initTag(ResultTag::RESULT_CLASS_MANAGER_REVIEW);
    const float w = getDisplayWidth(), h = getDisplayHeight();
    // The touch area is the whole display, but the touch methods are empty, so a touch on the
    // backdrop itself does nothing.
    setTouchPos(engine::Vec2(w * 0.5f, h * 0.5f));
    setTouchSize(engine::Size(w, h));
    addEnableState(State::FLOW_GAME_REVIEW);
    if (engine::RefPtr<engine::Sprite> back = engine::Sprite::create("back_result_review.png"))
        addChild(back.get());
    // Hidden from the start, so the overlay cannot show before the first updateGame ties it to the
    // state.
    setVisible(false);
    schedule(&ResultReviewManager::updateGame);
    return true;
}

void ResultReviewManager::updateGame(float) {
    setVisible(isStateRegister());
}

bool ResultReviewYesButton::init() {
    if (!TrembleButton::init()) return false;
    // The position uses no display sizes, unlike the buttons of the panel: createReviewClasses
    // passes the overlay along when it requests this button.
    initOneImageButton(ResultTag::RESULT_CLASS_BUTTON_REVIEW_YES, "button_result_review_yes.png",
                       {0.0f, -115.0f}, {State::FLOW_GAME_REVIEW});
    return true;
}

// The flow goes back to the result at once; nothing here waits for the page or checks that it
// opened.
void ResultReviewYesButton::executeContent() {
    PelsarExt::NativeCodeLauncher::viewWebpage(data::BuildConfig::STORE_PAGE_URL);
    getState()->changeState(State::FLOW_GAME_RESULT);
}

bool ResultReivewCloseButton::init() {
    if (!TrembleButton::init()) return false;
    initOneImageButton(ResultTag::RESULT_CLASS_BUTTON_REVIEW_CLOSE, "button_result_review_close.png",
                       {0.0f, -375.0f}, {State::FLOW_GAME_REVIEW});
    return true;
}

void ResultReivewCloseButton::executeContent() {
    lib::Sound::playSound(data::SoundData::SOUND_BUTTON_BACK);
    getState()->changeState(State::FLOW_GAME_RESULT);
}

// --- share ------------------------------------------------------------------------------------------

bool ResultTwitterButton::init() {
    if (!TrembleButton::init()) return false;
    initOneImageButton(ResultTag::RESULT_CLASS_BUTTON_TWITTER, "button_result_twitter.png",
                       {getDisplayEndWidth() - 120.0f, getDisplayHeight() * 0.5f + 115.0f},
                       {State::FLOW_GAME_RESULT});
    return true;
}

// Changes no flow state, unlike the two review buttons, so the result stays active.
void ResultTwitterButton::executeContent() {
    PelsarExt::NativeCodeLauncher::openTweetDialog(data::BuildConfig::SHARE_TEXT,
                                                   data::BuildConfig::SHARE_IMAGE);
}

bool ResultLineButton::init() {
    if (!TrembleButton::init()) return false;
    initOneImageButton(ResultTag::RESULT_CLASS_BUTTON_LINE, "button_result_line.png",
                       {getDisplayEndWidth() - 230.0f, getDisplayHeight() * 0.5f + 115.0f},
                       {State::FLOW_GAME_RESULT});
    return true;
}

}  // namespace result
