/*
 * Keeps one entry per scene kind, indexed by the kind's number, and builds scenes from it.
 * Registration has to come before createScene, which refuses a kind without a factory and then
 * leaves the flow state untouched.
 */
#include "scene/change_scene_data.h"

#include <array>

#include "engine/log.h"
#include "scene/flow_state.h"

namespace data {

namespace {

struct Entry {
    int prepareState = 0;
    ChangeSceneData::SceneFactory factory = nullptr;
};

constexpr int kKinds = ChangeSceneData::SCENE_KIND_COUNT;

std::array<Entry, kKinds>& table() {
    static std::array<Entry, kKinds> entries;
    return entries;
}

// Guards each table index: with kKinds at 5, kinds 1 to 4 pass, while 0 (none) and 5 (the count)
// are refused.
bool known(int kind) {
    return kind > ChangeSceneData::SCENE_KIND_NONE && kind < kKinds;
}

}  // namespace

void ChangeSceneData::registerScene(SCENE_KIND kind, int prepareState, SceneFactory factory) {
    if (!known(kind)) {
        engine::log("scene table: no such kind %d to register", static_cast<int>(kind));
        return;
    }
    table()[kind] = {prepareState, factory};
}

engine::RefPtr<engine::Scene> ChangeSceneData::createScene(SCENE_KIND kind) {
    if (!known(kind) || !table()[kind].factory) {
        engine::log("scene table: no scene for kind %d", static_cast<int>(kind));
        return nullptr;
    }
    const Entry& entry = table()[kind];
    // The state comes first so the scene's init and first update already see its prepare state.
    lib::SingletonGameState::getInstance()->changeState(entry.prepareState);
    return entry.factory();
}

}  // namespace data
