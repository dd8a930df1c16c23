// Sprite-font texts: glyphs cut from a digit strip, held in a sprite batch node, laid out around an anchor.
// A TextSprite owns its glyph records and its settings; the glyph sprites themselves sit in the batch node,
// so a whole text draws in one call.
#pragma once

#include <vector>

#include "engine/action.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace lib::tool::text {

// Actions handed to every glyph of a text; each glyph runs its own copies.
using ActionList = std::vector<engine::RefPtr<engine::FiniteTimeAction>>;

// The settings of one text. A node only so that the text can hold it as a child; it is never drawn.
class TextInfo : public engine::Layer {
  public:
    enum TEXT_ALIGN {
        TEXT_ALIGN_LEFT = 0,    // the text begins at the anchor
        TEXT_ALIGN_CENTER = 1,  // the text is centred on it
        TEXT_ALIGN_RIGHT = 2,   // the text ends at it
    };

    static engine::RefPtr<TextInfo> create();
    std::string getDescription() const override { return "TextInfo"; }

    virtual int getBatchNodeKind() const { return batchNodeKind_; }
    virtual void setBatchNodeKind(int kind) { batchNodeKind_ = kind; }
    virtual engine::Vec2 getTextCenterPos() const { return textCenterPos_; }
    virtual void setTextCenterPos(engine::Vec2 pos) { textCenterPos_ = pos; }
    virtual bool getVisible() const { return visible_; }
    // Stores the flag only: the settings node itself is never shown.
    void setVisible(bool visible) override { visible_ = visible; }
    virtual engine::Vec2 getFontScale() const { return fontScale_; }
    virtual void setFontScale(engine::Vec2 scale) { fontScale_ = scale; }
    virtual float getTextWidthLength() const { return textWidthLength_; }
    virtual void setTextWidthLength(float width) { textWidthLength_ = width; }
    virtual bool getSign() const { return sign_; }
    virtual void setSign(bool sign) { sign_ = sign; }
    virtual TEXT_ALIGN getTextAlign() const { return textAlign_; }
    virtual void setTextAlign(TEXT_ALIGN align) { textAlign_ = align; }
    virtual int getMaxCount() const { return maxCount_; }
    virtual void setMaxCount(int count) { maxCount_ = count; }
    virtual int getTimeMode() const { return timeMode_; }
    virtual void setTimeMode(int mode) { timeMode_ = mode; }
    virtual bool getCoinMode() const { return coinMode_; }
    virtual void setCoinMode(bool on) { coinMode_ = on; }
    virtual float getCoinBetween() const { return coinBetween_; }
    virtual void setCoinBetween(float between) { coinBetween_ = between; }
    virtual engine::Color3B getTextColor() const { return textColor_; }
    virtual void setTextColor(engine::Color3B color) { textColor_ = color; }
    virtual bool getTextColorFlag() const { return textColorFlag_; }
    virtual void setTextColorFlag(bool on) { textColorFlag_ = on; }
    virtual float getTextBetweenLine() const { return textBetweenLine_; }
    virtual void setTextBetweenLine(float between) { textBetweenLine_ = between; }

  private:
    int batchNodeKind_ = 0;  // 0: no digit image
    engine::Vec2 textCenterPos_;
    bool visible_ = true;
    engine::Vec2 fontScale_{1.0f, 1.0f};
    float textWidthLength_ = 0.0f;
    bool sign_ = false;
    // Centred, like the cells the cutter makes, until a text says otherwise.
    TEXT_ALIGN textAlign_ = TEXT_ALIGN_CENTER;
    int maxCount_ = 1;
    int timeMode_ = 0;
    bool coinMode_ = false;
    float coinBetween_ = 0.0f;
    engine::Color3B textColor_{0, 0, 0};
    bool textColorFlag_ = false;
    float textBetweenLine_ = 0.0f;
};

// One glyph: its sprite (a child of the batch node) and where the cutter put it, at scale 1.
class TextSpriteSimple : public engine::Layer {
  public:
    static engine::RefPtr<TextSpriteSimple> create();
    std::string getDescription() const override { return "TextSpriteSimple"; }

    virtual engine::Vec2 getBasePosition() const { return basePosition_; }
    virtual void setBasePosition(engine::Vec2 pos) { basePosition_ = pos; }
    virtual engine::Sprite* getBaseSprite() const { return baseSprite_.get(); }
    virtual void setBaseSprite(engine::Sprite* sprite) { baseSprite_ = sprite; }

  private:
    engine::Vec2 basePosition_;
    // Kept alive by the record: the batch node may go before the text does.
    engine::RefPtr<engine::Sprite> baseSprite_;
};

using GlyphList = std::vector<engine::RefPtr<TextSpriteSimple>>;

