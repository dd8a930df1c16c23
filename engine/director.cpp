/*
 * Runs the game a frame at a time over a stack of scenes and fits the design area into the
 * drawable. Replace, push and pop only append to a queue; after touches, actions and scheduled
 * callbacks the frame takes the queue over, and each request either switches at once or starts a
 * fade. A fade leaves the stack alone until it finishes, so meanwhile the running scene is the
 * fade and not the stack's top. Whatever changes the stack must set the running scene with it.
 */
#include "engine/director.h"

#include <algorithm>
#include <cmath>

#include "engine/board_client.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/run_record.h"
#include "engine/settings_store.h"
#include "engine/texture.h"

namespace engine {

// --- Viewport ---------------------------------------------------------------------------------------

Vec2 Viewport::pixelToDesign(Vec2 pixel, Size designSize) const {
    // The border comes off before the division and y is flipped: with scale 2, offsetY 100 and a
    // design 300 high, pixel row 100 gives 300 (the top edge) and row 700 gives 0.
    return {(pixel.x - offsetX) / scale, designSize.y - (pixel.y - offsetY) / scale};
}

Vec2 Viewport::designToPixel(Vec2 design, Size designSize) const {
    return {design.x * scale + offsetX, (designSize.y - design.y) * scale + offsetY};
}

// --- TransitionFade ---------------------------------------------------------------------------------

RefPtr<TransitionFade> TransitionFade::create(float duration, Scene* incoming, Scene* outgoing, Mode mode,
                                              Color3B color) {
    RefPtr<TransitionFade> t(new TransitionFade());
    if (!t->init()) return nullptr;
    t->in_ = incoming;
    t->out_ = outgoing;
    t->mode_ = mode;
    t->duration_ = duration;
    t->color_ = color;
    return t;
}

// Rises to 1 at half time and falls back: for a duration of 1, elapsed 0.25 and 0.75 both give
// 0.5. The clamp covers a last step that overshoots the duration.
float TransitionFade::getFadeOpacity() const {
    if (duration_ <= 0) return 0.0f;
    double half = duration_ * 0.5;
    double a = elapsed_ < half ? elapsed_ / half : 1.0 - (elapsed_ - half) / half;
    return static_cast<float>(std::clamp(a, 0.0, 1.0));
}

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentTransform, float parentOpacity) {
    // The scenes swap at the moment the colour is opaque, which hides the cut; this half must stay
    // the same as the one in getFadeOpacity.
    Scene* shown = elapsed_ < duration_ * 0.5 ? out_.get() : in_.get();
    if (shown) shown->visit(renderer, parentTransform, parentOpacity);
    float a = getFadeOpacity();
    if (a <= 0) return;
    Size s = Director::getInstance()->getVisibleSize();
    Color4B c(color_, static_cast<uint8_t>(std::lround(a * 255.0f)));
    Vertex v[4] = {{parentTransform.apply({0, 0}), c, 0, 1},
                   {parentTransform.apply({s.x, 0}), c, 1, 1},
                   {parentTransform.apply({0, s.y}), c, 0, 0},
                   {parentTransform.apply({s.x, s.y}), c, 1, 0}};
    renderer.drawQuads(nullptr, v, 1);
}

// --- Director ---------------------------------------------------------------------------------------

namespace {
Director* g_director = nullptr;
}

Director* Director::getInstance() {
    // Never destroyed at exit: nodes released during static destruction still call into it.
    if (!g_director) g_director = new Director();
    return g_director;
}

void Director::resetInstance() {
    if (g_director) {
        // Purged while still the current instance, so scenes that call getInstance() on their way
        // out reach this director; the pointer is cleared before the delete so that nothing gets a
        // half-destroyed one.
        g_director->purge();
        Director* old = g_director;
        g_director = nullptr;
        delete old;
    }
}

Director::Director() {
    // g_director is not assigned yet, so nothing reached from here may call getInstance(): it
    // would construct another director.
    computeViewport();
}

Director::~Director() = default;

