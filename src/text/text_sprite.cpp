/*
 * Lays out a row of glyph sprites around an anchor and keeps it laid out as settings change.
 * TextSprite owns the glyph records and a settings node, and passes both to a handler that keeps
 * no state of its own. Position, scale, alignment and spacing changes are first stored in the
 * settings and then trigger a full layout, because the layout reads its inputs back from there.
 * The glyphs' base positions stay untouched, so repeated layouts do not drift.
 */
#include "text/text_sprite.h"

#include "engine/log.h"

namespace lib::tool::text {

engine::RefPtr<TextInfo> TextInfo::create() {
    return engine::createWithInit<TextInfo>();
}

engine::RefPtr<TextSpriteSimple> TextSpriteSimple::create() {
    return engine::createWithInit<TextSpriteSimple>();
}

engine::RefPtr<TextSpriteHandler> TextSpriteHandler::create() {
    return engine::createWithInit<TextSpriteHandler>();
}

void TextSpriteHandler::changeVisible(bool visible, const GlyphList& glyphs) const {
    for (const auto& g : glyphs)
        if (engine::Sprite* s = g->getBaseSprite()) s->setVisible(visible);
}

float TextSpriteHandler::calcTextWidth(const GlyphList& glyphs, float between) const {
    // The early return also protects the gap count below: size() is unsigned, so subtracting 1
    // from 0 would wrap to a huge number.
    if (glyphs.empty()) return 0.0f;
    float width = 0.0f;
    for (const auto& g : glyphs)
        if (engine::Sprite* s = g->getBaseSprite()) width += s->getContentSize().width() * s->getScaleX();
    return width + static_cast<float>(glyphs.size() - 1) * between;
}

// The lag moves the whole row by half its width. At width 68, left alignment gives +34 and right
// alignment -34; any other value counts as centred.
float TextSpriteHandler::calcCenterLag(int align, float width) const {
    if (align == TextInfo::TEXT_ALIGN_LEFT) return width * 0.5f;
    if (align == TextInfo::TEXT_ALIGN_RIGHT) return -width * 0.5f;
    return 0.0f;
}

// Three glyphs 20 wide with bases -20, 0 and 20, scale 1 and spacing 4 give width 68. Aligned
// left, the first centre is at -20 + 34 - 4 = 10 from the anchor, so its left edge sits exactly on
// it.
void TextSpriteHandler::changeCenterPosition(engine::Vec2 anchor, TextInfo* info,
                                             const GlyphList& glyphs) const {
    const float between = info->getTextBetweenLine();
    const engine::Vec2 scale = info->getFontScale();
    const float width = calcTextWidth(glyphs, between);
    info->setTextWidthLength(width);
    const float lag = calcCenterLag(info->getTextAlign(), width);
    const float middle = static_cast<float>(glyphs.size() > 0 ? glyphs.size() - 1 : 0) * 0.5f;

    for (size_t i = 0; i < glyphs.size(); ++i) {
        engine::Sprite* sprite = glyphs[i]->getBaseSprite();
        if (!sprite) continue;
        const engine::Vec2 base = glyphs[i]->getBasePosition();
        // The spacing goes by the glyph's place on screen, not by creation order: strings are built from
        // their last character and times put each separator after its part's digits.
        size_t k = 0;
        // k is the glyph's rank from the left. Equal x values are ordered by list index, so two
        // glyphs never share a rank and each gets its own share of the spacing.
        for (size_t j = 0; j < glyphs.size(); ++j) {
            const float other = glyphs[j]->getBasePosition().x;
            if (other < base.x || (other == base.x && j < i)) ++k;
        }
        sprite->setPosition(anchor.x + base.x * scale.x + lag + between * (static_cast<float>(k) - middle),
                            anchor.y + base.y * scale.y);
    }
}

void TextSpriteHandler::changeFontScale(engine::Vec2 scale, TextInfo* info, const GlyphList& glyphs) const {
    info->setFontScale(scale);
    for (const auto& g : glyphs)
        if (engine::Sprite* s = g->getBaseSprite()) s->setScale(scale.x, scale.y);
}

ActionList TextSpriteHandler::remakeAction(const ActionList& actions) const {
    ActionList copies;
    copies.reserve(actions.size());
    for (const auto& a : actions) {
        // An empty entry has nothing to clone; the remaining actions keep their order.
        if (!a) {
            engine::log("text: an empty entry in a glyph action list was skipped");
            continue;
        }
        copies.push_back(a->cloneFinite());
    }
    return copies;
}

void TextSpriteHandler::addActionToSprite(const ActionList* actions, const GlyphList& glyphs) const {
    for (const auto& g : glyphs) {
        engine::Sprite* sprite = g->getBaseSprite();
        if (!sprite) continue;
        // Stopping comes before the null test, so a null list still ends what the glyph was
        // running.
        sprite->stopAllActions();
        if (!actions) continue;
        ActionList copies = remakeAction(*actions);
        if (copies.empty()) continue;
        sprite->runAction(engine::Sequence::createWithList(std::move(copies)));
    }
}

}  // namespace lib::tool::text

