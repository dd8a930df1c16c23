/*
 * Sets up an actor's shared state, compares the current flow state with the enabled list, and
 * finds the scene by climbing parent links.
 */
#include "actor/actor.h"

#include <algorithm>

#include "scene/game_state.h"

Actor::Actor() {
    setTag(0);
}

bool Actor::init() {
    if (!engine::Layer::init()) return false;
    lib::Display::init();
    enableStates_.clear();
    return true;
}

bool Actor::isStateRegister() const {
    int now = getState()->state();
    return std::find(enableStates_.begin(), enableStates_.end(), now) != enableStates_.end();
}

bool Actor::isStateRegister(int state) const {
    return getState()->state() == state;
}

// An actor without a parent is its own top, so this gives its own first child, or null.
engine::Node* Actor::getScene() const {
    const engine::Node* top = this;
    while (top->getParent())
        top = top->getParent();
    const auto& kids = top->getChildren();
    return kids.empty() ? nullptr : kids.front().get();
}

void Actor::setInitData(BaseBridgeData*) {}