void Director::purge() {
    requests_.clear();
    // The incoming scene of a fade has been entered but is not on the stack, so the loop below
    // would miss it. The outgoing one still is on the stack.
    if (transition_) {
        Scene* in = transition_->getInScene();
        if (in && in->isRunning()) {
            in->onExit();
            in->cleanup();
        }
    }
    transition_.reset();
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        if ((*it)->isRunning()) (*it)->onExit();
        (*it)->cleanup();
    }
    stack_.clear();
    running_.reset();
    touches_.reset();
}

void Director::stopAnimation() {
    RunRecorder::instance().noteLifecycle(false);
    animating_ = false;
}

void Director::startAnimation() {
    // Noted before the early return, so a start while already running is recorded too, though it
    // does not zero the next dt.
    RunRecorder::instance().noteLifecycle(true);
    if (animating_) return;
    animating_ = true;
    nextDtZero_ = true;
}

void Director::mainLoop(float dt) {
    // Requests made while stopped stay queued, and the frame is neither recorded nor counted.
    if (!animating_ || ended_) return;
    // As the loop gave it: a replay hands the same value to this same check.
    RunRecorder::instance().noteFrame(dt);
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    if (nextDtZero_) {
        dt = 0.0f;
        nextDtZero_ = false;
    }
    ++frames_;
    scheduler_.beginFrame();
    actionManager_.beginFrame();

    // During a fade neither scene gets touches; those queued are dropped, not saved for
    // afterwards.
    if (transition_)
        touches_.discardQueued();
    else
        touches_.dispatch();
    actionManager_.update(dt);
    scheduler_.update(dt);

    // Advanced before the requests are applied, so a fade begun in this frame takes its first step
    // in the next one.
    if (transition_) {
        transition_->advance(dt);
        if (transition_->isFinished()) finishTransition();
    }
    applyRequests();
    if (sceneChanged_) {
        // The scenes that went are released by now: what they alone showed can go too.
        sceneChanged_ = false;
        TextureCache::getInstance()->removeUnusedTextures();
    }
    // A store that could not save tries again now and then (nothing when all is well).
    SettingsStore::getInstance()->retryIfDue();
    // The leaderboard's sender has its log lines and the run's standing printed here (nothing without one).
    BoardClient::frame();
    if (frameEndHook_) frameEndHook_();
}

void Director::applyPendingChanges() {
    // sceneChanged_ stays set here; the unused textures go in the next mainLoop that runs.
    applyRequests();
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    // With a scene already on the stack this is only a queued replace without a fade; just the
    // first scene is entered inside the call.
    if (!stack_.empty()) {
        replaceScene(scene);
        return;
    }
    stack_.emplace_back(scene);
    running_ = scene;
    scene->onEnter();
}

void Director::replaceScene(Scene* scene, float fadeSeconds, Color3B fadeColor) {
    if (!scene) {
        log("director: replaceScene with no scene ignored");
        return;
    }
    requests_.push_back({Request::Kind::Replace, RefPtr<Scene>(scene), fadeSeconds, fadeColor});
}

void Director::pushScene(Scene* scene, float fadeSeconds, Color3B fadeColor) {
    if (!scene) {
        log("director: pushScene with no scene ignored");
        return;
    }
    requests_.push_back({Request::Kind::Push, RefPtr<Scene>(scene), fadeSeconds, fadeColor});
}

void Director::popScene() {
    // The depth is checked when the request is applied, so a pop may follow a push queued in the
    // same frame.
    requests_.push_back({Request::Kind::Pop, nullptr, 0.0f, Color3B::BLACK});
}

void Director::applyRequests() {
    // Requests made while applying (a scene's init asking for another) wait for the next frame.
    std::vector<Request> pending;
    pending.swap(requests_);
    for (const Request& r : pending)
        apply(r);
}

