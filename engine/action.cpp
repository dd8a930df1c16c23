/*
 * Changes a node over time: moves, scales, fades, calls functions, and combines such actions in
 * order, side by side, repeated or eased. A step adds the frame's time to the elapsed time, turns
 * that into progress from 0 to 1 and hands it to update(), which does the work. Sequence, Spawn,
 * Repeat and the ease drive their children through update() directly, so a child's own elapsed
 * time stays at 0 there; RepeatForever steps its child instead. startWithTarget() must come before
 * update(), as it takes the starting values and resets the state of the last run. A null target_
 * means stopped, which can happen in the middle of an update when a call-back removes the node, so
 * containers test it after running a child.
 */
#include "engine/action.h"

#include <algorithm>
#include <cmath>

#include "engine/exact_math.h"
#include "engine/node.h"
#include "engine/scheduler.h"
#include "engine/sprite.h"

namespace engine {
namespace {

// Slack for comparing summed frame times with durations, the same as the scheduler's. Without it,
// sixty steps of 1/60 s could add up to a hair under 1 s and cost a one-second action an extra
// frame.
constexpr double kEps = Scheduler::kTimeEpsilon;

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

// The cast is unchecked and relies on clone() of a finite action giving a finite action again.
RefPtr<FiniteTimeAction> FiniteTimeAction::cloneFinite() const {
    RefPtr<Action> c = clone();
    return RefPtr<FiniteTimeAction>(static_cast<FiniteTimeAction*>(c.get()));
}

// --- ActionInterval ---------------------------------------------------------------------------------

ActionInterval::ActionInterval(float duration) {
    // A negative duration becomes 0, which progress() and isDone() treat as already at the end.
    duration_ = std::max(0.0f, duration);
}

// Resetting the elapsed time lets the same object run again, as RepeatForever does with its inner
// action.
void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
}

float ActionInterval::progress() const {
    // Gives exactly 1 at the end, which the updates test for with t >= 1. The check for a zero
    // duration also keeps the division below from being 0 / 0.
    if (duration_ <= 0.0f || elapsed_ + kEps >= duration_) return 1.0f;
    return static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
}

void ActionInterval::step(float dt) {
    // A negative dt counts as 0, so progress does not run backwards.
    elapsed_ += std::max(0.0f, dt);
    update(progress());
}

bool ActionInterval::isDone() const {
    // The same test as in progress(), so the step after which this turns true has also delivered
    // update(1).
    return duration_ <= 0.0f || elapsed_ + kEps >= duration_;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    // Set before the update, so that if the update starts this action again, the reset of done_ is
    // not overwritten.
    done_ = true;
    update(1.0f);
}

// --- Sequence ---------------------------------------------------------------------------------------

Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions)
    : ActionInterval(0), actions_(std::move(actions)) {
    // Null entries are dropped here, so the loops below can use every child without a check.
    actions_.erase(std::remove(actions_.begin(), actions_.end(), nullptr), actions_.end());
    double t = 0;
    // ends_ holds the time at which each child finishes, counted from the start of the sequence:
    // durations 0.5, 0 and 1 give 0.5, 0.5 and 1.5.
    for (const auto& a : actions_) {
        t += a->getDuration();
        ends_.push_back(t);
    }
    duration_ = static_cast<float>(t);
}

RefPtr<Sequence> Sequence::createWithList(std::vector<RefPtr<FiniteTimeAction>> actions) {
    return RefPtr<Sequence>(new Sequence(std::move(actions)));
}

RefPtr<Action> Sequence::clone() const {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    // Children are copied, not shared, because each keeps the state of its own run, such as a
    // start position.
    for (const auto& a : actions_)
        copies.push_back(a->cloneFinite());
    return createWithList(std::move(copies));
}

