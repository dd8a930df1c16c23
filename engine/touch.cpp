/*
 * Collects touch events as they arrive and hands them out when dispatch runs, first to menus, then
 * to layers. Each event is matched by finger id to one Touch object that lasts from begin to end
 * or cancel. A menu that accepts a begin claims the finger, and its later events go to that menu
 * alone; unclaimed fingers go to the layers as a group. Handlers may add or remove menus and
 * layers while this runs, so the loops walk copies and check the live lists again before each
 * call.
 */
#include "engine/touch.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/run_record.h"

namespace engine {

void TouchDispatcher::queue(TouchPhase phase, int id, Vec2 designPoint) {
    RunRecorder::instance().noteTouch(static_cast<int>(phase), id, designPoint.x, designPoint.y);
    queue_.push_back({phase, id, designPoint});
}

// Menus get their own claimed fingers cancelled one by one; unclaimed ones reach the layers in a
// single call.
void TouchDispatcher::discardQueued() {
    queue_.clear();
    if (active_.empty()) return;
    // A finger still down is cancelled, so nothing it pressed stays pressed when its scene comes back.
    std::vector<RefPtr<Touch>> held;
    for (auto& [id, touch] : active_)
        held.push_back(touch);
    std::map<int, Menu*> claimed;
    // Both maps are emptied before any handler runs, so a handler finds no finger down and cannot
    // disturb this loop.
    claimed.swap(claimedBy_);
    active_.clear();
    std::vector<Touch*> forLayers;
    for (const RefPtr<Touch>& touch : held) {
        auto c = claimed.find(touch->getId());
        // A claiming menu that an earlier handler removed is not called, and its finger is not
        // passed to the layers either.
        if (c != claimed.end() && std::find(menus_.begin(), menus_.end(), c->second) != menus_.end())
            c->second->touchCancelled(touch.get());
        else if (c == claimed.end())
            forLayers.push_back(touch.get());
    }
    if (!forLayers.empty()) deliver(TouchPhase::Cancelled, forLayers);
}

// Unlike discardQueued, this tells no handler: later moves or ends of fingers that were down are
// logged and ignored.
void TouchDispatcher::reset() {
    queue_.clear();
    active_.clear();
    claimedBy_.clear();
    layers_.clear();
    menus_.clear();
}

void TouchDispatcher::addLayer(Layer* layer) {
    if (std::find(layers_.begin(), layers_.end(), layer) == layers_.end()) layers_.push_back(layer);
}

void TouchDispatcher::removeLayer(Layer* layer) {
    std::erase(layers_, layer);
}

void TouchDispatcher::addMenu(Menu* menu) {
    if (std::find(menus_.begin(), menus_.end(), menu) == menus_.end()) menus_.push_back(menu);
}

// Menus are held as plain pointers, so their claims must go with them. A finger still down then
// counts as unclaimed, and its next events go to the layers.
void TouchDispatcher::removeMenu(Menu* menu) {
    std::erase(menus_, menu);
    for (auto it = claimedBy_.begin(); it != claimedBy_.end();)
        it = it->second == menu ? claimedBy_.erase(it) : std::next(it);
}

void TouchDispatcher::dispatch() {
    // Take the queue first: a handler may queue more (for the next frame).
    std::vector<Event> events;
    events.swap(queue_);
    size_t i = 0;
    std::vector<RefPtr<Touch>> set;  // keeps ended touches alive while they are delivered
    std::vector<Touch*> forLayers;
    while (i < events.size()) {
        const TouchPhase phase = events[i].phase;
        set.clear();
        forLayers.clear();
        // Groups neighbouring events of one phase, keeping their order: begin 1, begin 2, move 1
        // gives the layers {1, 2} began, then {1} moved. A finger that moves twice in a run is
        // listed twice, as the same Touch.
        for (; i < events.size() && events[i].phase == phase; ++i) {
            RefPtr<Touch> touch = touchOf(events[i]);
            if (!touch) continue;
            set.push_back(touch);
            if (!sendToMenu(phase, events[i].id, touch.get())) forLayers.push_back(touch.get());
        }
        if (!forLayers.empty()) deliver(phase, forLayers);
    }
}

RefPtr<Touch> TouchDispatcher::touchOf(const Event& e) {
    if (e.phase == TouchPhase::Began) {
        RefPtr<Touch> touch(new Touch(e.id, e.point));
        active_[e.id] = touch;
        // A reused id must not inherit the claim of an earlier press, or its moves would go to
        // that menu.
        claimedBy_.erase(e.id);
        return touch;
    }
    auto it = active_.find(e.id);
    if (it == active_.end()) {
        log("touch: %s for finger %d that never began ignored",
            e.phase == TouchPhase::Moved       ? "move"
            : e.phase == TouchPhase::Cancelled ? "cancel"
                                               : "end",
            e.id);
        return nullptr;
    }
    RefPtr<Touch> touch = it->second;
    // A cancelled finger stays where it was last seen.
    if (e.phase != TouchPhase::Cancelled) touch->moveTo(e.point);
    // The local reference keeps the touch alive for delivery after the map lets go of it.
    if (e.phase != TouchPhase::Moved) active_.erase(it);
    return touch;
}

bool TouchDispatcher::sendToMenu(TouchPhase phase, int id, Touch* touch) {
    // Menus take fingers that begin on one of their items, and keep them to the end.
    if (phase == TouchPhase::Began) {
        // Menus are asked in the order they were added, and the first to accept ends the search.
        std::vector<Menu*> menus = menus_;
        for (Menu* m : menus) {
            if (std::find(menus_.begin(), menus_.end(), m) == menus_.end()) continue;
            if (m->touchBegan(touch)) {
                claimedBy_[id] = m;
                return true;
            }
        }
        return false;
    }
    auto c = claimedBy_.find(id);
    if (c == claimedBy_.end()) return false;
    Menu* owner = c->second;
    if (phase == TouchPhase::Moved)
        owner->touchMoved(touch);
    else if (phase == TouchPhase::Ended)
        owner->touchEnded(touch);
    else
        owner->touchCancelled(touch);
    // By id: the menu's handler may have changed the map.
    if (phase != TouchPhase::Moved) claimedBy_.erase(id);
    return true;
}

void TouchDispatcher::deliver(TouchPhase phase, const std::vector<Touch*>& touches) {
    // Holding references keeps a layer alive even if a handler removes it; one added meanwhile
    // waits for the next delivery.
    std::vector<RefPtr<Layer>> layers(layers_.begin(), layers_.end());
    for (auto& layer : layers) {
        // Skip a layer that a handler before it removed.
        if (std::find(layers_.begin(), layers_.end(), layer.get()) == layers_.end()) continue;
        switch (phase) {
            case TouchPhase::Began:
                layer->onTouchesBegan(touches);
                break;
            case TouchPhase::Moved:
                layer->onTouchesMoved(touches);
                break;
            case TouchPhase::Ended:
                layer->onTouchesEnded(touches);
                break;
            case TouchPhase::Cancelled:
                layer->onTouchesCancelled(touches);
                break;
        }
    }
}

}  // namespace engine
