// Per-frame and timed callbacks of nodes.
//
// Order: targets run in the order in which they first registered a callback that is still scheduled; a
// target's callbacks run in registration order. A callback registered during frame k first runs in frame
// k+1; one unscheduled during a frame does not run again. A target that is not running (or is paused)
// keeps its callbacks, which resume where they were.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Node;
using ScheduleSelector = void (Node::*)(float);

class Scheduler {
  public:
    // Times within this much of a delay count as reaching it, so 60 frames of 1/60 s make one second.
    static constexpr double kTimeEpsilon = 1e-6;

    // Identifies a callback of a target: a member function or a text key.
    struct Key {
        ScheduleSelector selector = nullptr;
        std::string name;
        bool operator==(const Key& o) const { return selector == o.selector && name == o.name; }
    };

    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // A new frame begins: what is registered from here on runs from the next frame.
    void beginFrame() { ++frame_; }
    uint64_t getFrame() const { return frame_; }
    void update(float dt);

    // `fn` null means: call the selector on the target.
    void schedule(Node* target, Key key, std::function<void(float)> fn, float interval, bool once,
                  float delay);
    void unschedule(Node* target, const Key& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const Key& key) const;
    // Callbacks still scheduled across all targets.
    size_t getCallbackCount() const;

  private:
    struct Timer {
        Key key;
        std::function<void(float)> fn;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        bool once = false;
        bool removed = false;
        uint64_t registeredFrame = 0;
    };
    struct Target {
        Node* node = nullptr;
        std::vector<Timer> timers;
        size_t live = 0;  // timers not removed
        bool dead = false;
    };

    Target* find(const Node* target) const;
    void removeTimer(Target& t, Timer& timer);
    void compact();

    std::vector<std::unique_ptr<Target>> targets_;
    std::unordered_map<const Node*, Target*> byNode_;
    uint64_t frame_ = 0;
    int updating_ = 0;
    bool dirty_ = false;
};

}  // namespace engine
