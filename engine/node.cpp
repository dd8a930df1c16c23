/*
 * Keeps a tree of nodes and turns it into drawing, enter and exit events, touch registration,
 * actions and timed callbacks. Parents own their children through counted references, while a
 * child points back with a plain pointer that is cleared when the two part. Adding or reordering
 * only marks the child list dirty, and the next reader that needs the order sorts it. Drawing
 * walks down from the root, combining each node's transform and opacity with what its parent
 * passed. Actions and callbacks live in the director's manager and scheduler, filed under the
 * node, so they must be removed there as well.
 */
#include "engine/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/action.h"
#include "engine/action_manager.h"
#include "engine/director.h"
#include "engine/exact_math.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/scheduler.h"
#include "engine/touch.h"

namespace engine {

RefPtr<Node> Node::create() {
    return createWithInit<Node>();
}

Node::Node() = default;

Node::~Node() {
    // Nothing may call into a node that is gone.
    Director* d = Director::getInstance();
    d->getActionManager()->removeAllActionsFromTarget(this);
    d->getScheduler()->unscheduleAll(this);
    // Children held elsewhere outlive this node, so their plain parent pointer must not be left
    // behind.
    for (auto& c : children_)
        c->parent_ = nullptr;
}

// --- tree -------------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // The null checks are needed here because the child's own z and tag are read before the
    // three-argument overload can reject it. Both short forms end in that virtual overload, so
    // overriding it catches them too.
    addChild(child, child ? child->z_ : 0, child ? child->tag_ : INVALID_TAG);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->tag_ : INVALID_TAG);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        log("node: addChild with no child ignored");
        return;
    }
    if (child->parent_ || child == this) {
        log("node: addChild of a node that already has a parent ignored (tag %d)", child->tag_);
        return;
    }
    child->parent_ = this;
    child->z_ = localZOrder;
    child->tag_ = tag;
    // The number comes from this parent's counter, so it is comparable among siblings only.
    child->arrival_ = nextArrival_++;
    children_.emplace_back(child);
    childrenDirty_ = true;
    // Entering comes last, so the child's onEnter already finds its parent, z, tag and place in
    // the list. Under a parent that is not running, the child waits for the parent's onEnter.
    if (running_) child->onEnter();
}

void Node::sortChildren() const {
    if (!childrenDirty_) return;
    // Children (z 0, arrival 0), (z 1, arrival 1) and (z 0, arrival 2) end up as arrivals 0, 2, 1.
    std::stable_sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        if (a->z_ != b->z_) return a->z_ < b->z_;
        return a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

// The result is the live list, not a snapshot. Copy it before running code that may add or remove
// children, as onEnter does.
const std::vector<RefPtr<Node>>& Node::getChildren() const {
    sortChildren();
    return children_;
}

// With duplicate tags the first child in drawing order wins. INVALID_TAG is compared like any
// other value, so it finds the first untagged child.
Node* Node::getChildByTag(int tag) const {
    sortChildren();
    for (const auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

void Node::detachChild(size_t index, bool cleanup) {
    RefPtr<Node> child = children_[index];  // alive until we are done with it
    // The child leaves the list before its callbacks run, so index is not used again and those
    // callbacks may change the list. The parent pointer is cleared last, which lets onExit and
    // cleanup still reach the parent.
    children_.erase(children_.begin() + static_cast<long>(index));
    if (child->running_) child->onExit();
    // Without cleanup the child's actions and callbacks stay registered, for a node that is to be
    // added again.
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            detachChild(i, cleanup);
            // Stop here: the indexes have shifted, and the child's callbacks may have changed the
            // list further.
            return;
        }
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

// The parent may hold the last reference, so this node can be destroyed by the time the call
// returns.
void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this, true);
}

void Node::removeAllChildren() {
    // A child's onExit may touch the list, so take it first.
    std::vector<RefPtr<Node>> old;
    // During the callbacks the node already counts no children. A child added by one of them goes
    // into the fresh list and stays.
    old.swap(children_);
    for (auto& c : old) {
        if (c->running_) c->onExit();
        c->cleanup();
        c->parent_ = nullptr;
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    child->z_ = localZOrder;
    // A new arrival number puts the child behind its siblings of equal z, so it draws after them
    // even when its z has not changed.
    child->arrival_ = nextArrival_++;
    childrenDirty_ = true;
}

// Without a parent there is no order to update; the stored z is used later by the addChild that
// takes no z.
void Node::setLocalZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        z_ = z;
}

// --- transform --------------------------------------------------------------------------------------

void Node::setPosition(const Vec2& p) {
    position_ = p;
}
void Node::setAnchorPoint(const Vec2& a) {
    anchor_ = a;
}
void Node::setContentSize(const Size& s) {
    contentSize_ = s;
}
void Node::setScale(float s) {
    scaleX_ = scaleY_ = s;
}
void Node::setScaleX(float s) {
    scaleX_ = s;
}
void Node::setScaleY(float s) {
    scaleY_ = s;
}
// Goes through the virtual per-axis setters, unlike the one-factor setScale, which writes both
// fields itself.
void Node::setScale(float sx, float sy) {
    setScaleX(sx);
    setScaleY(sy);
}
void Node::setRotation(float degrees) {
    rotation_ = degrees;
}

void Node::setOrbitAngles(float angleZ, float angleX) {
    orbitZ_ = angleZ;
    orbitX_ = angleX;
}

AffineTransform Node::getNodeToParentTransform() const {
    // position * rotation * scale * (move the anchor to the origin) * orbit flip about the centre
    const float ax = anchor_.x * contentSize_.x;
    const float ay = anchor_.y * contentSize_.y;
    const float r = -rotation_ * std::numbers::pi_v<float> / 180.0f;  // clockwise on screen
    // Zero rotation skips the trigonometry and gives exactly 1 and 0.
    const float c = rotation_ == 0.0f ? 1.0f : exact::cos(r), s = rotation_ == 0.0f ? 0.0f : exact::sin(r);
    AffineTransform rs{c * scaleX_, s * scaleX_, -s * scaleY_, c * scaleY_, 0, 0};
    AffineTransform t =
        AffineTransform::translation(position_.x, position_.y) * rs * AffineTransform::translation(-ax, -ay);
    if (orbitZ_ != 0.0f || orbitX_ != 0.0f) {
        const float deg = std::numbers::pi_v<float> / 180.0f;
        const float fx = exact::cos(orbitZ_ * deg), fy = exact::cos(orbitX_ * deg);
        const float cx = contentSize_.x * 0.5f, cy = contentSize_.y * 0.5f;
        // Scales by the cosines while holding the centre still. For width 100 and a z angle of
        // 180, fx is -1 and the shift is 50 + 50 = 100, so x = 0 lands on 100 and x = 50 stays.
        // Being the rightmost factor, it acts on local points before the anchor shift.
        t = t * AffineTransform{fx, 0, 0, fy, cx - fx * cx, cy - fy * cy};
    }
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor's transform is multiplied on the left, so it applies after those nearer the
    // node. Nothing is cached: every call walks up to the root.
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return getNodeToWorldTransform().apply(local);
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return getWorldToNodeTransform().apply(world);
}

// Covers this node's own content size; children reaching outside it are not counted.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.x, contentSize_.y));
}

