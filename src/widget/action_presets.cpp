/*
 * Builds stock motion effects out of engine actions and keeps named frame animations in the
 * engine's shared cache. The effect factories turn their arguments into step times and offsets and
 * hand back an action that has not started; the caller runs it on a node. BoundRounds differs in
 * that it holds its two actions itself and runs them in turn. The animation helpers share state
 * through the cache: a name has to be registered before getAnimate gives an action for it, and the
 * setters pass over an unknown name in silence.
 */
#include "widget/action_presets.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/exact_math.h"
#include "engine/log.h"
#include "engine/random.h"

using namespace engine;

namespace {

// A call-back that keeps its target alive while the action exists.
RefPtr<CallFunc> callBack(lib::tool::Callback callback, Ref* target) {
    // The lambda never reads keep; capturing it is what ties the target's life to the action, as
    // the callback itself may hold only a bare pointer. An empty callback makes a step that does
    // nothing.
    RefPtr<Ref> keep(target);
    return CallFunc::create([keep, callback] {
        if (callback) callback();
    });
}

}  // namespace

namespace data {

RefPtr<Sequence> ActionBound::createAction(float duration, float delay, int repeat) {
    // The scale steps take 4 + 2 + 2 + 2 + 1 = 11 units. With the default 0.55 s a unit is 0.05 s,
    // so the first swell lasts 0.2 s and the last settling 0.05 s.
    const float u = duration / 11.0f;
    // Half the rest goes before the bounce and half after, so repeated cycles lie a full delay
    // apart, while the first bounce waits only half of it.
    const float h = delay * 0.5f;
    auto cycle =
        Sequence::create(DelayTime::create(h), ScaleTo::create(4 * u, 1.5f), ScaleTo::create(2 * u, 0.7f),
                         ScaleTo::create(2 * u, 1.1f), ScaleTo::create(2 * u, 0.9f), ScaleTo::create(u, 1.0f),
                         DelayTime::create(h));
    // A negative repeat is raised to 0, since the cast to unsigned would turn it into a huge
    // count.
    return Sequence::create(Repeat::create(cycle, static_cast<unsigned>(std::max(0, repeat))));
}

// onEnd_ carries a bare pointer to the owner, so a held round that still has a target must be
// stopped before that owner is gone.
BoundRounds::~BoundRounds() {
    for (const RefPtr<Action>& round : rounds_)
        if (round && round->getTarget()) round->getTarget()->stopAction(round.get());
}

// Needs onEnd_ already set, which run() does before it calls start().
RefPtr<Action> BoundRounds::makeRound() const {
    return Sequence::create(ActionBound::createAction(), CallFunc::create(onEnd_));
}

void BoundRounds::start(Node* target) {
    for (RefPtr<Action>& round : rounds_)
        if (!round) round = makeRound();
    RefPtr<Action>& round = rounds_[next_];
    // The turn passes on before the round runs: 0, 1, 0 and so on. The reference above still names
    // the round picked for this call.
    next_ ^= 1;
    // A round still running (started again from outside its end) is left to finish; a new one takes over.
    if (round->getTarget()) round = makeRound();
    target->runAction(round.get());
}

}  // namespace data

