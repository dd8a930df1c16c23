// Runs the actions of every running node, in the order they were started.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/action.h"
#include "engine/ref.h"

namespace engine {

class Action;
class Node;

class ActionManager {
  public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // A new frame begins: actions started from here on first advance in the next frame.
    void beginFrame() { ++frame_; }
    void update(float dt);

    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    int getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getRunningActionCount() const;

  private:
    struct Entry {
        RefPtr<Action> action;
        Node* target;
        uint64_t startFrame;
        bool removed;
    };
    void compact();

    std::vector<Entry> entries_;
    uint64_t frame_ = 0;
    int updating_ = 0;
    bool dirty_ = false;
};

}  // namespace engine
