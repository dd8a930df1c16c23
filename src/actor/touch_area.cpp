/*
 * Works out where a touch area lies on the display and whether a point hits it, then builds the
 * content-holding manager on top. The delegate walks up the parents to sum positions and multiply
 * scales, and isTouchArea() combines these with the area's own position, size, margin and cut-out.
 * The manager instead tests its contents in its parent's space and uses its unextended rectangle
 * for clipping.
 */
#include "actor/touch_area.h"

#include "actor/content.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture.h"

namespace {

// A sprite without a texture draws nothing; the debug rectangle is a plain fill instead.
class FillSprite : public engine::Sprite {
  public:
    static engine::RefPtr<FillSprite> create() { return engine::createWithInit<FillSprite>(); }
    void draw(engine::Renderer& renderer, const engine::AffineTransform& transform, float opacity) override {
        if (opacity <= 0.0f) return;
        engine::Vertex v[4];
        fillQuad(v, transform, opacity);
        renderer.drawQuads(nullptr, v, 1);
    }
};

}  // namespace

// --- DelegateCalcTouchPosition ----------------------------------------------------------------------

engine::Vec2 DelegateCalcTouchPosition::calcDisplayPosition(const Actor* actor) const {
    if (!actor) {
        engine::log("DelegateCalcTouchPosition: no actor to place");
        return {};
    }
    // Sums the ancestors' positions only, leaving out the actor's own and the scene's. An area in
    // a panel at (100, 20) on a layer at (10, 5) gets (110, 25). Ancestor scales do not affect
    // this sum.
    const engine::Node* scene = actor->getScene();
    engine::Vec2 sum;
    for (const engine::Node* n = actor->getParent(); n && n != scene; n = n->getParent())
        sum += n->getPosition();
    return sum;
}

float DelegateCalcTouchPosition::calcDisplayScaleX(const Actor* actor) const {
    if (!actor) return 1.0f;
    const engine::Node* scene = actor->getScene();
    // Unlike the position sum, the product starts with the actor's own scale: 2 under a parent of
    // 0.5 gives 1.
    float scale = actor->getScaleX();
    for (const engine::Node* n = actor->getParent(); n && n != scene; n = n->getParent())
        scale *= n->getScaleX();
    return scale;
}

float DelegateCalcTouchPosition::calcDisplayScaleY(const Actor* actor) const {
    if (!actor) return 1.0f;
    const engine::Node* scene = actor->getScene();
    float scale = actor->getScaleY();
    for (const engine::Node* n = actor->getParent(); n && n != scene; n = n->getParent())
        scale *= n->getScaleY();
    return scale;
}

engine::Size DelegateCalcTouchPosition::calcDisplaySize(const Actor* actor, engine::Size size) const {
    return {size.width() * calcDisplayScaleX(actor), size.height() * calcDisplayScaleY(actor)};
}

// --- TouchArea --------------------------------------------------------------------------------------

bool TouchArea::init() {
    if (!TouchActor::init()) return false;
    // isTouchArea() uses this delegate without a null check, so init() must have run before any
    // hit test.
    calc_ = DelegateCalcTouchPosition::create();
    addChild(calc_.get());
    return true;
}

void TouchArea::setTouchPos(engine::Vec2 pos, bool moveNode) {
    touchPos_ = pos;
    // Without moveNode only the touch rectangle moves, so the touch position and the node's
    // position may differ afterwards.
    if (moveNode) setPosition(pos);
}

bool TouchArea::isTouchArea(engine::Vec2 location) const {
    const engine::Vec2 offset = calc_->calcDisplayPosition(this);
    const engine::Size scaled = calc_->calcDisplaySize(this, touchSize_);
    // The margin is added after scaling and split between both sides. A width of 60 at scale 2
    // with an extension of 10 gives 130, reaching 65 to each side of the centre.
    const float width = scaled.width() + extension_.width();
    const float height = scaled.height() + extension_.height();
    const engine::Rect hit(offset.x + touchPos_.x - width / 2, offset.y + touchPos_.y - height / 2, width,
                           height);
    // The cut-out shares the parent offset but not the scale, so its size is taken as display
    // units.
    const engine::Rect cut(offset.x + disablePos_.x - disableSize_.width() / 2,
                           offset.y + disablePos_.y - disableSize_.height() / 2, disableSize_.width(),
                           disableSize_.height());
    // containsPoint counts edges, so even a zero-size cut-out refuses the point it sits on.
    return hit.containsPoint(location) && !cut.containsPoint(location);
}

