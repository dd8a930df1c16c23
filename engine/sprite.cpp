/*
 * Turns rectangles of textures into quads for the renderer, either sprite by sprite or as one
 * batch, and keeps frame animations by name. A sprite's rectangle is in the texture's design
 * units: one mapping leads from the sprite's own units to the picture, and its inverse places
 * pieces of the picture back on the sprite with their texture coordinates. Both drawing paths have
 * the cache decode the pixels before they read the stored rectangle or border, because decoding
 * can change both. They then measure how far the quads are enlarged, and rebuild them against a
 * denser copy when the texture in use is too coarse.
 */
#include "engine/sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/texture.h"

namespace engine {

namespace {

// The clamp comes before the cast so that an opacity outside 0 to 1 cannot wrap round. An opacity
// of 0.5 gives 127.5, which rounds to 128.
uint8_t opacityByte(float opacity) {
    return static_cast<uint8_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

RefPtr<Sprite> Sprite::create() {
    return createWithInit<Sprite>();
}

RefPtr<Sprite> Sprite::create(const std::string& file) {
    // The reference is taken before initialising, so a sprite whose initialisation fails is
    // released on return.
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
    // The local reference ends here, so the pointer is good only while the parent or another
    // holder keeps the sprite.
    return s.get();
}

// Puts the anchor at the centre. The texture initialisers reach this through initWithTexture, and
// being virtual it also runs a subclass's own setup there.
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

// The other texture and file initialisers end here. The content size is set last, through
// setTextureRect, so a subclass's init runs before the sprite has its size.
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
    // This call clears file_, so the name has to be stored after it.
    setTexture(t);
    file_ = file;
}

// Null is ignored and the current picture stays. The flips are kept, but the denser copy goes
// because it belongs to the old picture.
void Sprite::setTexture(Texture* texture) {
    if (!texture) return;
    texture_ = texture;
    denser_.reset();
    file_.clear();
    setTextureRect(Rect(Vec2(), texture->getContentSize()));
}

// Keeps the content size equal to the rectangle's size. The mappings in contentOf and quadOf rely
// on this, since they mirror within the content size but offset from the rectangle.
void Sprite::setTextureRect(const Rect& rectPixels) {
    rect_ = rectPixels;
    setContentSize(rectPixels.size);
}

// For a rectangle at (10, 20) of size 30 by 40, unflipped, the part (0, 0, 30, 10) gives x from 10
// to 40 and y from 60 to 50. That is the bottom ten rows of the rectangle, as the sprite's y goes
// up and the picture's goes down.
Rect Sprite::contentOf(const Rect* part) const {
    const Size& s = getContentSize();
    const Rect local = part ? *part : Rect(Vec2(), s);
    // Local units map onto the texture's content: x across the rectangle, y down from its top, flips mirror.
    auto texX = [&](float x) { return rect_.getMinX() + (flippedX_ ? s.x - x : x); };
    auto texY = [&](float y) { return rect_.getMinY() + (flippedY_ ? y : s.y - y); };
    // A flip, or the turned y axis, can swap the ends, so they are sorted to keep the width and
    // height from going negative.
    const float x0 = std::min(texX(local.getMinX()), texX(local.getMaxX()));
    const float x1 = std::max(texX(local.getMinX()), texX(local.getMaxX()));
    const float y0 = std::min(texY(local.getMinY()), texY(local.getMaxY()));
    const float y1 = std::max(texY(local.getMinY()), texY(local.getMaxY()));
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void Sprite::quadOf(Vertex out[4], const Rect& content, const AffineTransform& transform, Color4B colour,
                    const Rect& stored) const {
    const Size& s = getContentSize();
    // The inverses of the mappings in contentOf; a change to one pair needs the same change in the
    // other.
    auto localX = [&](float tx) { return flippedX_ ? s.x - (tx - rect_.getMinX()) : tx - rect_.getMinX(); };
    auto localY = [&](float ty) { return flippedY_ ? ty - rect_.getMinY() : s.y - (ty - rect_.getMinY()); };
    const float ax = localX(content.getMinX()), bx = localX(content.getMaxX());
    const float ay = localY(content.getMinY()), by = localY(content.getMaxY());
    // Corners bottom-left, bottom-right, top-left, top-right on screen, each with its own texel.
    const float lx[2] = {std::min(ax, bx), std::max(ax, bx)};
    const float ly[2] = {std::min(ay, by), std::max(ay, by)};
    // Positions are sorted, so the texel ends are swapped to match whenever the mapping reversed
    // them. With a width of 30 flipped in x and content from 0 to 10, the ends land at 30 and 20:
    // the left corner at 20 takes texel 10 and the right corner at 30 takes texel 0.
    const float tx[2] = {ax < bx ? content.getMinX() : content.getMaxX(),
                         ax < bx ? content.getMaxX() : content.getMinX()};
    const float ty[2] = {ay < by ? content.getMinY() : content.getMaxY(),
                         ay < by ? content.getMaxY() : content.getMinY()};
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of the index picks left or right and bit 1 picks bottom or top, so index 2 is the
        // top-left corner.
        const int cx = i & 1, cy = i >> 1;
        out[i] = Vertex{transform.apply({lx[cx], ly[cy]}), colour,
                        stored.size.x > 0 ? (tx[cx] - stored.getMinX()) / stored.size.x : 0.0f,
                        stored.size.y > 0 ? (ty[cy] - stored.getMinY()) / stored.size.y : 0.0f};
    }
}

// The output is written only when the result is true. Content and stored rectangles are both in
// design units, so a texture of another density can be passed without rescaling.
bool Sprite::fillQuad(Vertex out[4], const AffineTransform& transform, float opacity, const Texture* texture,
                      const Rect* part) const {
    if (!texture) texture = texture_.get();
    // Only what the texture stores is drawn; without a texture (a solid fill) all of the rectangle.
    const Rect stored = texture ? texture->getStoredRect() : rect_;
    const Rect shown = contentOf(part).intersection(stored);
    if (shown.size.x <= 0 || shown.size.y <= 0) return false;
    quadOf(out, shown, transform, Color4B(getColor(), opacityByte(opacity)), stored);
    return true;
}

int Sprite::fillBorderQuads(Vertex out[16], const AffineTransform& transform, float opacity,
                            const Texture* texture, const Rect* part) const {
    if (!texture) texture = texture_.get();
    if (!texture || texture->getBorderColor().a == 0) return 0;
    // Clipped to the whole picture, so a rectangle reaching past the image gets no border colour
    // out there.
    const Rect r = contentOf(part).intersection(Rect(Vec2(), texture->getContentSize()));
    const Rect& in = texture->getStoredRect();
    if (r.size.x <= 0 || r.size.y <= 0) return 0;
    // What lies around the stored part: the rows above and below it, then the columns beside it.
    const float midTop = std::max(r.getMinY(), in.getMinY()), midBottom = std::min(r.getMaxY(), in.getMaxY());
    // For a 100 by 100 picture that stores (10, 10, 80, 80), the bands are 100 by 10 at the top
    // and bottom and 10 by 80 at the left and right. They do not overlap, so a translucent border
    // is not blended twice at the corners.
    const Rect bands[4] = {
        Rect(r.getMinX(), r.getMinY(), r.size.x, std::min(r.getMaxY(), in.getMinY()) - r.getMinY()),
        Rect(r.getMinX(), std::max(r.getMinY(), in.getMaxY()), r.size.x,
             r.getMaxY() - std::max(r.getMinY(), in.getMaxY())),
        Rect(r.getMinX(), midTop, std::min(r.getMaxX(), in.getMinX()) - r.getMinX(), midBottom - midTop),
        Rect(std::max(r.getMinX(), in.getMaxX()), midTop, r.getMaxX() - std::max(r.getMinX(), in.getMaxX()),
             midBottom - midTop),
    };
    const Color4B b = texture->getBorderColor();
    const Color3B tint = getColor();
    // Products are computed as int and divided by 255, so they fit a byte again: a border of 200
    // under a tint of 128 gives 100.
    const Color4B colour(static_cast<uint8_t>(b.r * tint.r / 255), static_cast<uint8_t>(b.g * tint.g / 255),
                         static_cast<uint8_t>(b.b * tint.b / 255),
                         static_cast<uint8_t>(b.a * opacityByte(opacity) / 255));
    int n = 0;
    // A band the part does not reach has a zero or negative size and is skipped. The quads that
    // remain are packed from the start of the array.
    for (const Rect& band : bands)
        if (band.size.x > 0 && band.size.y > 0) quadOf(out + 4 * n++, band, transform, colour, Rect());
    return n;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, float opacity) {
    if (!texture_ || opacity <= 0.0f) return;
    // Must come before the quads are built, as taking in decoded pixels replaces the stored
    // rectangle and the border colour.
    TextureCache::getInstance()->ensurePixels(texture_.get());
    Vertex border[16];
    if (int n = fillBorderQuads(border, transform, opacity)) renderer.drawQuads(nullptr, border, n);
    Vertex v[4];
    if (!fillQuad(v, transform, opacity)) return;
    const Texture* texture = texture_.get();
    const Rect& stored = texture->getStoredRect();
    // The stored size is in design units, so the result compares directly with the density times
    // the enlargement allowed.
    const float need = screenPixelsPerTexel(v, stored.size.x, stored.size.y, renderer.getPixelsPerUnit());
    if (need > texture->getDensity() * TextureCache::kMaxUpscale) {
        // Holding the copy in a member also raises its reference count, which keeps the cache from
        // dropping it between frames.
        denser_ = TextureCache::getInstance()->getDenserCopy(texture, need);
        Vertex dense[4];
        // The copy may store a different part of the picture, so its coordinates are worked out
        // afresh. They go into a separate array, leaving the first quad usable if this fails.
        if (denser_ && fillQuad(dense, transform, opacity, denser_.get())) {
            texture = denser_.get();
            std::copy(dense, dense + 4, v);
        }
    } else {
        // Lets go of the copy so that the cache can drop it once idle.
        denser_.reset();
    }
    renderer.drawQuads(texture, v, 1);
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

// Walks the tree depth first in drawing order: children with negative z, the node itself, then the
// other children. This needs the children already sorted by local z. The texture passed in only
// supplies coordinates and may be a denser copy; membership is tested against texture_.
void SpriteBatchNode::collect(Node* node, const AffineTransform& transform, float opacity,
                              const Texture* texture) {
    const float childOpacity = node->isCascadeOpacityEnabled() ? opacity : 1.0f;
    const auto& kids = node->getChildren();
    size_t i = 0;
    auto visitChild = [&](Node* c) {
        // A hidden node takes its whole subtree with it.
        if (!c->isVisible()) return;
        collect(c, c->getDrawTransform(transform), c->getDrawOpacity(childOpacity), texture);
    };
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
        visitChild(kids[i].get());
    if (node != this) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        // A sprite with another texture adds no quad, but its children are still visited.
        if (sprite && sprite->getTexture() == texture_.get() && opacity > 0.0f) {
            // Room for four vertices is made first, and taken back if the sprite shows nothing
            // stored.
            vertices_.resize(vertices_.size() + 4);
            if (!sprite->fillQuad(&vertices_[vertices_.size() - 4], transform, opacity, texture))
                vertices_.resize(vertices_.size() - 4);
        }
    }
    for (; i < kids.size(); ++i)
        visitChild(kids[i].get());
}

void SpriteBatchNode::visit(Renderer& renderer, const AffineTransform& parentTransform, float parentOpacity) {
    if (!isVisible()) return;
    TextureCache::getInstance()->ensurePixels(texture_.get());
    // A texture with a coloured border draws it in quads of its own: each sprite then draws itself.
    if (texture_->getBorderColor().a > 0) {
        Node::visit(renderer, parentTransform, parentOpacity);
        return;
    }
    // Clearing keeps the capacity, so later frames seldom allocate.
    vertices_.clear();
    const AffineTransform transform = getDrawTransform(parentTransform);
    const float opacity = getDrawOpacity(parentOpacity);
    collect(this, transform, opacity, texture_.get());
    if (vertices_.empty()) return;
    // Enlarged as a whole (a number that pops): all of it from a denser copy.
    const Texture* texture = texture_.get();
    const Rect& stored = texture->getStoredRect();
    // One call draws with one texture, so the most enlarged quad decides for the whole batch.
    float need = 0;
    for (size_t q = 0; q < vertices_.size(); q += 4)
        need = std::max(need, screenPixelsPerTexel(&vertices_[q], stored.size.x, stored.size.y,
                                                   renderer.getPixelsPerUnit()));
    if (need > texture->getDensity() * TextureCache::kMaxUpscale) {
        denser_ = TextureCache::getInstance()->getDenserCopy(texture, need);
        if (denser_) {
            texture = denser_.get();
            // The coordinates belong to the old texture's stored part, so every quad is collected
            // again for the copy.
            vertices_.clear();
            collect(this, transform, opacity, texture);
        }
    } else {
        denser_.reset();
    }
    if (!vertices_.empty())
        renderer.drawQuads(texture, vertices_.data(), static_cast<int>(vertices_.size() / 4));
}

// --- Animation --------------------------------------------------------------------------------------

RefPtr<Animation> Animation::create(std::vector<std::string> frames, float delayPerUnit, unsigned loops) {
    RefPtr<Animation> a(new Animation());
    // Four frames at 0.1 a unit with two loops make getDuration return 0.8.
    a->frames_ = std::move(frames);
    a->delay_ = delayPerUnit;
    a->loops_ = loops;
    return a;
}

AnimationCache* AnimationCache::getInstance() {
    static AnimationCache cache;
    return &cache;
}

// A null animation is ignored, and a name already in use gets the new animation.
void AnimationCache::addAnimation(RefPtr<Animation> animation, const std::string& name) {
    if (animation) animations_[name] = std::move(animation);
}

// The pointer is borrowed: it needs a reference of the caller's own to outlast replacement or
// removal of the entry.
Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) {
    animations_.erase(name);
}

}  // namespace engine
