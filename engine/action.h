// Actions: timed changes of a node (durations in seconds). Each is copyable through clone(), so one preset
// can run on many nodes; an action instance runs on one node at a time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Node;
class Animation;

// The life of an action: startWithTarget(), then step() each frame until isDone(), then stop(). A
// composite may instead drive a child through update() alone, so the visible effect belongs in
// update() and not in step().
class Action : public Ref {
  public:
    // The tag an action has until setTag() is called.
    static constexpr int INVALID_TAG = -1;

    // Gives a fresh, unstarted action built from the creation parameters. The clones in this file
    // go through create(), so the tag and running state are not carried over.
    virtual RefPtr<Action> clone() const = 0;
    // Overrides call the base version first, then read their starting values from the node.
    virtual void startWithTarget(Node* target) { target_ = target; }
    // Called when the action ends or is removed; the target is forgotten.
    virtual void stop() { target_ = nullptr; }
    // Advances by one frame's dt.
    virtual void step(float dt) = 0;
    // Applies progress t in [0, 1].
    virtual void update(float t) { (void)t; }
    // Tells whoever calls step() when to stop; the finite composites go by durations and do not
    // ask their children.
    virtual bool isDone() const = 0;

    // Null before the start and after stop().
    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Action() = default;
    Action(const Action&) = default;
    // A plain pointer that does not keep the node alive. Null means not running, which update()
    // methods check before touching the node.
    Node* target_ = nullptr;
    int tag_ = INVALID_TAG;
};

// An action whose length is known beforehand, which a composite needs to place it in time.
class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return duration_; }
    // clone() with the finite type kept, for composites that copy their children.
    RefPtr<FiniteTimeAction> cloneFinite() const;

  protected:
    // In seconds; 0 for instant actions. Sequence and Spawn fill it in from their children while
    // being constructed.
    float duration_ = 0.0f;
};

// Turns frame time into progress. Derived actions mostly override update(); a derived start or
// stop must call the version here so the clock and target are kept right.
class ActionInterval : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // Not capped at the duration, so the caller can work out how far a frame overshot. It stays 0
    // in a child driven only through update().
    double getElapsed() const { return elapsed_; }
    // Progress for the time elapsed so far (1 once the duration is reached).
    float progress() const;

  protected:
    explicit ActionInterval(float duration);
    // A double, so adding many small frame times loses little precision.
    double elapsed_ = 0.0;
};

// Happens at once: on its first step, or when a sequence reaches it.
class ActionInstant : public FiniteTimeAction {
  public:
    // Clears the done mark so the same instance can happen again.
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

  protected:
    // Set by step() only; a composite that calls update() directly leaves it false.
    bool done_ = false;
};

// --- composites -------------------------------------------------------------------------------------

class Sequence : public ActionInterval {
  public:
    static RefPtr<Sequence> createWithList(std::vector<RefPtr<FiniteTimeAction>> actions);
    template <class... A>
    static RefPtr<Sequence> create(const A&... actions) {
        // The conversion lets pointers to different action types share one list; each must be
        // convertible to a finite action.
        return createWithList({RefPtr<FiniteTimeAction>(actions)...});
    }
    RefPtr<Action> clone() const override;
    // Rewinds to the first child, which starts with the first update.
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions);
    // Played in this order, without null entries. The list does not change after construction, as
    // ends_ depends on it.
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<double> ends_;  // each child's end time
    // Index of the child whose turn it is; equal to the number of children once all have ended.
    size_t current_ = 0;
    // Separates a child that is waiting for its turn from one that has to be stopped.
    bool currentStarted_ = false;
};

// Runs its children side by side and lasts as long as the longest; shorter ones are stopped as
// soon as their own time is over.
class Spawn : public ActionInterval {
  public:
    static RefPtr<Spawn> createWithList(std::vector<RefPtr<FiniteTimeAction>> actions);
    template <class... A>
    static RefPtr<Spawn> create(const A&... actions) {
        return createWithList({RefPtr<FiniteTimeAction>(actions)...});
    }
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> actions);
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    // One flag per child, 1 from the start until it has ended, so that a child is not updated or
    // stopped again after that.
    std::vector<char> running_;
};

