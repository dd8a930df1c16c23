/*
 * Keeps started actions in one flat vector and steps them in that order on each update. Removing
 * an action only marks its entry and stops it; compact() erases marked entries later, when no
 * update pass is on the stack, so the indices that update() uses stay valid while a step adds or
 * removes actions. The lookups and counts skip marked entries, so a removal shows at once.
 */
#include "engine/action_manager.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/node.h"

namespace engine {

ActionManager::~ActionManager() = default;

// The target is kept as a plain pointer that update() dereferences, so a node's actions have to be
// removed before the node goes away. The entry goes in before startWithTarget(), so lookups made
// while the action starts already find it.
void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    entries_.push_back({RefPtr<Action>(action), target, frame_, false});
    action->startWithTarget(target);
}

void ActionManager::compact() {
    // During a pass dirty_ stays set, so the compact() at the end of update() does the erasing.
    if (!dirty_ || updating_) return;
    dirty_ = false;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; }),
                   entries_.end());
}

void ActionManager::removeAction(Action* action) {
    for (Entry& e : entries_) {
        if (!e.removed && e.action.get() == action) {
            // Marked before stop(), so a removal made from inside stop() passes over this entry.
            e.removed = true;
            dirty_ = true;
            e.action->stop();
        }
    }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (Entry& e : entries_) {
        if (!e.removed && e.target == target) {
            e.removed = true;
            dirty_ = true;
            e.action->stop();
        }
    }
    compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (Entry& e : entries_) {
        if (!e.removed && e.target == target && e.action->getTag() == tag) {
            e.removed = true;
            dirty_ = true;
            e.action->stop();
            // Only the earliest entry with this tag goes; later ones on the same target keep
            // running.
            break;
        }
    }
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Entry& e : entries_)
        if (!e.removed && e.target == target && e.action->getTag() == tag) return e.action.get();
    return nullptr;
}

int ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    int n = 0;
    for (const Entry& e : entries_)
        if (!e.removed && e.target == target) ++n;
    return n;
}

size_t ActionManager::getRunningActionCount() const {
    size_t n = 0;
    for (const Entry& e : entries_)
        if (!e.removed) ++n;
    return n;
}

void ActionManager::update(float dt) {
    ++updating_;
    const size_t count = entries_.size();  // actions started during the pass wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        // An action added in frame 5 has startFrame 5 and is skipped while frame_ is 5; after
        // beginFrame() makes it 6, it is stepped.
        if (entries_[i].removed || entries_[i].startFrame >= frame_) continue;
        Node* target = entries_[i].target;
        // Entries of a paused or stopped node stay in place and go on from where they were.
        if (!target->isRunning() || target->isPaused()) continue;
        // Both references last until the end of this iteration, since the step may drop the
        // others.
        RefPtr<Node> keepTarget(target);
        RefPtr<Action> action = entries_[i].action;
        action->step(dt);
        // The step may have stopped this action (or all of the target's) and grown the vector.
        Entry& e = entries_[i];
        if (!e.removed && action->isDone()) {
            e.removed = true;
            dirty_ = true;
            action->stop();
        }
    }
    // Has to come before compact(), which returns early while the counter is above zero.
    --updating_;
    compact();
}

}  // namespace engine
