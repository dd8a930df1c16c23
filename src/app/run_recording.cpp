/*
 * Ties the recording of a run to the game's flow: making the game scene begins it, and a hook at
 * frame end finishes or drops it by the flow state found there.
 */
#include "app/run_recording.h"

#include "data/data_key.h"
#include "data/state.h"
#include "engine/director.h"
#include "engine/random.h"
#include "engine/run_record.h"
#include "engine/settings_store.h"
#include "game/game_scene.h"
#include "scene/game_state.h"

namespace app::record {

namespace {

using data::State;

void onFrameEnd() {
    engine::RunRecorder& recorder = engine::RunRecorder::instance();
    if (!recorder.isRecording()) return;
    const int state = lib::SingletonGameState::getInstance()->state();
    if (state == State::FLOW_GAME_RESULT) {
        // The count the counter stored at the miss; read past the recorder, which would note it as read.
        std::string text;
        engine::SettingsStore::getInstance()->getStoredText(
            data::DataKey::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK, text);
        recorder.finish(engine::settingsTextToInteger(text));
    } else if (state < State::FLOW_GAME_CREATE_CLASS || state > State::FLOW_GAME_EYECATCH_NUM) {
        // Outside the game's block of states with no result, as when the player goes from pause to
        // the title, the run has no count to keep.
        recorder.abandon();
    }
}

}  // namespace

engine::RefPtr<engine::Scene> makeGameScene() {
    std::vector<std::pair<std::string, std::string>> values;
    engine::SettingsStore::getInstance()->copyValues(values);
    // Random state and stored values are taken before the scene is created, so whatever building
    // it draws or writes comes after this snapshot.
    engine::RunRecorder::instance().begin(kRulesVersion, engine::random::saveState(), std::move(values));
    return game::GameScene::createScene();
}

void install() {
    engine::Director::getInstance()->setFrameEndHook(&onFrameEnd);
}

}  // namespace app::record