void TouchArea::createTouchAreaImage(engine::Color3B colour) {
    if (!touchAreaImage_) {
        touchAreaImage_ = FillSprite::create();
        touchAreaImage_->setOpacity(100);
        addChild(touchAreaImage_.get());
    }
    touchAreaImage_->setTextureRect(engine::Rect(0, 0, touchSize_.width(), touchSize_.height()));
    touchAreaImage_->setColor(colour);
    // A child is placed relative to its node, so the node's position is taken off: a touch
    // position of (120, 80) on a node at (100, 50) puts the image at (20, 30). Call this again
    // after the area changes, as the image does not follow by itself.
    touchAreaImage_->setPosition(touchPos_ - getPosition());
}

// --- BaseManager ------------------------------------------------------------------------------------

bool BaseManager::init() {
    if (!TouchArea::init()) return false;
    setTouchEnabled(true);
    return true;
}

Actor* BaseManager::contentActorOf(engine::Node* child) {
    auto* actor = dynamic_cast<Actor*>(child);
    // The child list also holds helpers such as the debug fill sprite, which is no Actor and fails
    // the cast.
    if (!actor || !(actor->getAttribute() & data::CommonAttribute::ATTR_ACTOR_CONTENT)) return nullptr;
    return actor;
}

int BaseManager::getContentChildrenCount() const {
    int count = 0;
    for (const auto& child : getChildren())
        if (contentActorOf(child.get())) ++count;
    return count;
}

std::vector<Actor*> BaseManager::getContentChildren() const {
    std::vector<Actor*> contents;
    for (const auto& child : getChildren())
        if (Actor* a = contentActorOf(child.get())) contents.push_back(a);
    return contents;
}

engine::Rect BaseManager::viewRect() const {
    const engine::Vec2 pos = getTouchPos();
    const engine::Size size = getTouchSize();
    return {pos.x - size.width() / 2, pos.y - size.height() / 2, size.width(), size.height()};
}

bool BaseManager::isViewTouch(engine::Vec2 location) const {
    return viewRect().containsPoint(location);
}

bool BaseManager::isContentHit(Actor* child, engine::Vec2 location) const {
    // Contents that are dead or not registered for the current state are passed over, so one lying
    // behind them in the list can take the touch.
    if (!child->isExist() || !child->isStateRegister()) return false;
    auto* content = dynamic_cast<ContentFunction*>(child);
    if (!content) return false;
    const engine::Vec2 centre = getPosition() + child->getPosition();
    // The drawn size counts, not the node's scale: an 80 by 40 image at a content scale of 0.5 is
    // hit within 40 by 20. The clip rectangle is not tested here, so ask isViewTouch() as well
    // where hidden contents must not react.
    const engine::Size size = content->getContentImageSize() * content->getContentImageScale();
    const engine::Rect r(centre.x - size.width() / 2, centre.y - size.height() / 2, size.width(),
                         size.height());
    return r.containsPoint(location);
}

void BaseManager::searchTouchContent(engine::Vec2 location, const std::string& name) {
    for (Actor* child : getContentChildren()) {
        if (!isContentHit(child, location)) continue;
        // Held for the call: the content may remove itself.
        engine::RefPtr<Actor> keep(child);
        dynamic_cast<ContentFunction*>(child)->executeContent(location, name);
        // Stops at the first hit, so overlapping contents do not both run. It also avoids reading
        // further raw pointers from the list after executeContent() may have removed children.
        return;
    }
}

std::vector<Actor*> BaseManager::searchTouchContentList(engine::Vec2 location) const {
    std::vector<Actor*> hits;
    for (Actor* child : getContentChildren())
        if (isContentHit(child, location)) hits.push_back(child);
    return hits;
}

void BaseManager::visit(engine::Renderer& renderer, const engine::AffineTransform& parentTransform,
                        float parentOpacity) {
    if (!isVisible()) return;
    // The rectangle is in the parent's space, like the touch position; the parent's transform puts it on
    // the screen (the identity for a manager on the scene layer).
    renderer.pushClip(parentTransform.applyToRect(viewRect()));
    // Children are drawn with the manager's own transform, whereas the clip above uses the
    // parent's, because viewRect() already includes the touch position.
    visitChildren(renderer, getDrawTransform(parentTransform), getDrawOpacity(parentOpacity), true);
    renderer.popClip();
}