// The inner action `times` times, one after another.
class Repeat : public ActionInterval {
  public:
    // A null action or a count of 0 gives a repeat of zero length that does nothing.
    static RefPtr<Repeat> create(RefPtr<FiniteTimeAction> action, unsigned times);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    // The base is constructed first and reads the action's duration before inner_ takes the
    // pointer over.
    Repeat(RefPtr<FiniteTimeAction> action, unsigned times);
    RefPtr<FiniteTimeAction> inner_;
    // Must stay declared after inner_, because its initialiser tests that member.
    unsigned times_;
    // Repetitions finished so far in this run.
    unsigned count_ = 0;
    // True between the start and stop of a round, so stop() does not end the inner action twice.
    bool innerRunning_ = false;
};

// Restarts its inner action whenever that is done. It has no duration and is not a finite action,
// so it cannot be put into a Sequence or Spawn.
class RepeatForever : public Action {
  public:
    // Takes an interval action because the leftover time is computed from its elapsed time and
    // duration.
    static RefPtr<RepeatForever> create(RefPtr<ActionInterval> action);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // Steps the inner action by real frame time, so that action keeps its own clock here.
    void step(float dt) override;
    // It ends only when stop() is called from outside.
    bool isDone() const override { return false; }

  private:
    explicit RepeatForever(RefPtr<ActionInterval> action) : inner_(std::move(action)) {}
    RefPtr<ActionInterval> inner_;
};

// Ease in: progress t^rate; ease out: t^(1/rate); in-out: the two halves joined.
class EaseRateAction : public ActionInterval {
  public:
    // In starts slowly and Out ends slowly for rates above 1; InOut does both.
    enum class Kind { In, Out, InOut };
    // Takes the length of the inner action, so easing changes the pace within that time but not
    // the total.
    static RefPtr<EaseRateAction> create(Kind kind, RefPtr<ActionInterval> action, float rate);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The bare curve, without state; t is expected in 0 to 1.
    static float ease(Kind kind, float t, float rate);

  private:
    // As in Repeat, the duration is read by the base before the pointer moves into inner_.
    EaseRateAction(Kind kind, RefPtr<ActionInterval> action, float rate);
    Kind kind_;
    // Driven by eased progress through update(); its own clock does not advance.
    RefPtr<ActionInterval> inner_;
    // The exponent; 1 leaves the progress linear.
    float rate_;
};

// A short way to name the kind; the result is an ordinary EaseRateAction.
struct EaseIn {
    static RefPtr<EaseRateAction> create(RefPtr<ActionInterval> a, float rate) {
        return EaseRateAction::create(EaseRateAction::Kind::In, std::move(a), rate);
    }
};
struct EaseOut {
    static RefPtr<EaseRateAction> create(RefPtr<ActionInterval> a, float rate) {
        return EaseRateAction::create(EaseRateAction::Kind::Out, std::move(a), rate);
    }
};
struct EaseInOut {
    static RefPtr<EaseRateAction> create(RefPtr<ActionInterval> a, float rate) {
        return EaseRateAction::create(EaseRateAction::Kind::InOut, std::move(a), rate);
    }
};

// --- interval actions -------------------------------------------------------------------------------

class DelayTime : public ActionInterval {
  public:
    // Has no update() of its own, so it changes nothing and only takes up time, for example
    // between two children of a sequence.
    static RefPtr<DelayTime> create(float duration);
    RefPtr<Action> clone() const override { return create(duration_); }

  private:
    using ActionInterval::ActionInterval;
};

