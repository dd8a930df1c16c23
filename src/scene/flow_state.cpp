/*
 * Holds the flow state in an instance made on first use; after resetInstance, pointers fetched
 * earlier are invalid and the next getInstance starts again at state 0.
 */
#include "scene/flow_state.h"

#include "engine/log.h"

namespace lib {
namespace {
SingletonGameState* g_state = nullptr;
}  // namespace

SingletonGameState* SingletonGameState::getInstance() {
    if (!g_state) g_state = new SingletonGameState();
    return g_state;
}

void SingletonGameState::resetInstance() {
    delete g_state;
    g_state = nullptr;
}

bool SingletonGameState::changeStateFrom(int from, int to) {
    if (state_ != from) {
        engine::log("flow: %d -> %d skipped, the state is already %d", from, to, state_);
        return false;
    }
    state_ = to;
    return true;
}

}  // namespace lib
