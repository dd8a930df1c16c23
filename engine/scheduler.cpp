/*
 * Keeps each node's timers in a target record and runs them once per update, in the order of the
 * records. The vector owns the records and gives the order, while the map finds the live record of
 * a node. Callbacks may schedule and unschedule during a pass, so removal only marks entries, and
 * they are erased once no update is running.
 */
#include "engine/scheduler.h"

#include <algorithm>

#include "engine/node.h"

namespace engine {

Scheduler::~Scheduler() = default;

Scheduler::Target* Scheduler::find(const Node* target) const {
    auto it = byNode_.find(target);
    return it == byNode_.end() ? nullptr : it->second;
}

void Scheduler::schedule(Node* target, Key key, std::function<void(float)> fn, float interval, bool once,
                         float delay) {
    if (!target) return;
    Target* t = find(target);
    if (!t) {
        targets_.push_back(std::make_unique<Target>());
        t = targets_.back().get();
        t->node = target;
        byNode_[target] = t;
    }
    for (Timer& timer : t->timers) {
        if (!timer.removed && timer.key == key) {
            // Already scheduled: only the timing changes.
            timer.interval = interval;
            timer.delay = delay;
            timer.once = once;
            // Without a new function the old one stays, and the time already elapsed still counts.
            if (fn) timer.fn = std::move(fn);
            return;
        }
    }
    Timer timer;
    timer.key = std::move(key);
    timer.fn = std::move(fn);
    timer.interval = std::max(0.0f, interval);
    timer.delay = std::max(0.0f, delay);
    timer.once = once;
    // update() skips timers stamped with the current frame, which holds back one added by an
    // earlier callback of the same pass.
    timer.registeredFrame = frame_;
    t->timers.push_back(std::move(timer));
    ++t->live;
}

void Scheduler::removeTimer(Target& t, Timer& timer) {
    if (timer.removed) return;
    // Only marked, because update() and the unschedule loops may be walking this vector. The
    // function is dropped now, freeing what it captured.
    timer.removed = true;
    timer.fn = nullptr;
    dirty_ = true;
    if (--t.live == 0) {
        // The target loses its place in the order; a new registration puts it last.
        t.dead = true;
        // The map forgets the node at once, so scheduling it again during this pass makes a new
        // record at the end while the dead one awaits compact().
        byNode_.erase(t.node);
    }
}

void Scheduler::unschedule(Node* target, const Key& key) {
    Target* t = find(target);
    if (!t) return;
    for (Timer& timer : t->timers)
        if (!timer.removed && timer.key == key) removeTimer(*t, timer);
    if (!updating_) compact();
}

void Scheduler::unscheduleAll(Node* target) {
    Target* t = find(target);
    if (!t) return;
    for (Timer& timer : t->timers)
        removeTimer(*t, timer);
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const Node* target, const Key& key) const {
    const Target* t = find(target);
    if (!t) return false;
    for (const Timer& timer : t->timers)
        if (!timer.removed && timer.key == key) return true;
    return false;
}

size_t Scheduler::getCallbackCount() const {
    size_t n = 0;
    for (const auto& t : targets_)
        if (!t->dead) n += t->live;
    return n;
}

void Scheduler::compact() {
    if (!dirty_) return;
    dirty_ = false;
    for (auto& t : targets_) {
        if (t->dead) continue;
        auto& v = t->timers;
        v.erase(std::remove_if(v.begin(), v.end(), [](const Timer& x) { return x.removed; }), v.end());
    }
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [](const auto& t) { return t->dead; }),
                   targets_.end());
}

void Scheduler::update(float dt) {
    // A count rather than a flag, so a nested update() does not compact under the outer one.
    ++updating_;
    // Targets added during this pass registered this frame and would be skipped anyway.
    const size_t targetCount = targets_.size();
    for (size_t i = 0; i < targetCount; ++i) {
        Target* t = targets_[i].get();
        if (t->dead) continue;
        Node* node = t->node;
        if (!node->isRunning() || node->isPaused()) continue;
        RefPtr<Node> keep(node);  // a callback may remove its own node from the tree
        const size_t timerCount = t->timers.size();
        for (size_t j = 0; j < timerCount && !t->dead; ++j) {
            // Index, not reference: a callback may schedule more and grow the vector.
            if (t->timers[j].removed || t->timers[j].registeredFrame >= frame_) continue;
            Timer& timer = t->timers[j];
            float arg = dt;
            if (timer.once) {
                timer.elapsed += dt;
                if (timer.elapsed + kTimeEpsilon < timer.delay) continue;
                arg = static_cast<float>(timer.elapsed);
            } else if (timer.interval > 0) {
                timer.elapsed += dt;
                if (timer.elapsed + kTimeEpsilon < timer.interval) continue;
                arg = static_cast<float>(timer.elapsed);
                // The overshoot is dropped: with interval 0.5 and steps of 0.2 the timer fires on
                // the third step, passing about 0.6, and starts again from 0.
                timer.elapsed = 0;
            }
            std::function<void(float)> fn = timer.fn;  // survives the timer's removal inside the call
            ScheduleSelector selector = timer.key.selector;
            // Removed before the call, so a callback that schedules the same key again gets a
            // fresh timer instead of changing this one.
            if (timer.once) removeTimer(*t, timer);
            if (fn)
                fn(arg);
            else if (selector)
                (node->*selector)(arg);
        }
    }
    --updating_;
    if (!updating_) compact();
}

}  // namespace engine