// No child is started here. Each starts in update() when its turn comes, so a MoveTo begins where
// the child before it left the node.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Children before current_ were stopped as they finished and later ones have not started, so
    // at most one needs stopping.
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// One call can finish several children when a frame is long. With ends 0.5, 0.5 and 1.5 and t =
// 0.5, the time is 0.75: the first two children each get update(1) and a stop, and the third is
// started and placed at (0.75 - 0.5) / 1 = 0.25.
void Sequence::update(float t) {
    const double time = t >= 1.0f ? duration_ : static_cast<double>(t) * duration_;
    while (current_ < actions_.size()) {
        FiniteTimeAction* child = actions_[current_].get();
        if (!currentStarted_) {
            child->startWithTarget(target_);
            currentStarted_ = true;
        }
        const double end = ends_[current_];
        const double d = child->getDuration();
        if (time + kEps >= end) {
            child->update(1.0f);
            if (!target_) return;  // the child stopped us (its call-back removed the node)
            child->stop();
            currentStarted_ = false;
            ++current_;
            continue;
        }
        // end - d is the moment this child began, so the quotient is its own progress.
        child->update(d > 0 ? static_cast<float>((time - (end - d)) / d) : 1.0f);
        return;
    }
}

// --- Spawn ------------------------------------------------------------------------------------------

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions)
    : ActionInterval(0), actions_(std::move(actions)) {
    actions_.erase(std::remove(actions_.begin(), actions_.end(), nullptr), actions_.end());
    // The longest child sets the duration; shorter ones end earlier, inside update().
    for (const auto& a : actions_)
        duration_ = std::max(duration_, a->getDuration());
}

RefPtr<Spawn> Spawn::createWithList(std::vector<RefPtr<FiniteTimeAction>> actions) {
    return RefPtr<Spawn>(new Spawn(std::move(actions)));
}

RefPtr<Action> Spawn::clone() const {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    for (const auto& a : actions_)
        copies.push_back(a->cloneFinite());
    return createWithList(std::move(copies));
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // One flag per child, cleared when it ends, so that it is neither updated nor stopped a second
    // time.
    running_.assign(actions_.size(), 1);
    for (auto& a : actions_)
        a->startWithTarget(target);
}

void Spawn::stop() {
    // The size check covers a stop before the first start, when running_ is still empty.
    for (size_t i = 0; i < actions_.size(); ++i)
        if (i < running_.size() && running_[i]) actions_[i]->stop();
    running_.assign(actions_.size(), 0);
    ActionInterval::stop();
}

// Each child gets progress over its own duration. In a spawn of 2 s, t = 0.125 is 0.25 s, so a
// child of 0.5 s is at 0.5.
void Spawn::update(float t) {
    const double time = t >= 1.0f ? duration_ : static_cast<double>(t) * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!running_[i]) continue;
        const double d = actions_[i]->getDuration();
        // Also true for a child of zero duration, which keeps the division in the next line from
        // having a zero divisor.
        const bool ends = time + kEps >= d;
        actions_[i]->update(ends ? 1.0f : static_cast<float>(time / d));
        // stop() has already stopped the remaining children and cleared their flags by now.
        if (!target_) return;
        if (ends) {
            running_[i] = 0;
            actions_[i]->stop();
        }
    }
}

// --- Repeat -----------------------------------------------------------------------------------------

Repeat::Repeat(RefPtr<FiniteTimeAction> action, unsigned times)
    : ActionInterval(action ? action->getDuration() * static_cast<float>(times) : 0.0f),
      inner_(std::move(action)),
      times_(inner_ ? times : 0) {}

// A null action gives a repeat of zero duration with times_ at 0, and the methods below then leave
// inner_ alone.
RefPtr<Repeat> Repeat::create(RefPtr<FiniteTimeAction> action, unsigned times) {
    return RefPtr<Repeat>(new Repeat(std::move(action), times));
}

RefPtr<Action> Repeat::clone() const {
    return create(inner_ ? inner_->cloneFinite() : nullptr, times_);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    count_ = 0;
    innerRunning_ = false;
    // The first round starts here; update() starts the later ones.
    if (times_ > 0) {
        inner_->startWithTarget(target);
        innerRunning_ = true;
    }
}

void Repeat::stop() {
    if (innerRunning_) inner_->stop();
    innerRunning_ = false;
    ActionInterval::stop();
}

