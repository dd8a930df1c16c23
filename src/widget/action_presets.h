// Ready-made actions with fixed shapes, so effects across the game share one look, and named frame
// animations in the engine's animation cache.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/sprite.h"

namespace data {

// The bounce of labels: grow, swing, settle, rest.
struct ActionBound {
    static engine::RefPtr<engine::Sequence> createAction(float duration, float delay, int repeat);
    static engine::RefPtr<engine::Sequence> createAction() { return createAction(0.55f, 1.0f, 1000); }
};

// A notice's endless bounce: rounds of ActionBound::createAction() on its sprite, each ending in a call of
// the notice that starts the next round. Two rounds are made once and take turns, so a new round allocates
// nothing and the round that is ending is never restarted inside its own step. The rounds call the notice
// without holding it; its member of this type stops them when it goes.
class BoundRounds {
  public:
    BoundRounds() = default;
    BoundRounds(const BoundRounds&) = delete;
    BoundRounds& operator=(const BoundRounds&) = delete;
    ~BoundRounds();

    // Starts the next round on `target`; it ends in a call of `onEnd` on `owner` (the same every time).
    template <class T>
    void run(engine::Node* target, T* owner, void (T::*onEnd)()) {
        if (!onEnd_) onEnd_ = [owner, onEnd] { (owner->*onEnd)(); };
        start(target);
    }

  private:
    void start(engine::Node* target);
    engine::RefPtr<engine::Action> makeRound() const;
    std::function<void()> onEnd_;
    engine::RefPtr<engine::Action> rounds_[2];
    int next_ = 0;
};

}  // namespace data

namespace lib::tool {

// A call-back step: an operation of a target object taking no argument.
using Callback = std::function<void()>;

struct ActionFall {
    static engine::RefPtr<engine::Sequence> createRainAction(engine::Vec2 target, float duration);
    // Kept for the widget set; gives no action.
    static engine::RefPtr<engine::Sequence> createSnowAction(engine::Vec2 target, float duration);
};

struct ActionShake {
    static engine::RefPtr<engine::Sequence> createAction(float duration, float amplitude, Callback callback,
                                                         engine::Ref* target, float angleDegrees);
    static engine::RefPtr<engine::Sequence> createAction(float duration, float amplitude) {
        return createAction(duration, amplitude, nullptr, nullptr, 0.0f);
    }
    static engine::RefPtr<engine::Sequence> createAction(float duration, float amplitude, Callback callback,
                                                         engine::Ref* target) {
        return createAction(duration, amplitude, std::move(callback), target, 0.0f);
    }
};

struct ActionAbsorb {
    static engine::RefPtr<engine::Sequence> createAction(float duration, engine::Vec2 target);
};

struct ActionBomb {
    static engine::RefPtr<engine::Spawn> createAction(float duration, float distanceA, float distanceB,
                                                      float angleFrom, float angleTo);
    static engine::RefPtr<engine::Spawn> createAction(float duration, float distanceA, float distanceB) {
        return createAction(duration, distanceA, distanceB, 0.0f, 360.0f);
    }
    static engine::RefPtr<engine::Spawn> createScaleAction(float duration, float scale, engine::Ref* target,
                                                           Callback callback);
    static engine::RefPtr<engine::Spawn> createScaleAction(float duration, float scale) {
        return createScaleAction(duration, scale, nullptr, nullptr);
    }
};

struct ActionCamera {
    static engine::RefPtr<engine::Sequence> createFlatToSharpAction(float duration, Callback callback,
                                                                    engine::Ref* target, bool reverse);
    static engine::RefPtr<engine::Sequence> createFlatToSharpAction(float duration, Callback callback,
                                                                    engine::Ref* target) {
        return createFlatToSharpAction(duration, std::move(callback), target, false);
    }
    static engine::RefPtr<engine::Sequence> createSharpToFlatAction(float duration, Callback callback,
                                                                    engine::Ref* target, bool reverse);
    static engine::RefPtr<engine::Sequence> createSharpToFlatAction(float duration, Callback callback,
                                                                    engine::Ref* target) {
        return createSharpToFlatAction(duration, std::move(callback), target, false);
    }
    static engine::RefPtr<engine::Sequence> createSharpToFlatAction(float duration) {
        return createSharpToFlatAction(duration, nullptr, nullptr, false);
    }
};

// Frame animations by name on the engine's shared cache.
struct SpriteAnimationCreator {
    static void registerAnimation(const std::vector<std::string>& files, const std::string& name,
                                  float seconds, bool restore);
    // Each whole number from the smaller bound up to, not including, the larger one, through a printf format.
    static std::vector<std::string> getImageList(const std::string& format, int from, int to);
    static engine::Animation* getAnimation(const std::string& name);
    static bool isRegisterAnimation(const std::string& name);
    static void removeAnimation(const std::string& name);
    static engine::RefPtr<engine::Animate> getAnimate(const std::string& name);
    static void setSecond(const std::string& name, float seconds);
    static void setLoop(const std::string& name, int loops);
    static void setLastImage(const std::string& name, bool flag);
};

}  // namespace lib::tool

namespace lib {

struct ActionFade {
    static engine::RefPtr<engine::Sequence> createBlinkAction(float fadeTime, float wait, int count,
                                                              float delay, bool reverse);
    static engine::RefPtr<engine::Sequence> createBlinkAction(float fadeTime, float wait, int count) {
        return createBlinkAction(fadeTime, wait, count, 0.0f, false);
    }
    static engine::RefPtr<engine::Sequence> createBlinkAction(float fadeTime, float wait, int count,
                                                              float delay) {
        return createBlinkAction(fadeTime, wait, count, delay, false);
    }
};

}  // namespace lib