// --- running state ----------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so a child added from one of their callbacks is entered by
    // addChild.
    running_ = true;
    // A copy, because a child's onEnter may change the list; its references also keep removed
    // children alive through the loop.
    std::vector<RefPtr<Node>> kids = getChildren();
    // Children that were moved away meanwhile, or already entered through addChild, are skipped.
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    // Cleared first, so a child added during the exit is not entered.
    running_ = false;
    std::vector<RefPtr<Node>> kids = getChildren();
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

// Reaches the whole subtree whether or not it is running, and leaves the tree and the running
// flags alone.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<RefPtr<Node>> kids = children_;
    for (auto& c : kids)
        c->cleanup();
}

// --- actions ----------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        log("node: runAction with no action ignored (tag %d)", tag_);
        return nullptr;
    }
    RefPtr<Action> run(action);
    if (action->getTarget()) {
        // Already running somewhere: run a copy rather than steal it.
        log("node: action already running on another node; running a copy (tag %d)", tag_);
        // The caller's action keeps its old target, even if that is this very node. To stop the
        // new run, use the returned pointer, not the one passed in.
        run = action->clone();
    }
    Director::getInstance()->getActionManager()->addAction(run.get(), this);
    // The local reference ends here, so the returned pointer is good only while something else
    // holds the action.
    return run.get();
}

void Node::stopAllActions() {
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // The target check keeps one node from stopping another node's action.
    if (action && action->getTarget() == this)
        Director::getInstance()->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

int Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- scheduling -------------------------------------------------------------------------------------

void Node::scheduleSelector(ScheduleSelector selector, float interval, bool once, float delay) {
    // Member callbacks are identified by node and selector, with no key. Unscheduling and the
    // scheduled query must build the same pair to find the entry.
    Director::getInstance()->getScheduler()->schedule(this, {selector, {}}, nullptr, interval, once, delay);
}

void Node::unscheduleSelector(ScheduleSelector selector) {
    Director::getInstance()->getScheduler()->unschedule(this, {selector, {}});
}

bool Node::isSelectorScheduled(ScheduleSelector selector) const {
    return Director::getInstance()->getScheduler()->isScheduled(this, {selector, {}});
}

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval) {
    // Keyed callbacks are the mirror case: a null selector plus the key, with the function passed
    // along separately.
    Director::getInstance()->getScheduler()->schedule(this, {nullptr, key}, std::move(callback), interval,
                                                      false, 0);
}

void Node::scheduleOnce(std::function<void(float)> callback, const std::string& key, float delay) {
    Director::getInstance()->getScheduler()->schedule(this, {nullptr, key}, std::move(callback), 0, true,
                                                      delay);
}

void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler()->unschedule(this, {nullptr, key});
}

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(this, {nullptr, key});
}