// With a 0.5 s action repeated 3 times and t = 0.8, the time is 1.2: the rounds ending at 0.5 and
// 1.0 are finished, and the third is placed at (1.2 - 1.0) / 0.5 = 0.4. An action of zero duration
// runs all its rounds in the first call.
void Repeat::update(float t) {
    if (times_ == 0) return;
    const double d = inner_->getDuration();
    const double time = t >= 1.0f ? static_cast<double>(duration_) : static_cast<double>(t) * duration_;
    // Finish every repetition the time has passed, then place the current one.
    while (count_ < times_ && (d <= 0 || time + kEps >= (count_ + 1) * d)) {
        inner_->update(1.0f);
        if (!target_) return;
        inner_->stop();
        innerRunning_ = false;
        ++count_;
        if (count_ < times_) {
            // A fresh start per round makes relative actions add up: MoveBy forgets what it
            // applied and moves on from where the node is.
            inner_->startWithTarget(target_);
            innerRunning_ = true;
        }
    }
    // d is above 0 here, since with d <= 0 the loop runs until count_ reaches times_.
    if (count_ < times_) inner_->update(static_cast<float>((time - count_ * d) / d));
}

// --- RepeatForever ----------------------------------------------------------------------------------

RefPtr<RepeatForever> RepeatForever::create(RefPtr<ActionInterval> action) {
    return RefPtr<RepeatForever>(new RepeatForever(std::move(action)));
}

RefPtr<Action> RepeatForever::clone() const {
    RefPtr<Action> c = inner_->clone();
    return create(RefPtr<ActionInterval>(static_cast<ActionInterval*>(c.get())));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    // With target_ already null the inner action is left alone, so a second stop does not reach
    // it.
    if (inner_ && target_) inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!inner_) return;
    // The inner action is stepped, not updated, because its elapsed time is needed below to find
    // the time left over.
    inner_->step(dt);
    if (!target_) return;
    if (inner_->isDone()) {
        // Carry the time past the end into the next round (at most one round per frame).
        double over = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target_);
        // An inner action of 1 s that reached 1.03 s begins its next round at 0.03 s, so loops do
        // not drift. If more than a round is left over, it stays in the elapsed time and later
        // frames work it off. The duration check keeps an action of zero length from running twice
        // in one frame.
        if (over > kEps && inner_->getDuration() > 0) inner_->step(static_cast<float>(over));
    }
}

// --- Ease -------------------------------------------------------------------------------------------

EaseRateAction::EaseRateAction(Kind kind, RefPtr<ActionInterval> action, float rate)
    : ActionInterval(action ? action->getDuration() : 0.0f),
      kind_(kind),
      inner_(std::move(action)),
      rate_(rate) {}

RefPtr<EaseRateAction> EaseRateAction::create(Kind kind, RefPtr<ActionInterval> action, float rate) {
    return RefPtr<EaseRateAction>(new EaseRateAction(kind, std::move(action), rate));
}

RefPtr<Action> EaseRateAction::clone() const {
    RefPtr<Action> c = inner_ ? inner_->clone() : nullptr;
    return create(kind_, RefPtr<ActionInterval>(static_cast<ActionInterval*>(c.get())), rate_);
}

// Maps progress to eased progress. With rate 2, In turns 0.5 into 0.25 and Out turns it into about
// 0.71. InOut eases each half separately: 0.25 is doubled to 0.5 and gives 0.125, and 0.75 is
// doubled to 1.5 and gives 0.875.
float EaseRateAction::ease(Kind kind, float t, float rate) {
    switch (kind) {
        case Kind::In:
            return exact::pow(t, rate);
        case Kind::Out:
            return exact::pow(t, 1.0f / rate);
        case Kind::InOut:
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * exact::pow(t, rate);
            return 1.0f - 0.5f * exact::pow(2.0f - t, rate);
    }
    // Reached for a kind without a case above: progress stays linear.
    return t;
}

void EaseRateAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void EaseRateAction::stop() {
    if (inner_ && target_) inner_->stop();
    ActionInterval::stop();
}

void EaseRateAction::update(float t) {
    // The end skips the power function, so the inner action gets exactly 1 and finishes on its end
    // values.
    if (inner_) inner_->update(t >= 1.0f ? 1.0f : ease(kind_, t, rate_));
}

// --- interval actions -------------------------------------------------------------------------------

RefPtr<DelayTime> DelayTime::create(float duration) {
    return RefPtr<DelayTime>(new DelayTime(duration));
}

RefPtr<MoveTo> MoveTo::create(float duration, const Vec2& position) {
    return RefPtr<MoveTo>(new MoveTo(duration, position));
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start, not at creation, so the move begins wherever the node is by then.
    start_ = target->getPosition();
}
void MoveTo::update(float t) {
    // Writes an absolute position, so whatever else moved the node since the last update is
    // overwritten.
    if (target_) target_->setPosition(Vec2(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t)));
}

