// Touches and their delivery to the running scene: engine menus first, then touch-enabled layers.
#pragma once

#include <map>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Layer;
class Menu;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// One finger, in design units (origin bottom left).
class Touch : public Ref {
  public:
    Touch(int id, Vec2 location) : id_(id), location_(location), previous_(location), start_(location) {}
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    void moveTo(Vec2 p) {
        previous_ = location_;
        location_ = p;
    }

  private:
    int id_;
    Vec2 location_, previous_, start_;
};

class TouchDispatcher {
  public:
    // Queues a touch event for the next frame (the window, or a headless caller).
    void queue(TouchPhase phase, int id, Vec2 designPoint);
    size_t queuedCount() const { return queue_.size(); }
    // Delivers what was queued, as sets of one phase in arrival order.
    void dispatch();
    // Drops what was queued (nothing is delivered during a transition) and cancels the fingers still down.
    void discardQueued();

    void addLayer(Layer* layer);
    void removeLayer(Layer* layer);
    void addMenu(Menu* menu);
    void removeMenu(Menu* menu);
    size_t layerCount() const { return layers_.size(); }
    // Fingers currently down.
    size_t activeTouchCount() const { return active_.size(); }

    void reset();

  private:
    struct Event {
        TouchPhase phase;
        int id;
        Vec2 point;
    };
    void deliver(TouchPhase phase, const std::vector<Touch*>& touches);

    std::vector<Event> queue_;
    std::map<int, RefPtr<Touch>> active_;
    std::map<int, Menu*> claimedBy_;  // a finger that began on a menu item belongs to that menu
    std::vector<Layer*> layers_;      // registration order
    std::vector<Menu*> menus_;
};

}  // namespace engine
