#include "engine/progress_timer.h"

#include <algorithm>
#include <utility>

#include "engine/renderer.h"
#include "engine/texture.h"

namespace engine {

RefPtr<ProgressTimer> ProgressTimer::create(Sprite* sprite) {
    RefPtr<ProgressTimer> t(new ProgressTimer());
    return t->initWithSprite(sprite) ? t : nullptr;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    if (!sprite) {
        setContentSize(Size());
        return;
    }
    setContentSize(sprite->getContentSize());
    Node::setColor(sprite->getColor());
    Node::setOpacity(sprite->getOpacity());
}

void ProgressTimer::setPercentage(float percent) {
    percentage_ = std::clamp(percent, 0.0f, 100.0f);
}

void ProgressTimer::setMidpoint(Vec2 midpoint) {
    midpoint_ = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
}

void ProgressTimer::setBarChangeRate(Vec2 rate) {
    rate_ = Vec2(std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f));
}

void ProgressTimer::setColor(const Color3B& color) {
    Node::setColor(color);
    if (sprite_) sprite_->setColor(color);
}

void ProgressTimer::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (sprite_) sprite_->setOpacity(opacity);
}

namespace {

// The shown span of one axis as fractions [lo, hi] of the sprite.
std::pair<float, float> span(float fraction, float rate, float midpoint, bool reverse) {
    // An axis that does not follow the percentage stays whole.
    const float extent = 1.0f - rate * (1.0f - fraction);
    const float m = reverse ? 1.0f - midpoint : midpoint;
    // At 0 the span is the midpoint alone; it widens so that at 100 % it covers the axis.
    const float lo = m * (1.0f - extent);
    return {lo, lo + extent};
}

}  // namespace

Rect ProgressTimer::getBarFraction() const {
    const float f = percentage_ / 100.0f;
    auto [x0, x1] = span(f, rate_.x, midpoint_.x, reverse_);
    auto [y0, y1] = span(f, rate_.y, midpoint_.y, reverse_);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect ProgressTimer::getBarRect() const {
    if (!sprite_) return Rect();
    const Rect f = getBarFraction();
    const Size s = getContentSize();
    return Rect(f.origin.x * s.x, f.origin.y * s.y, f.size.x * s.x, f.size.y * s.y);
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& transform, float opacity) {
    if (!sprite_ || !sprite_->getTexture() || opacity <= 0.0f) return;
    const Rect bar = getBarFraction();
    if (bar.size.x <= 0 || bar.size.y <= 0) return;

    TextureCache::getInstance()->ensurePixels(sprite_->getTexture());
    // The sprite's quad for just the bar's part of it: its rectangle, flips and colour, cut to the bar.
    const Rect part = getBarRect();
    Vertex border[16];
    if (int n = sprite_->fillBorderQuads(border, transform, opacity, nullptr, &part))
        renderer.drawQuads(nullptr, border, n);
    Vertex v[4];
    if (!sprite_->fillQuad(v, transform, opacity, nullptr, &part)) return;
    renderer.drawQuads(sprite_->getTexture(), v, 1);
}

}  // namespace engine