void Node::unscheduleAllCallbacks() {
    Director::getInstance()->getScheduler()->unscheduleAll(this);
}

// --- drawing ----------------------------------------------------------------------------------------

AffineTransform Node::getDrawTransform(const AffineTransform& parentTransform) const {
    return parentTransform * getNodeToParentTransform();
}

float Node::getDrawOpacity(float parentOpacity) const {
    // Opacity 128 under a parent value of 0.5 gives about 0.25.
    return parentOpacity * (static_cast<float>(opacity_) / 255.0f);
}

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform, float parentOpacity) {
    // Hiding a node hides its whole subtree, since the children are reached only from here.
    if (!visible_) return;
    visitChildren(renderer, getDrawTransform(parentTransform), getDrawOpacity(parentOpacity), true);
}

void Node::visitChildren(Renderer& renderer, const AffineTransform& transform, float opacity, bool drawSelf) {
    // With cascading off, children start again from 1, which drops the opacity of all ancestors
    // and not just this node's.
    const float childOpacity = cascadeOpacity_ ? opacity : 1.0f;
    sortChildren();
    // The index is shared by both loops. With sorted z values -1, 0, 2 the first loop stops at 1,
    // the node draws itself, and the second loop goes on with 0 and 2.
    size_t i = 0;
    // Index loop over a list that cannot change while drawing (drawing runs no game code).
    for (; i < children_.size() && children_[i]->z_ < 0; ++i)
        children_[i]->visit(renderer, transform, childOpacity);
    if (drawSelf) draw(renderer, transform, opacity);
    for (; i < children_.size(); ++i)
        children_[i]->visit(renderer, transform, childOpacity);
}

void Node::draw(Renderer&, const AffineTransform&, float) {}

// --- Layer ------------------------------------------------------------------------------------------

RefPtr<Layer> Layer::create() {
    return createWithInit<Layer>();
}

bool Layer::init() {
    return Node::init();
}

Layer::~Layer() {
    // Asks only for the flag, not whether the layer is running.
    if (touchEnabled_) Director::getInstance()->getTouchDispatcher()->removeLayer(this);
}

void Layer::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    // Outside a running tree only the flag changes; onEnter registers the layer later.
    if (!isRunning()) return;
    TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
    if (enabled)
        d->addLayer(this);
    else
        d->removeLayer(this);
}

void Layer::onEnter() {
    // Children enter first, so touch-enabled layers below this one register ahead of it.
    Node::onEnter();
    if (touchEnabled_) Director::getInstance()->getTouchDispatcher()->addLayer(this);
}

void Layer::onExit() {
    // Unregisters before the children exit. The flag stays set, so entering again registers the
    // layer again.
    if (touchEnabled_) Director::getInstance()->getTouchDispatcher()->removeLayer(this);
    Node::onExit();
}

void Layer::onTouchesBegan(const std::vector<Touch*>&) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&) {}

// --- ColorLayer -------------------------------------------------------------------------------------

RefPtr<ColorLayer> ColorLayer::create(const Color4B& color) {
    RefPtr<ColorLayer> l(new ColorLayer());
    // A failed init returns null, and the local reference releases the layer.
    return l->initWithColor(color) ? l : nullptr;
}

RefPtr<ColorLayer> ColorLayer::create(const Color4B& color, float width, float height) {
    RefPtr<ColorLayer> l(new ColorLayer());
    return l->initWithColor(color, width, height) ? l : nullptr;
}

bool ColorLayer::init() {
    // Opacity 0 makes draw return early, so a layer made this way shows nothing until its opacity
    // is raised.
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool ColorLayer::initWithColor(const Color4B& color) {
    Size s = Director::getInstance()->getVisibleSize();
    return initWithColor(color, s.x, s.y);
}

bool ColorLayer::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    // The colour's alpha becomes the node's opacity, so it cascades like any other and reaches
    // draw already multiplied in.
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void ColorLayer::draw(Renderer& renderer, const AffineTransform& transform, float opacity) {
    const Size& s = getContentSize();
    if (s.x <= 0 || s.y <= 0 || opacity <= 0.0f) return;
    // An opacity of 0.5 gives 127.5, which rounds to 128. The cast relies on opacity being at most
    // 1.
    Color4B c(getColor(), static_cast<uint8_t>(std::lround(opacity * 255.0f)));
    // Corners run bottom left, bottom right, top left, top right, and the second texture
    // coordinate is 1 at the bottom.
    Vertex v[4] = {{transform.apply({0, 0}), c, 0, 1},
                   {transform.apply({s.x, 0}), c, 1, 1},
                   {transform.apply({0, s.y}), c, 0, 0},
                   {transform.apply({s.x, s.y}), c, 1, 0}};
    renderer.drawQuads(nullptr, v, 1);
}

// --- Scene ------------------------------------------------------------------------------------------

RefPtr<Scene> Scene::create() {
    return createWithInit<Scene>();
}

bool Scene::init() {
    if (!Node::init()) return false;
    // Read once, at init; nothing here follows a later change of the visible size.
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

}  // namespace engine