namespace lib::tool {

engine::RefPtr<TextSprite> TextSprite::create() {
    return engine::createWithInit<TextSprite>();
}

// Both nodes are created before either is attached, so a failure leaves no half-built text. The
// raw pointers stay valid through the child links once the local references are gone.
bool TextSprite::init() {
    if (!engine::Layer::init()) return false;
    engine::RefPtr<text::TextInfo> info = text::TextInfo::create();
    engine::RefPtr<text::TextSpriteHandler> handler = text::TextSpriteHandler::create();
    if (!info || !handler) return false;
    info_ = info.get();
    handler_ = handler.get();
    addChild(info_);
    addChild(handler_);
    return true;
}

void TextSprite::addSprite(engine::Sprite* sprite) {
    if (!sprite) {
        engine::log("text: no glyph sprite to add");
        return;
    }
    engine::RefPtr<text::TextSpriteSimple> glyph = text::TextSpriteSimple::create();
    addChild(glyph.get());
    glyph->setBaseSprite(sprite);
    // The sprite must already stand at its unscaled place: this position becomes the layout's
    // base, and the layout at the end of this method overwrites the sprite's own.
    glyph->setBasePosition(sprite->getPosition());
    if (info_->getTextColorFlag()) sprite->setColor(info_->getTextColor());
    textList_.push_back(std::move(glyph));
    // Setting the stored scale again gives the new sprite its scale and also lays out all glyphs,
    // since one more glyph changes the width.
    setFontScale(info_->getFontScale());
}

void TextSprite::cleanText(engine::SpriteBatchNode* /*batchNode*/) {
    for (const auto& glyph : textList_) {
        if (engine::Sprite* sprite = glyph->getBaseSprite()) {
            // A glyph normally sits in `batchNode`; one left in another image (a kind changed behind the
            // façade's back) goes too, or it would stay on screen with nobody owning it.
            if (engine::Node* parent = sprite->getParent()) parent->removeChild(sprite, true);
        }
        removeChild(glyph.get(), true);
    }
    textList_.clear();
}

void TextSprite::setVisible(bool visible) {
    info_->setVisible(visible);
    handler_->changeVisible(visible, textList_);
}

void TextSprite::setTextCenterPosition(engine::Vec2 pos) {
    info_->setTextCenterPos(pos);
    handler_->changeCenterPosition(pos, info_, textList_);
}

void TextSprite::setFontScale(engine::Vec2 scale) {
    // Scaling must come first: the width is summed from the sprites' own scales, so a layout done
    // before it would use the old width.
    handler_->changeFontScale(scale, info_, textList_);
    handler_->changeCenterPosition(info_->getTextCenterPos(), info_, textList_);
}

void TextSprite::setTextAlign(TEXT_ALIGN align) {
    info_->setTextAlign(align);
    handler_->changeCenterPosition(info_->getTextCenterPos(), info_, textList_);
}

void TextSprite::setTextBetweenLine(float between) {
    info_->setTextBetweenLine(between);
    handler_->changeCenterPosition(info_->getTextCenterPos(), info_, textList_);
}

void TextSprite::setCoinMode(int on, float between) {
    info_->setCoinMode(on != 0);
    info_->setCoinBetween(between);
}

// Existing glyphs keep their colour, as the tint is applied in addSprite.
void TextSprite::setTextColor(engine::Color3B color) {
    info_->setTextColor(color);
    info_->setTextColorFlag(true);
}

void TextSprite::addAction(const text::ActionList* actions) {
    handler_->addActionToSprite(actions, textList_);
}

}  // namespace lib::tool