// The layout arithmetic of a text, kept apart from the text's own bookkeeping.
class TextSpriteHandler : public engine::Layer {
  public:
    static engine::RefPtr<TextSpriteHandler> create();
    std::string getDescription() const override { return "TextSpriteHandler"; }

    // Shows or hides every glyph sprite.
    void changeVisible(bool visible, const GlyphList& glyphs) const;
    // Sum of the glyphs' scaled widths plus the gaps between neighbours.
    float calcTextWidth(const GlyphList& glyphs, float between) const;
    // Offset from the anchor to the text's centre for an alignment.
    float calcCenterLag(int align, float width) const;
    // Lays every glyph out around `anchor` and stores the text's width in `info`.
    void changeCenterPosition(engine::Vec2 anchor, TextInfo* info, const GlyphList& glyphs) const;
    // Stores the scale in `info` and scales every glyph sprite (no layout).
    void changeFontScale(engine::Vec2 scale, TextInfo* info, const GlyphList& glyphs) const;
    // Fresh copies of the actions, so no two glyphs share one.
    ActionList remakeAction(const ActionList& actions) const;
    // Stops every glyph's actions and, when `actions` is given, runs a sequence of copies on each.
    void addActionToSprite(const ActionList* actions, const GlyphList& glyphs) const;
};

}  // namespace lib::tool::text

namespace lib::tool {

// One text: its glyph records (children, also listed in creation order), its settings and its layout handler.
class TextSprite : public engine::Layer {
  public:
    using TEXT_ALIGN = text::TextInfo::TEXT_ALIGN;
    // The alignments, also reachable through the text.
    static constexpr TEXT_ALIGN TEXT_ALIGN_LEFT = text::TextInfo::TEXT_ALIGN_LEFT;
    static constexpr TEXT_ALIGN TEXT_ALIGN_CENTER = text::TextInfo::TEXT_ALIGN_CENTER;
    static constexpr TEXT_ALIGN TEXT_ALIGN_RIGHT = text::TextInfo::TEXT_ALIGN_RIGHT;

    static engine::RefPtr<TextSprite> create();
    bool init() override;
    std::string getDescription() const override { return "TextSprite"; }

    // Takes a glyph the cutter has made and placed; tints it when asked and lays the whole text out again.
    void addSprite(engine::Sprite* sprite);
    // Removes every glyph sprite (with its actions) and every record; the list ends empty.
    void cleanText(engine::SpriteBatchNode* batchNode);
    int getTextCount() const { return static_cast<int>(textList_.size()); }
    const text::GlyphList& getTextList() const { return textList_; }
    text::TextInfo* getTextInfo() const { return info_; }

    // Shows or hides the glyphs that exist now; the text node keeps its own visibility.
    void setVisible(bool visible) override;
    bool getVisible() const { return info_->getVisible(); }

    // These act at once: the text is laid out again.
    void setTextCenterPosition(engine::Vec2 pos);
    engine::Vec2 getTextCenterPosition() const { return info_->getTextCenterPos(); }
    void setFontScale(engine::Vec2 scale);
    engine::Vec2 getFontScale() const { return info_->getFontScale(); }
    void setTextAlign(TEXT_ALIGN align);
    TEXT_ALIGN getTextAlign() const { return info_->getTextAlign(); }
    void setTextBetweenLine(float between);
    float getTextBetweenLine() const { return info_->getTextBetweenLine(); }
    float getTextWidthLength() const { return info_->getTextWidthLength(); }

    // These only store; they act at the next build.
    void setSign(bool sign) { info_->setSign(sign); }
    bool getSign() const { return info_->getSign(); }
    void setTimeMode(int mode) { info_->setTimeMode(mode); }
    int isTimeMode() const { return info_->getTimeMode(); }
    void setMaxCount(int count) { info_->setMaxCount(count); }
    int getMaxCount() const { return info_->getMaxCount(); }
    void setCoinMode(int on, float between);
    bool isCoinMode() const { return info_->getCoinMode(); }
    float getCoinModeBetween() const { return info_->getCoinBetween(); }
    // Also turns the tint on.
    void setTextColor(engine::Color3B color);
    engine::Color3B getTextColor() const { return info_->getTextColor(); }
    void setTextColorFlag(bool on) { info_->setTextColorFlag(on); }
    bool getTextColorFlag() const { return info_->getTextColorFlag(); }
    void setBatchNodeKind(int kind) { info_->setBatchNodeKind(kind); }
    int getBatchNodeKind() const { return info_->getBatchNodeKind(); }

    // Every existing glyph gets its own copies of the actions; null only stops what they run.
    void addAction(const text::ActionList* actions);

  private:
    text::GlyphList textList_;
    text::TextInfo* info_ = nullptr;              // child
    text::TextSpriteHandler* handler_ = nullptr;  // child
};

}  // namespace lib::tool
