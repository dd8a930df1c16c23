// The one global flow state: every actor reads it and acts only in the states it registered.
#pragma once

namespace lib {

class SingletonGameState {
  public:
    static SingletonGameState* getInstance();
    // Back to the start (tests).
    static void resetInstance();

    // No checks, no notification: readers poll it.
    void changeState(int state) { state_ = state; }
    // For the end of an animation: moves on only if the flow is still where the animation began, so a
    // late end cannot pull the game back. False, with a log line, when the state has moved on.
    bool changeStateFrom(int from, int to);
    int state() const { return state_; }

  private:
    int state_ = 0;
};

}  // namespace lib
