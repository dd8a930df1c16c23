// The game's flow as data: which scene owns which flow states (and how it is made), the changes of state
// the game makes between two frames, and the longest a timed state lasts on its own. The application
// registers its scenes from it; the monkey test checks every frame against it.
#pragma once

#include <span>
#include <string_view>

#include "scene/change_scene_data.h"

namespace app::flow {

struct SceneEntry {
    data::ChangeSceneData::SCENE_KIND kind;  // SCENE_KIND_NONE: not reached by scene switching
    const char* className;                   // the scene layer's class, as the driver's `scene` names it
    int firstState, lastState;               // the block of flow states it owns; it is built in the first
    data::ChangeSceneData::SceneFactory factory;
};

struct Change {
    int from, to;
};

struct TimedState {
    int state;
    double longestSeconds;  // from the actions and constants that end it
};

std::span<const SceneEntry> scenes();
// Changes of flow state between the ends of two frames. Some are two steps in one frame: a scene's update
// passes its load state, a handler acts on the state another set earlier in the same frame.
std::span<const Change> changes();
std::span<const TimedState> timedStates();

// Registers every scene with a kind in the scene table, and what each waits for where assets arrive in
// packages.
void registerScenes();

bool ownsState(std::string_view className, int state);
bool isAllowedChange(int from, int to);
// The longest `state` lasts on its own; < 0 for a state that waits for the player.
double longestStay(int state);

}  // namespace app::flow
