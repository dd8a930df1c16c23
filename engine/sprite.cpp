#include "engine/sprite.h"

#include <cmath>

#include "engine/texture.h"

namespace engine {

RefPtr<Sprite> Sprite::create() {
    return createWithInit<Sprite>();
}

RefPtr<Sprite> Sprite::create(const std::string& file) {
    RefPtr<Sprite> s(new Sprite());
    return s->initWithFile(file) ? s : nullptr;
}

RefPtr<Sprite> Sprite::create(const std::string& file, const Rect& rectPixels) {
    RefPtr<Sprite> s(new Sprite());
    return s->initWithFile(file, rectPixels) ? s : nullptr;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture) {
    RefPtr<Sprite> s(new Sprite());
    return s->initWithTexture(texture) ? s : nullptr;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture, const Rect& rectPixels) {
    RefPtr<Sprite> s(new Sprite());
    return s->initWithTexture(texture, rectPixels) ? s : nullptr;
}

Sprite* Sprite::createChild(Node* parent, const std::string& file, const Vec2& position, bool visible) {
    if (!parent) return nullptr;
    RefPtr<Sprite> s = create(file);
    if (!s) return nullptr;
    s->setPosition(position);
    s->setVisible(visible);
    parent->addChild(s.get());
    return s.get();
}

bool Sprite::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture* t = TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    file_ = file;
    return initWithTexture(t);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rectPixels) {
    Texture* t = TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    file_ = file;
    return initWithTexture(t, rectPixels);
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rectPixels) {
    if (!texture || !init()) return false;
    texture_ = texture;
    // A placeholder stands in at its own size, whatever part of the missing image was asked for.
    setTextureRect(texture->isPlaceholder() ? Rect(Vec2(), texture->getContentSize()) : rectPixels);
    return true;
}

void Sprite::setTexture(const std::string& file) {
    Texture* t = TextureCache::getInstance()->addImage(file);
    if (!t) return;
    setTexture(t);
    file_ = file;
}

void Sprite::setTexture(Texture* texture) {
    if (!texture) return;
    texture_ = texture;
    file_.clear();
    setTextureRect(Rect(Vec2(), texture->getContentSize()));
}

void Sprite::setTextureRect(const Rect& rectPixels) {
    rect_ = rectPixels;
    setContentSize(rectPixels.size);
}

void Sprite::fillQuad(Vertex out[4], const AffineTransform& transform, float opacity) const {
    const Size& s = getContentSize();
    float tw = texture_ ? static_cast<float>(texture_->getPixelsWide()) : 1.0f;
    float th = texture_ ? static_cast<float>(texture_->getPixelsHigh()) : 1.0f;
    if (tw <= 0) tw = 1;
    if (th <= 0) th = 1;
    float u0 = rect_.getMinX() / tw, u1 = rect_.getMaxX() / tw;
    float vTop = rect_.getMinY() / th, vBottom = rect_.getMaxY() / th;
    if (flippedX_) std::swap(u0, u1);
    if (flippedY_) std::swap(vTop, vBottom);
    Color4B c(getColor(), static_cast<uint8_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255.0f)));
    out[0] = {transform.apply({0, 0}), c, u0, vBottom};
    out[1] = {transform.apply({s.x, 0}), c, u1, vBottom};
    out[2] = {transform.apply({0, s.y}), c, u0, vTop};
    out[3] = {transform.apply({s.x, s.y}), c, u1, vTop};
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, float opacity) {
    if (!texture_ || opacity <= 0.0f) return;
    Vertex v[4];
    fillQuad(v, transform, opacity);
    renderer.drawQuads(texture_.get(), v, 1);
}

// --- SpriteBatchNode --------------------------------------------------------------------------------

RefPtr<SpriteBatchNode> SpriteBatchNode::create(const std::string& file) {
    return createWithTexture(TextureCache::getInstance()->addImage(file));
}

RefPtr<SpriteBatchNode> SpriteBatchNode::createWithTexture(Texture* texture) {
    RefPtr<SpriteBatchNode> b(new SpriteBatchNode());
    return b->initWithTexture(texture) ? b : nullptr;
}

bool SpriteBatchNode::initWithTexture(Texture* texture) {
    if (!texture) return false;
    texture_ = texture;
    return true;
}

void SpriteBatchNode::collect(Node* node, const AffineTransform& transform, float opacity) {
    const float childOpacity = node->isCascadeOpacityEnabled() ? opacity : 1.0f;
    const auto& kids = node->getChildren();
    size_t i = 0;
    auto visitChild = [&](Node* c) {
        if (!c->isVisible()) return;
        collect(c, c->getDrawTransform(transform), c->getDrawOpacity(childOpacity));
    };
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
        visitChild(kids[i].get());
    if (node != this) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        if (sprite && sprite->getTexture() == texture_.get() && opacity > 0.0f) {
            vertices_.resize(vertices_.size() + 4);
            sprite->fillQuad(&vertices_[vertices_.size() - 4], transform, opacity);
        }
    }
    for (; i < kids.size(); ++i)
        visitChild(kids[i].get());
}

void SpriteBatchNode::visit(Renderer& renderer, const AffineTransform& parentTransform, float parentOpacity) {
    if (!isVisible()) return;
    vertices_.clear();
    collect(this, getDrawTransform(parentTransform), getDrawOpacity(parentOpacity));
    if (!vertices_.empty())
        renderer.drawQuads(texture_.get(), vertices_.data(), static_cast<int>(vertices_.size() / 4));
}

// --- Animation --------------------------------------------------------------------------------------

RefPtr<Animation> Animation::create(std::vector<std::string> frames, float delayPerUnit, unsigned loops) {
    RefPtr<Animation> a(new Animation());
    a->frames_ = std::move(frames);
    a->delay_ = delayPerUnit;
    a->loops_ = loops;
    return a;
}

AnimationCache* AnimationCache::getInstance() {
    static AnimationCache cache;
    return &cache;
}

void AnimationCache::addAnimation(RefPtr<Animation> animation, const std::string& name) {
    if (animation) animations_[name] = std::move(animation);
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) {
    animations_.erase(name);
}

}  // namespace engine