RefPtr<MoveBy> MoveBy::create(float duration, const Vec2& delta) {
    return RefPtr<MoveBy>(new MoveBy(duration, delta));
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    applied_ = Vec2();
}
// Adds just the change since the last update, so several relative moves can run on one node
// together. With a delta of 100, t = 0.25 applies 25, and t = 0.4 then adds 15.
void MoveBy::update(float t) {
    if (!target_) return;
    Vec2 now = delta_ * t;
    target_->setPosition(target_->getPosition() + (now - applied_));
    applied_ = now;
}

RefPtr<JumpBy> JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    // At least one jump, whatever count is passed in.
    return RefPtr<JumpBy>(new JumpBy(duration, delta, height, std::max(1, jumps)));
}
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    applied_ = Vec2();
}
void JumpBy::update(float t) {
    if (!target_) return;
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    if (t >= 1.0f) frac = 0.0f;  // land exactly
    // 4f(1 - f) is a parabola that is 0 at both ends of a jump and 1 in its middle. With 2 jumps
    // and height 80, t = 0.125 gives f = 0.25 and a rise of 60, and t = 0.25 gives f = 0.5 and the
    // full 80.
    Vec2 now(delta_.x * t, height_ * 4.0f * frac * (1.0f - frac) + delta_.y * t);
    target_->setPosition(target_->getPosition() + (now - applied_));
    applied_ = now;
}

RefPtr<ScaleTo> ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}
RefPtr<ScaleTo> ScaleTo::create(float duration, float scaleX, float scaleY) {
    return RefPtr<ScaleTo>(new ScaleTo(duration, scaleX, scaleY));
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (target_) target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}

RefPtr<ScaleBy> ScaleBy::create(float duration, float scale) {
    return RefPtr<ScaleBy>(new ScaleBy(duration, scale));
}
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleBy::update(float t) {
    // The factor applies to the scale at the start, so it does not compound from frame to frame:
    // from 2 with factor 1.5, halfway is 2.5.
    if (target_) target_->setScale(lerp(startX_, startX_ * factor_, t), lerp(startY_, startY_ * factor_, t));
}

RefPtr<RotateBy> RotateBy::create(float duration, float deltaDegrees) {
    return RefPtr<RotateBy>(new RotateBy(duration, deltaDegrees));
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    // Counts from the angle at the start, unlike MoveBy, so two of these running together
    // overwrite each other instead of adding up.
    if (target_) target_->setRotation(start_ + delta_ * t);
}

RefPtr<RotateTo> RotateTo::create(float duration, float degrees) {
    return RefPtr<RotateTo>(new RotateTo(duration, degrees));
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateTo::update(float t) {
    // Interpolates the plain numbers and does not look for the shorter way round: from 350 to 10
    // it turns back through 180.
    if (target_) target_->setRotation(lerp(start_, end_, t));
}

RefPtr<FadeTo> FadeTo::create(float duration, uint8_t opacity) {
    return RefPtr<FadeTo>(new FadeTo(duration, opacity));
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}
void FadeTo::update(float t) {
    // Rounds to the nearest value instead of cutting off: halfway from 255 to 0 is 127.5, stored
    // as 128.
    if (target_) target_->setOpacity(static_cast<uint8_t>(std::lround(lerp(start_, end_, t))));
}

RefPtr<TintTo> TintTo::create(float duration, const Color3B& color) {
    return RefPtr<TintTo>(new TintTo(duration, color));
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}
void TintTo::update(float t) {
    if (!target_) return;
    // Each channel is blended on its own, in float, so falling values work as well as rising ones.
    auto c = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(lerp(a, b, t))); };
    target_->setColor(Color3B(c(start_.r, end_.r), c(start_.g, end_.g), c(start_.b, end_.b)));
}

