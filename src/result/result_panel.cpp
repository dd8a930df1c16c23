/*
 * Stores a finished run's records and shows them, with the buttons that lead on from the result.
 * Each of the three texts waits for the result state, fills itself once and unschedules. Whichever
 * comes first makes the run-count text read the old records, add the run and write them in one
 * batch; the others show from the same kept record, so their order does not matter. The best-run
 * text also picks the record celebration or the ordinary sounds and reports to the leaderboard.
 * The confirms of the run count and the runs played let the goal handler start.
 */
#include "result/result_panel.h"

#include <climits>
#include <cmath>

#include "commongame/common_game_batch_node.h"
#include "data/data_key.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "game/game_tags.h"
#include "gamedata/goal_keeper.h"
#include "native/native_code_launcher.h"
#include "result/result_tags.h"
#include "scene/game_state.h"
#include "sound/sound.h"
#include "text/text_sprite.h"
#include "widget/action_presets.h"

namespace result {

using data::DataKey;
using data::ResultTag;
using data::State;

namespace {

// From each count's right end to 4 short of where its caption on back_result ends (SHOTS, BEST, RUNS
// PLAYED): a longer count is drawn smaller in the same place.
constexpr float kRunRoom = 240.0f;    // three of the run's large digits at full size
// Ten digits is the most a non-negative int can have (2147483647), so the best count fits at full
// size.
constexpr float kBestRoom = 351.0f;   // ten digits
constexpr float kPlaysRoom = 204.0f;  // six digits

// Common set-up of the three counts. With right alignment, the position is the number's right end:
// longer counts grow leftwards, and the room is measured from that same point.
void makeText(BaseTextSprite* t, int tag, int digitKind, engine::Vec2 at, float room) {
    t->initTag(tag);
    engine::RefPtr<commongame::CommonGameBatchNode> digits = commongame::CommonGameBatchNode::create();
    t->setBatchNode(digits.get(), digitKind);
    t->addCmpString("0123456789.+-");
    if (auto* text = t->getTextSprite()) text->setTextAlign(lib::tool::TextSprite::TEXT_ALIGN_RIGHT);
    t->setFitWidth(room);
    t->setPosition(at);
    t->addEnableState(State::FLOW_GAME_RESULT);
}

// A stored total never wraps round into a negative one.
int addToCount(int count, int add, const char* key) {
    // Widened before adding, because int overflow is undefined. With 2147483640 stored and a run
    // of 10 the sum is 2147483650, and INT_MAX is returned. Callers pass no negative values, so
    // only the upper end is checked.
    const long long sum = static_cast<long long>(count) + add;
    if (sum > INT_MAX) {
        engine::log("result: %s would pass %d; kept at the largest count", key, INT_MAX);
        return INT_MAX;
    }
    return static_cast<int>(sum);
}

// A stored count below nothing (only a damaged store holds one) counts from nothing again.
int readCount(lib::SingletonReadSaveData* read, const char* key) {
    const int count = read->readIntegerData(key);
    if (count >= 0) return count;
    engine::log("result: %s %d is not a count; counted from 0", key, count);
    return 0;
}

// Works out the new records without writing them. It must run before the totals are stored, since
// a later call would count the same run again. With 40 shots, a best of 7 and 12 plays stored, a
// run of 9 gives total 49, previousBest 7 and plays 13.
RunRecord readRunRecord(lib::SingletonReadSaveData* read) {
    RunRecord r;
    r.run = read->readIntegerData(DataKey::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK);
    if (r.run < 0) {
        // Only a damaged store holds this; adding it would take shots off the saved total.
        engine::log("result: run count %d is not a count; 0 is added to the total", r.run);
        r.run = 0;
    }
    r.total = addToCount(readCount(read, DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM), r.run,
                         DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM);
    // Taken as stored, without readCount: a negative best lies below any run, so the next run
    // replaces it, even one of 0.
    r.previousBest = read->readIntegerData(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK);
    r.plays = addToCount(readCount(read, DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM), 1,
                         DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM);
    return r;
}

// The panel's clear-count text, which stores the run's records for all three texts.
ResultClearTimeText* clearText(Actor* text) {
    // The result may be null; both callers then read and store their own value.
    engine::Node* panel = text->findInScene<engine::Node>(data::GameTag::GAME_CLASS_SCENE_RESULT);
    return lib::findChildByTag<ResultClearTimeText>(panel, ResultTag::RESULT_CLASS_TEXT_CLEAR_TIME);
}

}  // namespace

// --- buttons ----------------------------------------------------------------------------------------

bool ResultRetryButton::init() {
    if (!TrembleButton::init()) return false;
    initOneImageButton(ResultTag::RESULT_CLASS_BUTTON_RETRY, "button_result_retry.png",
                       {getDisplayWidth() * 0.5f, getDisplayHeight() * 0.5f - 120.0f},
                       {State::FLOW_GAME_RESULT});
    return true;
}

void ResultRetryButton::executeContent() {
    lib::Sound::playSound(data::SoundData::SOUND_BUTTON_START);
    getChangeScene()->changeScene(data::ChangeSceneData::SCENE_KIND_GAME, 0.5f);
}

bool ResultToTitleButton::init() {
    if (!TrembleButton::init()) return false;
    initOneImageButton(ResultTag::RESULT_CLASS_BUTTON_TOTITLE, "button_result_totitle.png",
                       {getDisplayStartWidth() + 150.0f, getDisplayHeight() * 0.5f - 300.0f},
                       {State::FLOW_GAME_RESULT});
    return true;
}

void ResultToTitleButton::executeContent() {
    lib::Sound::playSound(data::SoundData::SOUND_BUTTON_BACK);
    getChangeScene()->changeScene(data::ChangeSceneData::SCENE_KIND_TITLE, 0.5f);
}

bool ResultGoalButton::init() {
    if (!TrembleButton::init()) return false;
    initOneImageButton(ResultTag::RESULT_CLASS_BUTTON_GOAL, "button_title_goal.png",
                       {getDisplayEndWidth() - 150.0f, getDisplayHeight() * 0.5f - 300.0f},
                       {State::FLOW_GAME_RESULT});
    return true;
}

void ResultGoalButton::executeContent() {
    lib::Sound::playSound(data::SoundData::SOUND_BUTTON_START);
    // Lowered before the goal scene is pushed. The result stays underneath, and its notice follows
    // this flag, so it is gone when the player comes back.
    writeBoolData(DataKey::DATAKEY_BOOL_BRIDGE_GOAL_SUCCESS, false);
    getChangeScene()->pushScene(data::ChangeSceneData::SCENE_KIND_GOAL, 0.5f, getState()->state());
}

// --- the run's count --------------------------------------------------------------------------------

bool ResultClearTimeText::init() {
    if (!BaseTextSprite::init()) return false;
    makeText(this, ResultTag::RESULT_CLASS_TEXT_CLEAR_TIME, 2,
             {getDisplayEndWidth() - 115.0f, getDisplayEndHeight() - 210.0f}, kRunRoom);
    addConfirm(data::GameConstData::CONFIRM_RESULT);
    schedule(&ResultClearTimeText::updateGame);
    return true;
}

const RunRecord& ResultClearTimeText::storeRun() {
    if (stored_) return record_;
    // Set before anything is read or written, so the run is added once however many texts ask.
    // Without it, three calls would take a total of 40 to 67 for a run of 9, not to 49.
    stored_ = true;
    RunRecord& r = record_;
    r = readRunRecord(getRead());
    // Has to stand ahead of the writes it groups; it lasts until the function returns. A write
    // moved above it would fall outside the common commit.
    lib::WriteSaveData::Batch batch;
    writeIntegerData(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM, r.total);
    // A run that only equals the best is no new best, and the stored value is left alone.
    if (r.newBest()) writeIntegerData(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK, r.run);
    writeIntegerData(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM, r.plays);
    return record_;
}

// The argument only selects this overload; the number comes from the record. The confirm is
// finished last, so whoever waits on it finds the totals already handed to the store.
void ResultClearTimeText::updateInfo(int) {
    setNumData(storeRun().run);
    updateTextInfo(DATA_KIND_NUM);
    finishConfirm(data::GameConstData::CONFIRM_RESULT);
}

// Shows a ready-made text and stores nothing, but still finishes the confirm.
void ResultClearTimeText::updateInfo(const std::string& value) {
    setStringData(value);
    updateTextInfo(DATA_KIND_STRING);
    finishConfirm(data::GameConstData::CONFIRM_RESULT);
}

void ResultClearTimeText::updateGame(float) {
    // Before the result state the schedule stays in place, and the next call tries again.
    if (!isStateRegister()) return;
    updateInfo(0);
    unschedule(&ResultClearTimeText::updateGame);
}

// --- the best run -----------------------------------------------------------------------------------

bool ResultBestTimeText::init() {
    if (!BaseTextSprite::init()) return false;
    makeText(this, ResultTag::RESULT_CLASS_TEXT_BEST_TIME, 3,
             {getDisplayEndWidth() - 125.0f, getDisplayEndHeight() - 305.0f}, kBestRoom);
    // No confirm is opened here: in the panel, the best is written in the same batch as the counts
    // the goal handler waits for.
    schedule(&ResultBestTimeText::updateGame);
    return true;
}

// Shows the higher of the old best and this run. With a best of 7, a run of 9 shows 9 with stars,
// label and record sound; a run of 5 shows 7 with the two ordinary sounds.
void ResultBestTimeText::updateInfo(int) {
    ResultClearTimeText* clear = clearText(this);
    // Without the panel (a text on its own) it stores its own value.
    const RunRecord record = clear ? clear->storeRun() : readRunRecord(getRead());
    // With a run-count text present, storeRun has already written the best.
    if (!clear && record.newBest())
        writeIntegerData(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK, record.run);
    // The old best must come from the record, not from the store: storeRun may have raised the
    // stored value by now, and a run of 9 compared with a stored 9 would no longer count as a
    // record.
    int shown = record.previousBest;
    if (record.newBest()) {
        engine::Node* scene = getScene();
        engine::Node* panel = scene ? scene->getChildByTag(data::GameTag::GAME_CLASS_SCENE_RESULT) : nullptr;
        if (auto* stars = lib::findChildByTag<ResultStarEffect>(panel, ResultTag::RESULT_CLASS_EFFECT_STAR))
            stars->startAction();
        lib::Sound::playSound(data::SoundData::SOUND_RESULT_NEWRECORD);
        if (engine::Node* label =
                panel ? panel->getChildByTag(ResultTag::RESULT_CLASS_LABEL_BEST_TIME) : nullptr)
            label->setVisible(true);
        shown = record.run;
    } else {
        lib::Sound::playSound(data::SoundData::SOUND_RESULT);
        lib::Sound::playSound(data::SoundData::SOUND_YEAH);
    }
    // Sent after each run, record or not. Since the host reports nothing back, a best that did not
    // arrive is sent again next time.
    PelsarExt::NativeCodeLauncher::submitCount(data::ResultConstData::LEADERBOARD_ID, shown);
    setNumData(shown);
    updateTextInfo(DATA_KIND_NUM);
}

// Shows the text alone; records, sounds and leaderboard are not touched.
void ResultBestTimeText::updateInfo(const std::string& value) {
    setStringData(value);
    updateTextInfo(DATA_KIND_STRING);
}

void ResultBestTimeText::updateGame(float) {
    if (!isStateRegister()) return;
    updateInfo(0);
    unschedule(&ResultBestTimeText::updateGame);
}

// --- the runs played --------------------------------------------------------------------------------

bool ResultPlayNumText::init() {
    if (!BaseTextSprite::init()) return false;
    makeText(this, ResultTag::RESULT_CLASS_TEXT_PLAY_NUM, 3,
             {getDisplayEndWidth() - 125.0f, getDisplayEndHeight() - 368.0f}, kPlaysRoom);
    addConfirm(data::GameConstData::CONFIRM_RESULT);
    schedule(&ResultPlayNumText::updateGame);
    return true;
}

void ResultPlayNumText::updateInfo(int) {
    ResultClearTimeText* clear = clearText(this);
    // Either way the count already includes this run: readRunRecord adds the 1 itself, so nothing
    // may be added here.
    const int plays = clear ? clear->storeRun().plays : readRunRecord(getRead()).plays;
    if (!clear) writeIntegerData(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM, plays);
    setNumData(plays);
    updateTextInfo(DATA_KIND_NUM);
    finishConfirm(data::GameConstData::CONFIRM_RESULT);
}

void ResultPlayNumText::updateInfo(const std::string& value) {
    setStringData(value);
    updateTextInfo(DATA_KIND_STRING);
}

void ResultPlayNumText::updateGame(float) {
    if (!isStateRegister()) return;
    updateInfo(0);
    unschedule(&ResultPlayNumText::updateGame);
}

// --- record label -----------------------------------------------------------------------------------

bool ResultBestTimeLabel::init() {
    if (!Actor::init()) return false;
    initTag(ResultTag::RESULT_CLASS_LABEL_BEST_TIME);
    setPosition(getDisplayEndWidth() - 100.0f, getDisplayEndHeight() - 100.0f);
    addEnableState(State::FLOW_GAME_RESULT);
    // ResultBestTimeText makes it visible, finding it by tag, when the run is a new best.
    setVisible(false);
    if (engine::RefPtr<engine::Sprite> s = engine::Sprite::create("label_result_best_time.png")) {
        sprite_ = s.get();
        addChild(s.get());
    }
    createBoundAction();
    return true;
}

void ResultBestTimeLabel::createBoundAction() {
    // Without its image the label stays an empty node and no bounce is started.
    if (!sprite_) return;
    sprite_->setScale(1.0f);
    bounce_.run(sprite_, this, &ResultBestTimeLabel::endBoundAction);
}

void ResultBestTimeLabel::endBoundAction() {
    createBoundAction();
}

// --- star shower ------------------------------------------------------------------------------------

bool ResultStarEffect::init() {
    if (!BaseActionFactory::init()) return false;
    initTag(ResultTag::RESULT_CLASS_EFFECT_STAR);
    addEnableState(State::FLOW_GAME_RESULT);
    // Only settings are made here; the shower begins when the best-run text calls startAction.
    setOnceCreateNum(2);
    setOnceSpaceTimer(0.3f);
    setCreateImageName("effect_result_star.png");
    return true;
}

void ResultStarEffect::createAction(engine::Sprite* sprite, engine::RefPtr<engine::CallFunc> endCallback) {
    using namespace engine;
    // One draw each for the frame, the horizontal place and the falling time. The frame choice
    // relies on draws below 1: 0.75 gives 3.75, cut to frame 3 at offset 165, while a full 1 would
    // point past the fifth frame.
    const double u1 = random::nextUnit();
    const double u2 = random::nextUnit();
    const double u3 = random::nextUnit();
    // One of the five 55-point frames side by side in the image.
    sprite->setTextureRect(Rect(static_cast<float>(std::trunc(u1 * 5.0)) * 55.0f, 0.0f, 55.0f, 55.0f));
    const float x = static_cast<float>(u2) * getDisplayWidth();
    sprite->setPosition(x, getDisplayEndHeight() + 100.0f);
    // Between 1 and 3 seconds. The whole turns, one second each, always outlast the fall, so no
    // star stops spinning on its way: a draw of 0.25 gives a fall of 1.5 seconds and 2 turns.
    const float fall = 1.0f + static_cast<float>(u3) * 2.0f;
    auto turns =
        Repeat::create(RotateBy::create(1.0f, 360.0f), static_cast<unsigned>(std::floor(fall + 1.0f)));
    // The star falls straight down, from 100 above the top edge to -100 at the same x. The
    // callback comes after both fall and turns have ended, so it never cuts a visible fall short.
    sprite->runAction(Sequence::create(
        Spawn::create(lib::tool::ActionFall::createRainAction(Vec2(x, -100.0f), fall), turns), endCallback));
}

}  // namespace result
