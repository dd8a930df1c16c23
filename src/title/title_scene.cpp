/*
 * Builds the title screen: background and music, the best streak as a number, a notice about a
 * reached goal, and four buttons. The scene sets up its flow states in init, then asks two
 * creators for its actors by tag, and each creator turns a tag into a concrete actor. The buttons
 * put their effect in executeContent, which changes scene, calls native code or flips the stored
 * sound setting. The actors share no pointers to one another; the goal button and the goal notice
 * meet only through a stored flag, which one clears and the other polls.
 */
#include "title/title_scene.h"

#include "commongame/common_game_batch_node.h"
#include "commongame/common_game_creator.h"
#include "data/data_key.h"
#include "engine/action.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "native/native_code_launcher.h"
#include "scene/game_state.h"
#include "sound/sound.h"
#include "text/text_sprite.h"
#include "widget/action_presets.h"

namespace title {

using data::State;
using data::TitleTag;

namespace {

// From the best's right end to 4 short of where the BEST caption on back_title ends: six digits fit at full
// size, longer bests are drawn smaller in the same place.
constexpr float kBestRoom = 209.0f;

}  // namespace

// The list is built on the first call and lives until the program exits, so callers may keep the
// returned reference.
const std::vector<std::string>& TitleScene::bootImages() {
    static const std::vector<std::string> images = {"back_title.jpg",
                                                    "button_title_start.png",
                                                    "button_title_goal.png",
                                                    "button_title_sound_on.png",
                                                    "button_title_sound_off.png",
                                                    "button_korvell.png",
                                                    "number_result_score.png",
                                                    "number_game_score.png",
                                                    "number_result_time.png",
                                                    "number_game_time.png"};
    return images;
}

engine::RefPtr<engine::Scene> TitleScene::createScene() {
    // This local reference keeps the new layer alive until the base call below has returned the
    // scene.
    engine::RefPtr<TitleScene> layer = engine::createWithInit<TitleScene>();
    return BaseScene::createScene(layer.get());
}

bool TitleScene::init() {
    BaseScene::init();
    sendTracking("TitleScene");
    addInitPrepareState(State::FLOW_TITLE_CREATE_CLASS);
    addInitLoadState(State::FLOW_TITLE_LOAD);
    // The buttons and the goal notice name this same state as the one that enables them, so
    // replacing it here means replacing it in their init methods too.
    addInitFinishState(State::FLOW_TITLE_START);
    return true;
}

void TitleScene::createContents() {
    // A background that can't be loaded is skipped, and the music below starts all the same.
    if (engine::RefPtr<engine::Sprite> back = engine::Sprite::create("back_title.jpg")) {
        back->setPosition(getDisplayWidth() * 0.5f, getDisplayHeight() * 0.5f);
        addChild(back.get());
    }
    lib::Sound::playBGM(data::SoundData::BGM_GAME, true);
    lib::Sound::setBGMVolume(0.7f);
}

void TitleScene::createClasses() {
    createTitleClasses();
    createButtonClasses();
    createAdvertiseClasse();
}

// An actor needs two entries: a request here and a branch for its tag in
// TitleCreator::createActor. With only the request, the creator returns null.
void TitleScene::createTitleClasses() {
    TitleCreator* creator = addCreatorTo<TitleCreator>(this);
    requestActor(this, creator, TitleTag::TITLE_CLASS_TEXT_HIGH_SCORE, State::VIEW_MOST_BACK);
    requestActor(this, creator, TitleTag::TITLE_CLASS_LABEL_GOAL, State::VIEW_BACK);
}

void TitleScene::createButtonClasses() {
    TitleButtonCreator* creator = addCreatorTo<TitleButtonCreator>(this);
    // These tags must match the cases in TitleButtonCreator::createActor.
    for (int tag : {TitleTag::TITLE_CLASS_BUTTON_START, TitleTag::TITLE_CLASS_BUTTON_SOUND,
                    TitleTag::TITLE_CLASS_BUTTON_GOAL, TitleTag::TITLE_CLASS_BUTTON_KORVELL})
        requestActor(this, creator, tag, State::VIEW_MOST_BACK);
}

void TitleScene::createAdvertiseClasse() {
    addCreatorTo<commongame::CommonGameCreator>(this);  // the title asks it for nothing
}

// --- buttons ----------------------------------------------------------------------------------------

bool TitleStartButton::init() {
    if (!TrembleButton::init()) return false;
    // The three picture buttons share the centre x and differ only in their offset from the
    // middle: 120, 300 and 460. On a display 1000 high their y values are 380, 200 and 40.
    initOneImageButton(TitleTag::TITLE_CLASS_BUTTON_START, "button_title_start.png",
                       {getDisplayWidth() * 0.5f, getDisplayHeight() * 0.5f - 120.0f},
                       {State::FLOW_TITLE_START});
    return true;
}

void TitleStartButton::executeContent() {
    lib::Sound::playSound(data::SoundData::SOUND_BUTTON_START);
    getChangeScene()->changeScene(data::ChangeSceneData::SCENE_KIND_GAME, 0.5f);
}

bool TitleGoalButton::init() {
    if (!TrembleButton::init()) return false;
    initOneImageButton(TitleTag::TITLE_CLASS_BUTTON_GOAL, "button_title_goal.png",
                       {getDisplayWidth() * 0.5f, getDisplayHeight() * 0.5f - 300.0f},
                       {State::FLOW_TITLE_START});
    return true;
}

void TitleGoalButton::executeContent() {
    lib::Sound::playSound(data::SoundData::SOUND_BUTTON_START);
    // Clears the flag that TitleGoalLabel::updateGame polls, so opening the goal scene also
    // dismisses the notice. Without this it would show again at the label's next enabled update.
    writeBoolData(data::DataKey::DATAKEY_BOOL_BRIDGE_GOAL_SUCCESS, false);
    getChangeScene()->pushScene(data::ChangeSceneData::SCENE_KIND_GOAL, 0.5f, getState()->state());
}

bool KorvellButton::init() {
    if (!TrembleButton::init()) return false;
    initOneImageButton(TitleTag::TITLE_CLASS_BUTTON_KORVELL, "button_korvell.png",
                       {getDisplayWidth() * 0.5f, getDisplayHeight() * 0.5f - 460.0f},
                       {State::FLOW_TITLE_START});
    return true;
}

void KorvellButton::executeContent() {
    PelsarExt::NativeCodeLauncher::returnKorvell();
}

bool TitleSoundButton::init() {
    if (!ToggleButton::init()) return false;
    initTag(TitleTag::TITLE_CLASS_BUTTON_SOUND);
    setButtonPosition({getDisplayEndWidth() - 80.0f, getDisplayEndHeight() - 80.0f});
    createButton("button_title_sound_off.png", "button_title_sound_on.png", "button_title_sound_off.png");
    addEnableState(State::FLOW_TITLE_START);
    // The starting position comes from the stored setting, so the button agrees with what
    // executeContent will later invert.
    setInitButton(getRead()->readBoolData(data::CommonDataKey::DATAKEY_BOOL_SOUND));
    return true;
}

void TitleSoundButton::executeContent() {
    // Read before the write, because the branch below needs the old value: a stored true becomes
    // false and stops the music, a stored false becomes true and starts it again.
    const bool was = getRead()->readBoolData(data::CommonDataKey::DATAKEY_BOOL_SOUND);
    writeBoolData(data::CommonDataKey::DATAKEY_BOOL_SOUND, !was);
    if (!was)
        lib::Sound::playBGM(data::SoundData::BGM_GAME, true);
    else
        lib::Sound::stopBGM();
}

// --- high score -------------------------------------------------------------------------------------

bool TitleHighScoreText::init() {
    if (!BaseTextSprite::init()) return false;
    initTag(TitleTag::TITLE_CLASS_TEXT_HIGH_SCORE);
    engine::RefPtr<commongame::CommonGameBatchNode> digits = commongame::CommonGameBatchNode::create();
    setBatchNode(digits.get(), 3);
    // The dot at index 10 puts plus at 11 and minus at 12, while CHAR_HALF_STRING2 has them at 10
    // and 11, so the two strings are not interchangeable.
    addCmpString("0123456789.+-");
    // Right alignment keeps the last digit in place while longer numbers grow to the left;
    // kBestRoom is measured from that end.
    if (auto* text = getTextSprite()) text->setTextAlign(lib::tool::TextSprite::TEXT_ALIGN_RIGHT);
    setFitWidth(kBestRoom);
    playInitUpdate(DATA_KIND_NUM);
    // With a display 640 wide the right end is at x = 500, and the fit width of 209 lets the
    // digits reach back to 291.
    setPosition(getDisplayWidth() * 0.5f + 180.0f, getDisplayHeight() * 0.5f + 54.0f);
    return true;
}

// Ignores its argument and reads the stored streak afresh on each call, so the number follows the
// store and not the caller.
void TitleHighScoreText::updateInfo(int) {
    int best = getRead()->readIntegerData(data::DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK);
    if (best < 0) {
        // Only a damaged store holds this; a streak is never below nothing. The stored value is left alone.
        engine::log("title: best streak %d is not a count; 0 is shown", best);
        best = 0;
    }
    // The value must be set before updateTextInfo, which is told only the kind of data to show.
    setNumData(best);
    updateTextInfo(DATA_KIND_NUM);
}

void TitleHighScoreText::updateInfo(const std::string& value) {
    setStringData(value);
    updateTextInfo(DATA_KIND_STRING);
}

// --- goal notice ------------------------------------------------------------------------------------

bool TitleGoalLabel::init() {
    if (!Actor::init()) return false;
    initTag(TitleTag::TITLE_CLASS_LABEL_GOAL);
    setPosition(getDisplayWidth() * 0.5f + 120.0f, getDisplayHeight() * 0.5f - 260.0f);
    addEnableState(State::FLOW_TITLE_START);
    if (engine::RefPtr<engine::Sprite> s = engine::Sprite::create("label_title_goal.png")) {
        // A plain pointer; the child link made on the next line is what keeps the sprite alive. It
        // keeps its earlier value when the image can't be loaded.
        sprite_ = s.get();
        addChild(s.get());
    }
    schedule(&TitleGoalLabel::updateGame);
    // Must follow the sprite's creation: without a sprite the method returns at once, and nothing
    // else would start the bounce.
    createBoundAction();
    return true;
}

void TitleGoalLabel::createBoundAction() {
    if (!sprite_) return;
    // Each round starts from full size, so a scale left over from the last one can't build up.
    sprite_->setScale(1.0f);
    bounce_.run(sprite_, this, &TitleGoalLabel::endBoundAction);
}

// Starting the next round from the end callback makes the bounce repeat without a limit; hiding
// the label does not break this chain.
void TitleGoalLabel::endBoundAction() {
    createBoundAction();
}

void TitleGoalLabel::updateGame(float) {
    // Outside its enabled state the label keeps the visibility it last had, since the flag is not
    // read.
    if (!isStateRegister()) return;
    setVisible(getRead()->readBoolData(data::DataKey::DATAKEY_BOOL_BRIDGE_GOAL_SUCCESS));
}

// --- creators ---------------------------------------------------------------------------------------

bool TitleCreator::init() {
    if (!BaseCreator::init()) return false;
    initTag(TitleTag::TITLE_CLASS_CREATOR);
    return true;
}

// A tag without a branch leaves the pointer null; that null still goes through initActor and is
// returned to the caller.
engine::RefPtr<Actor> TitleCreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    if (tag == TitleTag::TITLE_CLASS_TEXT_HIGH_SCORE)
        a = TitleHighScoreText::create();
    else if (tag == TitleTag::TITLE_CLASS_LABEL_GOAL)
        a = TitleGoalLabel::create();
    initActor(a.get());
    return a;
}

bool TitleButtonCreator::init() {
    if (!BaseCreator::init()) return false;
    initTag(TitleTag::TITLE_CLASS_CREATOR_BUTTON);
    return true;
}

engine::RefPtr<Actor> TitleButtonCreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    switch (tag) {
        case TitleTag::TITLE_CLASS_BUTTON_START:
            a = TitleStartButton::create();
            break;
        case TitleTag::TITLE_CLASS_BUTTON_SOUND:
            a = TitleSoundButton::create();
            break;
        case TitleTag::TITLE_CLASS_BUTTON_GOAL:
            a = TitleGoalButton::create();
            break;
        case TitleTag::TITLE_CLASS_BUTTON_KORVELL:
            a = KorvellButton::create();
            break;
        default:
            break;
    }
    initActor(a.get());
    return a;
}

}  // namespace title
