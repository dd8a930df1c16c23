/*
 * Draws a text's value as glyphs cut from the digit strip of the text's kind. Each createText call
 * ends in createImages, where prepareBuild selects the strip through the concrete class's
 * changeBatchNode and clears the old row before a builder adds the new one. The current strip and
 * kind are shared by all texts that use this façade, so they are selected anew for each build. The
 * cell cutter holds the same selection, and both builders draw through it.
 */
#include "text/text_batch_node.h"

#include "engine/log.h"

using lib::tool::TextSprite;
namespace text = lib::tool::text;

bool BaseBatchNode::init() {
    if (!engine::Layer::init()) return false;
    engine::RefPtr<text::DelegateBatchNodeCommonInfo> info = text::DelegateBatchNodeCommonInfo::create();
    engine::RefPtr<text::DelegateBatchNodeCalcNum> num = text::DelegateBatchNodeCalcNum::create();
    engine::RefPtr<text::DelegateBatchNodeCalcString> str = text::DelegateBatchNodeCalcString::create();
    if (!info || !num || !str) return false;
    commonInfo_ = info.get();
    calcNum_ = num.get();
    calcString_ = str.get();
    addChild(commonInfo_);
    addChild(calcNum_);
    addChild(calcString_);
    // Both builders share one cutter, so a single strip change reaches numbers and strings alike.
    calcNum_->setCommonInfo(commonInfo_);
    calcString_->setCommonInfo(commonInfo_);
    return true;
}

bool BaseBatchNode::createText(TextSprite* text, int value) {
    return createImages(text, value, calcSign(text, value));
}

bool BaseBatchNode::createText(TextSprite* text, const std::string& s) {
    return createImages(text, s);
}

bool BaseBatchNode::createText(TextSprite* text, const std::string& s, const std::string& table) {
    return createImages(text, s, table);
}

void BaseBatchNode::changeBatchNodeValue(engine::SpriteBatchNode* batchNode, int cellWidth, int cellHeight,
                                         int kind) {
    changeBatchNodeValue(batchNode, cellWidth, cellHeight, kind, text::DelegateBatchNodeCalcNum::CELL_PLUS,
                         text::DelegateBatchNodeCalcNum::CELL_MINUS);
}

void BaseBatchNode::changeBatchNodeValue(engine::SpriteBatchNode* batchNode, int cellWidth, int cellHeight,
                                         int kind, int plusCell, int minusCell) {
    // This is where the current kind changes. A changeBatchNode that doesn't know a kind never
    // gets here, and prepareBuild recognises that by the stale kind.
    currentKind_ = kind;
    currentBatchNode_ = batchNode;
    commonInfo_->updateText(batchNode, cellWidth, cellHeight, plusCell, minusCell);
}

void BaseBatchNode::updateText(TextSprite* text) {
    if (!text) return;
    // Selected first, because cleanText must be given the strip that holds this text's glyphs, and
    // another text may have used the façade since.
    changeBatchNode(text->getBatchNodeKind());
    if (text->getTextCount() > 0) text->cleanText(currentBatchNode_);
}

void BaseBatchNode::setBatchNodeKind(TextSprite* text, int kind) {
    if (!text || text->getBatchNodeKind() == kind) return;
    // Runs while the text still has its old kind, so the glyphs leave the strip they were made in.
    // The text then stays blank until the next build.
    updateText(text);
    text->setBatchNodeKind(kind);
}

bool BaseBatchNode::calcSign(TextSprite* text, int value) const {
    return value < 0 || (text && text->getSign());
}

bool BaseBatchNode::prepareBuild(TextSprite* text) {
    if (!text) {
        engine::log("text: a build without a text was skipped");
        return false;
    }
    const int kind = text->getBatchNodeKind();
    // Kind 0 returns before anything is selected or cleared.
    if (kind == 0) return false;
    updateText(text);
    // An unknown kind leaves the strip of the last build in force; drawing in it would show the wrong digits.
    if (currentKind_ != kind || !currentBatchNode_) {
        engine::log("text: no digit image for kind %d; nothing drawn", kind);
        return false;
    }
    return true;
}

bool BaseBatchNode::createImages(TextSprite* text, int value, bool sign) {
    if (!prepareBuild(text)) return false;
    const int digits = calcNum_->countDigit(value);
    // A signed value is drawn as a plain number even in time mode: -65 comes out as -65, not as
    // minutes and seconds.
    if (text->isTimeMode() == 0 || sign) {
        // The sign goes first because its result widens the row: -42 has two digits and one sign
        // cell, so the digits are centred as part of three cells.
        const int signCells = calcNum_->createSign(text, sign, value, digits);
        // The builder draws the magnitude of what it is given; INT_MIN has no int absolute value.
        calcNum_->createNumImages(text, digits, value, signCells);
    } else {
        calcNum_->createTimeModeImages(text, value);
    }
    return true;
}

bool BaseBatchNode::createImages(TextSprite* text, const std::string& s) {
    if (!prepareBuild(text)) return false;
    calcString_->createStringImages(text, s);
    return true;
}

bool BaseBatchNode::createImages(TextSprite* text, const std::string& s, const std::string& table) {
    if (!prepareBuild(text)) return false;
    calcString_->createStringImages(text, s, table);
    return true;
}
