// The digit batch node façade: knows which digit strip a kind means and turns a value into glyphs of a text
// through the cell cutter and the number and string builders, which it owns.
#pragma once

#include <string>

#include "engine/node.h"
#include "engine/sprite.h"
#include "text/text_delegates.h"
#include "text/text_sprite.h"

class BaseBatchNode : public engine::Layer {
  public:
    bool init() override;
    std::string getDescription() const override { return "BaseBatchNode"; }

    // Builds a number: signed when negative or when the text always shows its sign.
    virtual bool createText(lib::tool::TextSprite* text, int value);
    // Builds a string with the default character table, or with the caller's.
    virtual bool createText(lib::tool::TextSprite* text, const std::string& s);
    virtual bool createText(lib::tool::TextSprite* text, const std::string& s, const std::string& table);
    // Selects the strip and cell size of a kind (through changeBatchNodeValue); unknown kinds change nothing.
    virtual void changeBatchNode(int kind) = 0;

    void changeBatchNodeValue(engine::SpriteBatchNode* batchNode, int cellWidth, int cellHeight, int kind);
    // The same for a strip that keeps its plus and minus elsewhere than the numbers' fixed cells.
    void changeBatchNodeValue(engine::SpriteBatchNode* batchNode, int cellWidth, int cellHeight, int kind,
                              int plusCell, int minusCell);
    // Selects the text's strip and removes the text's glyphs.
    void updateText(lib::tool::TextSprite* text);
    // Moves a text to another kind, taking its glyphs out of the old strip first.
    void setBatchNodeKind(lib::tool::TextSprite* text, int kind);
    bool calcSign(lib::tool::TextSprite* text, int value) const;

    // The builds; false, with nothing drawn, for kind 0 or a kind without a strip.
    bool createImages(lib::tool::TextSprite* text, int value, bool sign);
    bool createImages(lib::tool::TextSprite* text, const std::string& s);
    bool createImages(lib::tool::TextSprite* text, const std::string& s, const std::string& table);

    engine::SpriteBatchNode* getCurrentBatchNode() const { return currentBatchNode_; }
    int getCurrentKind() const { return currentKind_; }
    lib::tool::text::DelegateBatchNodeCommonInfo* getCommonInfo() const { return commonInfo_; }
    lib::tool::text::DelegateBatchNodeCalcNum* getCalcNum() const { return calcNum_; }
    lib::tool::text::DelegateBatchNodeCalcString* getCalcString() const { return calcString_; }

  private:
    // Selects the text's strip and clears it; false (logged) when the kind has none.
    bool prepareBuild(lib::tool::TextSprite* text);

    engine::SpriteBatchNode* currentBatchNode_ = nullptr;  // one of the concrete façade's children
    int currentKind_ = 0;
    lib::tool::text::DelegateBatchNodeCommonInfo* commonInfo_ = nullptr;  // children
    lib::tool::text::DelegateBatchNodeCalcNum* calcNum_ = nullptr;
    lib::tool::text::DelegateBatchNodeCalcString* calcString_ = nullptr;
};
