#include "app/flow_table.h"

#include <algorithm>

#include "app/run_recording.h"

#include "data/state.h"
#include "engine/asset_packages.h"
#include "game/game_scene.h"
#include "game/run_display.h"
#include "goal/goal_scene.h"
#include "scene/logo_scene.h"
#include "title/title_scene.h"

namespace app::flow {
namespace {

using S = data::State;
using K = data::ChangeSceneData;

// The screens' folders, one layer of the build (src/CMakeLists.txt and scripts/check-layers.sh read
// this line): screen-folders: title game result goal

constexpr SceneEntry kScenes[] = {
    {K::SCENE_KIND_NONE, "BootLayer", S::FLOW_LOGO_CREATE_CLASS, S::FLOW_LOGO_CREATE_CLASS, nullptr},
    {K::SCENE_KIND_LOGO, "LogoScene", S::FLOW_LOGO_CREATE_CLASS, S::FLOW_LOGO_START,
     &logo::LogoScene::createScene},
    {K::SCENE_KIND_TITLE, "TitleScene", S::FLOW_TITLE_CREATE_CLASS, S::FLOW_TITLE_START,
     &title::TitleScene::createScene},
    {K::SCENE_KIND_GAME, "GameScene", S::FLOW_GAME_CREATE_CLASS, S::FLOW_GAME_EYECATCH_NUM,
     &app::record::makeGameScene},  // a run is recorded from the moment its scene is made
    {K::SCENE_KIND_GOAL, "GoalScene", S::FLOW_GOAL_CREATE_CLASS, S::FLOW_GOAL_MEDAL_MESSAGE,
     &goal::GoalScene::createScene},
};

constexpr Change kChanges[] = {
    // logo
    {S::FLOW_LOGO_CREATE_CLASS, S::FLOW_LOGO_LOAD},
    {S::FLOW_LOGO_CREATE_CLASS, S::FLOW_LOGO_START},
    {S::FLOW_LOGO_LOAD, S::FLOW_LOGO_START},
    {S::FLOW_LOGO_START, S::FLOW_TITLE_CREATE_CLASS},
    // title
    {S::FLOW_TITLE_CREATE_CLASS, S::FLOW_TITLE_LOAD},
    {S::FLOW_TITLE_CREATE_CLASS, S::FLOW_TITLE_START},
    {S::FLOW_TITLE_LOAD, S::FLOW_TITLE_START},
    {S::FLOW_TITLE_START, S::FLOW_GAME_CREATE_CLASS},
    {S::FLOW_TITLE_START, S::FLOW_GOAL_CREATE_CLASS},
    // a run
    {S::FLOW_GAME_CREATE_CLASS, S::FLOW_GAME_LOAD},
    {S::FLOW_GAME_CREATE_CLASS, S::FLOW_GAME_START},
    {S::FLOW_GAME_LOAD, S::FLOW_GAME_START},
    {S::FLOW_GAME_START, S::FLOW_GAME_PLAY},
    {S::FLOW_GAME_PLAY, S::FLOW_GAME_PAUSE},
    {S::FLOW_GAME_PLAY, S::FLOW_GAME_EYECATCH_NUM},
    {S::FLOW_GAME_PLAY, S::FLOW_GAME_CLEAR},
    {S::FLOW_GAME_PAUSE, S::FLOW_GAME_PLAY},
    {S::FLOW_GAME_PAUSE, S::FLOW_GAME_EYECATCH_NUM},  // continue, and the banner that was due
    {S::FLOW_GAME_PAUSE, S::FLOW_GAME_CLEAR},         // continue, and the miss paused at its last frame ends
    {S::FLOW_GAME_PAUSE, S::FLOW_GAME_CREATE_CLASS},
    {S::FLOW_GAME_PAUSE, S::FLOW_TITLE_CREATE_CLASS},
    {S::FLOW_GAME_EYECATCH_NUM, S::FLOW_GAME_PLAY},
    {S::FLOW_GAME_CLEAR, S::FLOW_GAME_RESULT},
    {S::FLOW_GAME_RESULT, S::FLOW_GAME_REVIEW},
    {S::FLOW_GAME_REVIEW, S::FLOW_GAME_RESULT},
    {S::FLOW_GAME_RESULT, S::FLOW_GAME_CREATE_CLASS},
    {S::FLOW_GAME_RESULT, S::FLOW_TITLE_CREATE_CLASS},
    {S::FLOW_GAME_RESULT, S::FLOW_GOAL_CREATE_CLASS},
    // goals
    {S::FLOW_GOAL_CREATE_CLASS, S::FLOW_GOAL_LOAD},
    {S::FLOW_GOAL_LOAD, S::FLOW_GOAL_START},
    {S::FLOW_GOAL_LOAD, S::FLOW_GOAL_CLEAR_ACTION},
    {S::FLOW_GOAL_LOAD, S::FLOW_GOAL_MEDAL_ACTION},
    {S::FLOW_GOAL_START, S::FLOW_GOAL_CHANGE},
    {S::FLOW_GOAL_START, S::FLOW_GOAL_CLEAR_ACTION},
    {S::FLOW_GOAL_START, S::FLOW_GOAL_MEDAL_ACTION},
    {S::FLOW_GOAL_CHANGE, S::FLOW_GOAL_START},
    {S::FLOW_GOAL_CHANGE, S::FLOW_GOAL_CLEAR_ACTION},
    {S::FLOW_GOAL_CHANGE, S::FLOW_GOAL_MEDAL_ACTION},
    {S::FLOW_GOAL_CLEAR_ACTION, S::FLOW_GOAL_START},
    {S::FLOW_GOAL_CLEAR_ACTION, S::FLOW_GOAL_MEDAL_ACTION},
    {S::FLOW_GOAL_MEDAL_ACTION, S::FLOW_GOAL_MEDAL_MESSAGE},
    {S::FLOW_GOAL_MEDAL_MESSAGE, S::FLOW_GOAL_START},
    {S::FLOW_GOAL_MEDAL_MESSAGE, S::FLOW_GOAL_MEDAL_ACTION},
    // closing the goals restores the state they were opened from
    {S::FLOW_GOAL_START, S::FLOW_TITLE_START},
    {S::FLOW_GOAL_START, S::FLOW_GAME_RESULT},
};

// What each screen waits for in its prepare state where the assets arrive in packages (the web page): the
// title's come before the game starts; a run, the result and the goals need the rest; the goals enlarge
// medals.
struct AssetGate {
    int state;
    const char* group;
};
constexpr AssetGate kAssetGates[] = {
    {S::FLOW_TITLE_CREATE_CLASS, "title"},
    {S::FLOW_GAME_CREATE_CLASS, "play"},
    {S::FLOW_GOAL_CREATE_CLASS, "play"},
    {S::FLOW_GOAL_CREATE_CLASS, "zoom"},
};

constexpr TimedState kTimed[] = {
    // building takes a few frames (the goal rows one a frame)
    {S::FLOW_LOGO_CREATE_CLASS, 1.0},
    {S::FLOW_LOGO_LOAD, 1.0},
    {S::FLOW_TITLE_CREATE_CLASS, 1.0},
    {S::FLOW_TITLE_LOAD, 1.0},
    {S::FLOW_GAME_CREATE_CLASS, 1.0},
    {S::FLOW_GAME_LOAD, 1.0},
    {S::FLOW_GOAL_CREATE_CLASS, 1.0},
    {S::FLOW_GOAL_LOAD, 1.0},
    {S::FLOW_LOGO_START, 1.0},                                         // the logo's one second
    {S::FLOW_GAME_START, game::GameCountDownUI::NUM_COUNTDOWN * 1.0},  // one second a number
    {S::FLOW_GAME_EYECATCH_NUM, 0.1 + 0.6 + 0.1},                    // the banner moves in, stays, moves out
    {S::FLOW_GAME_CLEAR, 0.5 + 0.2 + 0.1 + 0.1 + 0.1 + 0.05 + 0.5},  // the finish banner's bounce
    {S::FLOW_GOAL_CHANGE, 0.1},                                      // the rows and stamps refresh in a frame
    {S::FLOW_GOAL_CLEAR_ACTION, 2.0 + 1.0},                          // the stamp's zoom, then a pause
    {S::FLOW_GOAL_MEDAL_ACTION, 2.0 + 1.0},                          // the medal's zoom, then a pause
};

}  // namespace

std::span<const SceneEntry> scenes() {
    return kScenes;
}
std::span<const Change> changes() {
    return kChanges;
}
std::span<const TimedState> timedStates() {
    return kTimed;
}

void registerScenes() {
    record::install();
    for (const SceneEntry& s : kScenes)
        if (s.kind != K::SCENE_KIND_NONE) K::registerScene(s.kind, s.firstState, s.factory);
    for (const AssetGate& g : kAssetGates)
        engine::AssetPackages::getInstance()->gate(g.state, g.group);
}

bool ownsState(std::string_view className, int state) {
    return std::any_of(std::begin(kScenes), std::end(kScenes), [&](const SceneEntry& s) {
        return className == s.className && state >= s.firstState && state <= s.lastState;
    });
}

bool isAllowedChange(int from, int to) {
    return std::any_of(std::begin(kChanges), std::end(kChanges),
                       [&](const Change& c) { return c.from == from && c.to == to; });
}

double longestStay(int state) {
    for (const TimedState& t : kTimed)
        if (t.state == state) return t.longestSeconds;
    return -1.0;
}

}  // namespace app::flow
