// The delegates that turn a number, a time or a string into cells of a digit strip: one cell cutter that
// knows the strip in force, and the number and string builders that share it.
#pragma once

#include <string>

#include "engine/node.h"
#include "engine/sprite.h"

namespace lib::tool {
class TextSprite;
}

namespace lib::tool::text {

// Cuts cells out of the strip of the batch node in force. A text of `count` cells is laid out from the
// right, place 0 being the rightmost cell, centred on (0, 0).
class DelegateBatchNodeCommonInfo : public engine::Layer {
  public:
    // More cells than any text needs; a bigger request is bad input, not a text.
    static constexpr int MAX_CELL_COUNT = 128;

    static engine::RefPtr<DelegateBatchNodeCommonInfo> create();
    std::string getDescription() const override { return "DelegateBatchNodeCommonInfo"; }

    // The strip and its cell size (pixels) used from now on; its plus and minus are in the cells given, or
    // in the numbers' fixed cells.
    void updateText(engine::SpriteBatchNode* batchNode, int cellWidth, int cellHeight);
    void updateText(engine::SpriteBatchNode* batchNode, int cellWidth, int cellHeight, int plusCell,
                    int minusCell);
    // A sprite of one cell, added to the batch node and placed; null (logged) without a strip or for a cell
    // outside it.
    engine::Sprite* createImage(int cell, int count, int place);

    engine::SpriteBatchNode* getBatchNode() const { return batchNode_; }
    int getCellWidth() const { return cellWidth_; }
    int getCellHeight() const { return cellHeight_; }
    int getPlusCell() const { return plusCell_; }
    int getMinusCell() const { return minusCell_; }

  private:
    engine::SpriteBatchNode* batchNode_ = nullptr;  // owned by the façade
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    int plusCell_ = 0;
    int minusCell_ = 0;
};

// Numbers (digits, padding, sign) and times (minutes and seconds, or hours too).
class DelegateBatchNodeCalcNum : public engine::Layer {
  public:
    // Where a strip keeps its signs unless its façade says otherwise.
    static constexpr int CELL_PLUS = 10;
    static constexpr int CELL_MINUS = 11;
    static constexpr int CELL_SEPARATOR = 12;

    static engine::RefPtr<DelegateBatchNodeCalcNum> create();
    std::string getDescription() const override { return "DelegateBatchNodeCalcNum"; }
    void setCommonInfo(DelegateBatchNodeCommonInfo* info) { commonInfo_ = info; }

    // Decimal digits of |value|, at least 1.
    int countDigit(int value) const;
    // When `show`, a minus (negative value) or plus one cell left of the padded digits, cut from the cells
    // the strip in force keeps them in. 1 if drawn, else 0.
    int createSign(TextSprite* text, bool show, int value, int digits) const;
    // The digits of |value|, padded with zeros to the text's maximum count, right of `signCells` cells.
    void createNumImages(TextSprite* text, int digits, int value, int signCells) const;
    // One part of a time, at least two digits, its rightmost at `place`; all but the first part are preceded
    // by a separator on screen (made after the digits).
    void createTimeModeOnePart(TextSprite* text, int part, int count, int place, bool first) const;
    // A number of seconds as m:ss (time mode 1) or h:mm:ss (time mode 2); nothing for another mode.
    void createTimeModeImages(TextSprite* text, int seconds) const;

  private:
    DelegateBatchNodeCommonInfo* commonInfo_ = nullptr;  // a sibling, owned by the façade
};

// Strings through a character table: a character's index in the table is its cell.
class DelegateBatchNodeCalcString : public engine::Layer {
  public:
    // The table that matches the fixed cells of numbers; the last character is a space.
    static constexpr const char* CHAR_HALF_STRING2 = "0123456789+- ";

    static engine::RefPtr<DelegateBatchNodeCalcString> create();
    std::string getDescription() const override { return "DelegateBatchNodeCalcString"; }
    void setCommonInfo(DelegateBatchNodeCommonInfo* info) { commonInfo_ = info; }

    // (index, 0) of the first place the table holds the byte, or (INIT_VALUE, INIT_VALUE).
    engine::Vec2 changeStringToPoint(char c, const std::string& table) const;
    void createStringImages(TextSprite* text, const std::string& s) const;
    // A byte the table lacks draws nothing but keeps its cell.
    void createStringImages(TextSprite* text, const std::string& s, const std::string& table) const;

  private:
    DelegateBatchNodeCommonInfo* commonInfo_ = nullptr;  // a sibling, owned by the façade
};

}  // namespace lib::tool::text