RefPtr<Blink> Blink::create(float duration, int times) {
    // At least one blink, since update() divides by times_.
    return RefPtr<Blink>(new Blink(duration, std::max(1, times)));
}
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}
void Blink::stop() {
    // Puts back the visibility found at the start, so a blink cut short in a hidden half does not
    // leave the node hidden. It must run while target_ is still set.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}
void Blink::update(float t) {
    // The end is left to stop(), which restores the visibility.
    if (!target_ || t >= 1.0f) return;
    // Each blink is a hidden half followed by a shown half.
    float slice = 1.0f / static_cast<float>(times_);
    float m = std::fmod(t, slice);
    // With 4 blinks a slice is 0.25: t = 0.3 is 0.05 into its slice and hidden, t = 0.45 is 0.2
    // into it and shown.
    target_->setVisible(m > slice * 0.5f);
}

RefPtr<OrbitCamera> OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ,
                                        float deltaAngleZ, float angleX, float deltaAngleX) {
    RefPtr<OrbitCamera> a(new OrbitCamera(duration));
    a->radius_ = radius;
    a->deltaRadius_ = deltaRadius;
    a->angleZ_ = angleZ;
    a->deltaAngleZ_ = deltaAngleZ;
    a->angleX_ = angleX;
    a->deltaAngleX_ = deltaAngleX;
    return a;
}
RefPtr<Action> OrbitCamera::clone() const {
    return create(duration_, radius_, deltaRadius_, angleZ_, deltaAngleZ_, angleX_, deltaAngleX_);
}
void OrbitCamera::update(float t) {
    // The angles start from the values given to create(), not from the node's present ones.
    if (target_) target_->setOrbitAngles(angleZ_ + deltaAngleZ_ * t, angleX_ + deltaAngleX_ * t);
}

Animate::Animate(RefPtr<Animation> animation, float duration)
    : ActionInterval(duration), animation_(std::move(animation)) {}

RefPtr<Animate> Animate::create(RefPtr<Animation> animation) {
    // A null animation gives a null action; Sequence and Spawn drop such entries from their lists.
    if (!animation) return nullptr;
    // Read before the next line moves the pointer away, because the order in which arguments are
    // evaluated is not fixed.
    float d = animation->getDuration();
    return RefPtr<Animate>(new Animate(std::move(animation), d));
}
RefPtr<Action> Animate::clone() const {
    // The copy shares the animation; what changes during a run is kept in the Animate itself.
    return create(animation_);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // -1 matches no frame, so the first update sets a texture.
    shownIndex_ = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    // The name stays empty for a node that is not a sprite, and stop() then restores nothing.
    originalFrame_ = sprite ? sprite->getTextureFile() : std::string();
}

void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (sprite && animation_->getRestoreOriginalFrame() && !originalFrame_.empty())
        sprite->setTexture(originalFrame_);
    ActionInterval::stop();
}

// Spreads t over all frames of all loops. With 4 frames and 2 loops the total is 8: t = 0.6 gives
// 4.8, so i = 4 and index 0, the first frame of the second loop. At t = 1 the cap at 7 holds the
// last frame, index 3, instead of wrapping to the first.
void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    // A loop count of 0 is taken as 1, so total - 1 cannot wrap below zero.
    const size_t total = frames.size() * std::max(1u, animation_->getLoops());
    // A hair of slack so a frame boundary reached by summed frame times counts as reached.
    size_t i = std::min(total - 1, static_cast<size_t>(std::floor(static_cast<double>(t) * total + 1e-4)));
    int index = static_cast<int>(i % frames.size());
    // The texture is set when the frame changes, not on each update.
    if (index != shownIndex_) {
        sprite->setTexture(frames[static_cast<size_t>(index)]);
        shownIndex_ = index;
    }
}

// --- instant actions --------------------------------------------------------------------------------

RefPtr<Show> Show::create() {
    return RefPtr<Show>(new Show());
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

RefPtr<Hide> Hide::create() {
    return RefPtr<Hide>(new Hide());
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

RefPtr<Place> Place::create(const Vec2& position) {
    return RefPtr<Place>(new Place(position));
}
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

RefPtr<RemoveSelf> RemoveSelf::create() {
    return RefPtr<RemoveSelf>(new RemoveSelf());
}
void RemoveSelf::update(float) {
    // Can stop the very containers that are running this action, which is why they look at target_
    // after a child's update.
    if (target_) target_->removeFromParent();
}

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) {
    return RefPtr<CallFunc>(new CallFunc(std::move(fn)));
}
void CallFunc::update(float) {
    // An empty function is skipped. The call may remove the node, so nothing here touches the
    // target afterwards.
    if (fn_) fn_();
}

}  // namespace engine