namespace lib::tool {

RefPtr<Sequence> ActionFall::createRainAction(Vec2 target, float duration) {
    return Sequence::create(EaseIn::create(MoveTo::create(duration, target), 2.0f));
}

RefPtr<Sequence> ActionFall::createSnowAction(Vec2, float) {
    return nullptr;
}

RefPtr<Sequence> ActionShake::createAction(float duration, float amplitude, Callback callback, Ref* target,
                                           float angleDegrees) {
    const float q = duration * 0.25f;
    const float theta = static_cast<float>(angleDegrees * std::numbers::pi / 180.0);
    const Vec2 v(amplitude * 0.5f * engine::exact::cos(theta), amplitude * 0.5f * engine::exact::sin(theta));
    std::vector<RefPtr<FiniteTimeAction>> steps = {MoveBy::create(q, v), MoveBy::create(2 * q, v * -2.0f),
                                                   MoveBy::create(q, v)};
    if (target) steps.push_back(callBack(std::move(callback), target));
    return Sequence::createWithList(std::move(steps));
}

// The zero-length FadeIn makes the node opaque first, so the fade starts from full whatever an
// earlier effect left. The fade outlasts the move by 0.1 s, which keeps the node faintly visible
// on arrival.
RefPtr<Sequence> ActionAbsorb::createAction(float duration, Vec2 target) {
    return Sequence::create(FadeIn::create(0.0f),
                            Spawn::create(EaseOut::create(MoveTo::create(duration, target), 2.0f),
                                          FadeOut::create(duration + 0.1f), ScaleTo::create(duration, 0.1f)));
}

RefPtr<Spawn> ActionBomb::createAction(float duration, float distanceA, float distanceB, float angleFrom,
                                       float angleTo) {
    // Two separate statements fix which draw goes to the distance and which to the angle; as
    // arguments of one call their order would be open.
    const double u1 = engine::random::nextUnit();
    const double u2 = engine::random::nextUnit();
    // A draw of 0 gives distanceB and draws towards 1 approach distanceA, whichever is larger:
    // with 100 and 40, a draw of 0.25 gives 55.
    const float distance = static_cast<float>(distanceB + u1 * (distanceA - distanceB));
    const float angle =
        static_cast<float>((angleFrom + u2 * (angleTo - angleFrom)) * std::numbers::pi / 180.0);
    return Spawn::create(EaseOut::create(MoveBy::create(duration, Vec2(distance * engine::exact::cos(angle),
                                                                       distance * engine::exact::sin(angle))),
                                         2.0f),
                         FadeOut::create(duration + 0.1f));
}

RefPtr<Spawn> ActionBomb::createScaleAction(float duration, float scale, Ref*, Callback) {
    // No call-back is attached in either form.
    return Spawn::create(EaseOut::create(ScaleTo::create(duration, scale), 2.0f),
                         FadeOut::create(duration + 0.1f));
}

// Turns the node from facing the viewer to edge-on, from 0 to 90 degrees or, reversed, from 360 to
// 270. It is hidden before the callback runs, so the callback can bring in another face at the
// moment nothing shows.
RefPtr<Sequence> ActionCamera::createFlatToSharpAction(float duration, Callback callback, Ref* target,
                                                       bool reverse) {
    const float start = reverse ? 360.0f : 0.0f;
    const float change = reverse ? -90.0f : 90.0f;
    return Sequence::create(OrbitCamera::create(duration, 1, 0, start, change, 0, 0), Hide::create(),
                            callBack(std::move(callback), target));
}

// The second half of a flip: from edge-on at 270 to 360, or reversed from 90 to 0. Show comes
// first because the first half leaves its node hidden. The callback is attached only when there is
// a target.
RefPtr<Sequence> ActionCamera::createSharpToFlatAction(float duration, Callback callback, Ref* target,
                                                       bool reverse) {
    const float start = reverse ? 90.0f : 270.0f;
    const float change = reverse ? -90.0f : 90.0f;
    std::vector<RefPtr<FiniteTimeAction>> steps = {Show::create(),
                                                   OrbitCamera::create(duration, 1, 0, start, change, 0, 0)};
    if (target) steps.push_back(callBack(std::move(callback), target));
    return Sequence::createWithList(std::move(steps));
}

// --- animations -------------------------------------------------------------------------------------

void SpriteAnimationCreator::registerAnimation(const std::vector<std::string>& files, const std::string& name,
                                               float seconds, bool) {
    // The first registration of a name wins; other files or timing need removeAnimation first.
    if (isRegisterAnimation(name)) return;
    if (files.empty()) {
        engine::log("animation %s: no frames", name.c_str());
        return;
    }
    // seconds is the length of one whole pass: 0.6 s over 12 files gives 0.05 s a frame. The empty
    // list was turned away above, so the divisor is at least 1.
    auto anim = Animation::create(files, seconds / static_cast<float>(files.size()));
    anim->setRestoreOriginalFrame(false);
    AnimationCache::getInstance()->addAnimation(anim, name);
}

std::vector<std::string> SpriteAnimationCreator::getImageList(const std::string& format, int from, int to) {
    std::vector<std::string> names;
    const int lo = std::min(from, to), hi = std::max(from, to);
    char buf[128];
    // Counts upwards even when the bounds come reversed: 1, 4 and 4, 1 both give 1, 2, 3, and
    // equal bounds give an empty list. The format must take exactly one int, and a name is cut at
    // 127 characters.
    for (int i = lo; i < hi; ++i) {
        std::snprintf(buf, sizeof buf, format.c_str(), i);
        names.emplace_back(buf);
    }
    return names;
}

Animation* SpriteAnimationCreator::getAnimation(const std::string& name) {
    return AnimationCache::getInstance()->getAnimation(name);
}

bool SpriteAnimationCreator::isRegisterAnimation(const std::string& name) {
    return getAnimation(name) != nullptr;
}

void SpriteAnimationCreator::removeAnimation(const std::string& name) {
    AnimationCache::getInstance()->removeAnimation(name);
}

// Null when the name is not registered, so callers must check before running it.
RefPtr<Animate> SpriteAnimationCreator::getAnimate(const std::string& name) {
    Animation* a = getAnimation(name);
    return a ? Animate::create(a) : nullptr;
}

// Changes the cached animation that everyone using the name shares. The divisor is held to at
// least 1 in case it has no frames.
void SpriteAnimationCreator::setSecond(const std::string& name, float seconds) {
    if (Animation* a = getAnimation(name))
        a->setDelayPerUnit(seconds / static_cast<float>(std::max<size_t>(1, a->getFrames().size())));
}

void SpriteAnimationCreator::setLoop(const std::string& name, int loops) {
    if (Animation* a = getAnimation(name)) a->setLoops(static_cast<unsigned>(std::max(0, loops)));
}

void SpriteAnimationCreator::setLastImage(const std::string& name, bool flag) {
    if (Animation* a = getAnimation(name)) a->setRestoreOriginalFrame(flag);
}

}  // namespace lib::tool

namespace lib {

// One cycle lasts fadeTime + 2 * wait, and delay is spent once, ahead of the first: 0.4, 0.1 and a
// count of 3 make 1.8 s after the delay. The plain form ends faded out; the reverse form starts by
// fading out and ends visible.
RefPtr<Sequence> ActionFade::createBlinkAction(float fadeTime, float wait, int count, float delay,
                                               bool reverse) {
    const float h = fadeTime * 0.5f;
    RefPtr<Sequence> cycle = reverse ? Sequence::create(FadeOut::create(h), DelayTime::create(wait),
                                                        FadeIn::create(h), DelayTime::create(wait))
                                     : Sequence::create(FadeIn::create(h), DelayTime::create(wait),
                                                        FadeOut::create(h), DelayTime::create(wait));
    return Sequence::create(DelayTime::create(delay),
                            Repeat::create(cycle, static_cast<unsigned>(std::max(0, count))));
}

}  // namespace lib