// Goes to a fixed position from wherever the node is at the start, unlike MoveBy, which keeps to
// an offset.
class MoveTo : public ActionInterval {
  public:
    static RefPtr<MoveTo> create(float duration, const Vec2& position);
    RefPtr<Action> clone() const override { return create(duration_, end_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    MoveTo(float d, Vec2 end) : ActionInterval(d), end_(end) {}
    // start_ is read at each start; end_ is fixed and is what clone() passes on.
    Vec2 start_, end_;
};

// Moves by an offset; several at once add up (each applies only its own change).
class MoveBy : public ActionInterval {
  public:
    static RefPtr<MoveBy> create(float duration, const Vec2& delta);
    RefPtr<Action> clone() const override { return create(duration_, delta_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    MoveBy(float d, Vec2 delta) : ActionInterval(d), delta_(delta) {}
    // applied_ is the part of delta_ already added to the node in this run.
    Vec2 delta_, applied_;
};

// Parabolic jumps that end displaced by `delta`; adds up with other moves like MoveBy.
class JumpBy : public ActionInterval {
  public:
    // The height is the peak of each jump above the straight line to `delta`; a jump count below 1
    // is raised to 1.
    static RefPtr<JumpBy> create(float duration, const Vec2& delta, float height, int jumps);
    RefPtr<Action> clone() const override { return create(duration_, delta_, height_, jumps_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    JumpBy(float d, Vec2 delta, float h, int j) : ActionInterval(d), delta_(delta), height_(h), jumps_(j) {}
    // As in MoveBy, applied_ holds the offset added so far, here including the arc.
    Vec2 delta_, applied_;
    float height_;
    int jumps_;
};

class ScaleTo : public ActionInterval {
  public:
    // The same end scale for both axes.
    static RefPtr<ScaleTo> create(float duration, float scale);
    static RefPtr<ScaleTo> create(float duration, float scaleX, float scaleY);
    RefPtr<Action> clone() const override { return create(duration_, endX_, endY_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), endX_(sx), endY_(sy) {}
    // The start values are replaced as soon as the action starts.
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

// Multiplies both axes by one factor and keeps their proportion. Running it twice with factor 2
// gives 4 times the first scale, as each start reads the current one.
class ScaleBy : public ActionInterval {
  public:
    static RefPtr<ScaleBy> create(float duration, float scale);
    RefPtr<Action> clone() const override { return create(duration_, factor_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    ScaleBy(float d, float f) : ActionInterval(d), factor_(f) {}
    float startX_ = 1, startY_ = 1, factor_;
};

// Turns by an angle relative to the start; more than 360 degrees gives full turns.
class RotateBy : public ActionInterval {
  public:
    static RefPtr<RotateBy> create(float duration, float deltaDegrees);
    RefPtr<Action> clone() const override { return create(duration_, delta_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    RotateBy(float d, float delta) : ActionInterval(d), delta_(delta) {}
    float start_ = 0, delta_;
};

// Turns to a fixed angle; the direction follows from whether it is larger or smaller than the
// starting one.
class RotateTo : public ActionInterval {
  public:
    static RefPtr<RotateTo> create(float duration, float degrees);
    RefPtr<Action> clone() const override { return create(duration_, end_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    RotateTo(float d, float end) : ActionInterval(d), end_(end) {}
    float start_ = 0, end_;
};

// Changes opacity from its current value to a value from 0 to 255.
class FadeTo : public ActionInterval {
  public:
    static RefPtr<FadeTo> create(float duration, uint8_t opacity);
    RefPtr<Action> clone() const override { return create(duration_, end_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    FadeTo(float d, uint8_t end) : ActionInterval(d), end_(end) {}
    uint8_t start_ = 255, end_;
};

// Fades from the current opacity, not from 0, so a node that is already opaque shows no change.
struct FadeIn {
    static RefPtr<FadeTo> create(float duration) { return FadeTo::create(duration, 255); }
};
// Ends at opacity 0 but leaves the visible flag and the node's place in the tree alone.
struct FadeOut {
    static RefPtr<FadeTo> create(float duration) { return FadeTo::create(duration, 0); }
};

// Moves the node's colour from its current value to the given one.
class TintTo : public ActionInterval {
  public:
    static RefPtr<TintTo> create(float duration, const Color3B& color);
    RefPtr<Action> clone() const override { return create(duration_, end_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    TintTo(float d, Color3B end) : ActionInterval(d), end_(end) {}
    Color3B start_, end_;
};

// Shows and hides the node `times` times over the duration; the visibility it had comes back at the end.
class Blink : public ActionInterval {
  public:
    static RefPtr<Blink> create(float duration, int times);
    RefPtr<Action> clone() const override { return create(duration_, times_); }
    void startWithTarget(Node* target) override;
    // Puts the visibility back even when the action is cut short in a hidden half.
    void stop() override;
    void update(float t) override;

  private:
    Blink(float d, int times) : ActionInterval(d), times_(times) {}
    int times_;
    // Read at each start; a node that was hidden is hidden again afterwards.
    bool originalVisible_ = true;
};

// Turns the node's projection about its centre; drawn as a flip (angles in degrees).
class OrbitCamera : public ActionInterval {
  public:
    static RefPtr<OrbitCamera> create(float duration, float radius, float deltaRadius, float angleZ,
                                      float deltaAngleZ, float angleX, float deltaAngleX);
    RefPtr<Action> clone() const override;
    void update(float t) override;

  private:
    OrbitCamera(float d) : ActionInterval(d) {}
    float radius_ = 1, deltaRadius_ = 0, angleZ_ = 0, deltaAngleZ_ = 0, angleX_ = 0, deltaAngleX_ = 0;
};

// Plays a frame animation on a Sprite (frames are image files).
class Animate : public ActionInterval {
  public:
    // Takes its duration from the animation; a null animation gives a null action.
    static RefPtr<Animate> create(RefPtr<Animation> animation);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_.get(); }

  private:
    Animate(RefPtr<Animation> animation, float duration);
    // Shared with clones, so the frames are not copied.
    RefPtr<Animation> animation_;
    // The texture file shown at the start, put back at the end if the animation asks for it.
    std::string originalFrame_;
    // The frame now on the sprite, or -1 before the first one.
    int shownIndex_ = -1;
};

// --- instant actions --------------------------------------------------------------------------------

class Show : public ActionInstant {
  public:
    // Carries no state from one run to the next, so clone() is simply a new one.
    static RefPtr<Show> create();
    RefPtr<Action> clone() const override { return create(); }
    void update(float t) override;
};

class Hide : public ActionInstant {
  public:
    static RefPtr<Hide> create();
    RefPtr<Action> clone() const override { return create(); }
    void update(float t) override;
};

// Sets the position in one go, for example to reset a node between two moves of a sequence.
class Place : public ActionInstant {
  public:
    static RefPtr<Place> create(const Vec2& position);
    RefPtr<Action> clone() const override { return create(position_); }
    void update(float t) override;

  private:
    explicit Place(Vec2 p) : position_(p) {}
    Vec2 position_;
};

// Takes the node out of its parent; as the last child of a sequence it cleans up after an effect.
class RemoveSelf : public ActionInstant {
  public:
    static RefPtr<RemoveSelf> create();
    RefPtr<Action> clone() const override { return create(); }
    void update(float t) override;
};

class CallFunc : public ActionInstant {
  public:
    // An empty function is accepted and does nothing.
    static RefPtr<CallFunc> create(std::function<void()> fn);
    // Calls a member function of a target object, kept alive while the action exists.
    template <class T>
    static RefPtr<CallFunc> create(T* object, void (T::*fn)()) {
        RefPtr<T> keep(object);
        // The lambda holds the counted pointer by value, so copies of the function made by clone()
        // keep the object alive too.
        return create([keep, fn] { (keep.get()->*fn)(); });
    }
    // Copies the function with its captures; what they point to is shared between the clones.
    RefPtr<Action> clone() const override { return create(fn_); }
    void update(float t) override;

  private:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

}  // namespace engine
