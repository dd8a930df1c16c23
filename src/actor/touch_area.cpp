#include "actor/touch_area.h"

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
    const engine::Node* scene = actor->getScene();
    engine::Vec2 sum;
    for (const engine::Node* n = actor->getParent(); n && n != scene; n = n->getParent())
        sum += n->getPosition();
    return sum;
}

float DelegateCalcTouchPosition::calcDisplayScaleX(const Actor* actor) const {
    if (!actor) return 1.0f;
    const engine::Node* scene = actor->getScene();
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
    calc_ = DelegateCalcTouchPosition::create();
    addChild(calc_.get());
    return true;
}

void TouchArea::setTouchPos(engine::Vec2 pos, bool moveNode) {
    touchPos_ = pos;
    if (moveNode) setPosition(pos);
}

bool TouchArea::isTouchArea(engine::Vec2 location) const {
    const engine::Vec2 offset = calc_->calcDisplayPosition(this);
    const engine::Size scaled = calc_->calcDisplaySize(this, touchSize_);
    const float width = scaled.width() + extension_.width();
    const float height = scaled.height() + extension_.height();
    const engine::Rect hit(offset.x + touchPos_.x - width / 2, offset.y + touchPos_.y - height / 2, width,
                           height);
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
    touchAreaImage_->setPosition(touchPos_ - getPosition());
}