void Director::finishTransition() {
    // The local reference keeps both scenes alive to the end of this function, even once the stack
    // has let the outgoing one go.
    RefPtr<TransitionFade> t = std::move(transition_);
    Scene* out = t->getOutScene();
    if (out) {
        if (out->isRunning()) out->onExit();
        // A pushed-over scene only exits: it stays on the stack without cleanup, since a later pop
        // enters it again.
        if (t->getMode() == TransitionFade::Mode::Replace) out->cleanup();
    }
    if (t->getMode() == TransitionFade::Mode::Replace) {
        if (!stack_.empty()) stack_.pop_back();
    }
    // No onEnter here: apply called it when the fade began.
    stack_.emplace_back(t->getInScene());
    running_ = stack_.back();
    sceneChanged_ = true;
}

void Director::apply(const Request& r) {
    // Must come before `current` is read. With fading replaces to B and then C in one frame, the
    // first starts the fade to B, the second completes it and then fades from B to C.
    if (transition_) finishTransition();  // a new change completes the one in progress
    Scene* current = stack_.empty() ? nullptr : stack_.back().get();

    if (r.kind == Request::Kind::Pop) {
        if (stack_.size() <= 1) {
            log("director: popScene with no pushed scene ignored");
            return;
        }
        // Holds the scene through onExit and cleanup after the stack has dropped it.
        RefPtr<Scene> top = stack_.back();
        stack_.pop_back();
        if (top->isRunning()) top->onExit();
        top->cleanup();
        running_ = stack_.back();
        running_->onEnter();
        sceneChanged_ = true;
        return;
    }

    // With nothing to leave, replace and push do the same and a fade is ignored.
    if (!current) {
        stack_.push_back(r.scene);
        running_ = r.scene;
        r.scene->onEnter();
        return;
    }

    const auto mode =
        r.kind == Request::Kind::Replace ? TransitionFade::Mode::Replace : TransitionFade::Mode::Push;
    if (r.fade > 0.0f) {
        // The outgoing scene is not exited and the stack keeps its depth; finishTransition does
        // both parts later.
        transition_ = TransitionFade::create(r.fade, r.scene.get(), current, mode, r.color);
        running_ = transition_;
        r.scene->onEnter();  // the incoming scene runs (and builds itself) during the fade
        return;
    }
    if (current->isRunning()) current->onExit();
    if (mode == TransitionFade::Mode::Replace) {
        // `current` is a raw pointer, so it is cleaned up before the stack gives up its reference.
        current->cleanup();
        stack_.pop_back();
    }
    stack_.push_back(r.scene);
    running_ = r.scene;
    r.scene->onEnter();
    sceneChanged_ = true;
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    if (width <= 0 || height <= 0) {
        log("director: design resolution %gx%g ignored", width, height);
        return;
    }
    design_ = Size(width, height);
    designSet_ = true;
    computeViewport();
}

void Director::setFrameSize(float widthPixels, float heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0) return;  // minimised windows report 0
    frame_ = Size(widthPixels, heightPixels);
    // Without a design resolution the design follows each new frame size, which gives scale 1 and
    // no borders.
    if (!designSet_) design_ = frame_;
    computeViewport();
}

// The smaller ratio wins so that both sides fit: a 1000x800 frame and a 500x300 design give min(2,
// 2.67) = 2, an area of 1000x600 and borders of 100 above and below.
void Director::computeViewport() {
    // Nothing to fit before the first frame size.
    float s = design_.x > 0 && design_.y > 0 ? std::min(frame_.x / design_.x, frame_.y / design_.y) : 1.0f;
    viewport_.scale = s;
    viewport_.width = design_.x * s;
    viewport_.height = design_.y * s;
    viewport_.offsetX = (frame_.x - viewport_.width) * 0.5f;
    viewport_.offsetY = (frame_.y - viewport_.height) * 0.5f;
    // Images come at the density that fits the pixels a design unit now takes.
    TextureCache::getInstance()->setScreenScale(s);
}

void Director::drawScene(Renderer& renderer) {
    // During a fade this is the TransitionFade, whose visit picks the scene to show. The texture
    // cache's frame ends even when there is nothing to draw.
    if (running_) running_->visit(renderer, AffineTransform::identity(), 1.0f);
    TextureCache::getInstance()->endFrame();
}

}  // namespace engine
