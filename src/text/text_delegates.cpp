/*
 * Turns numbers, times and strings into rows of glyph sprites cut from a digit strip. The cell
 * cutter keeps the strip and cell size chosen by updateText; the builders work out which cell goes
 * where and have createImage cut it, then register the sprite with the text. Places count from the
 * right, 0 being the last cell, and the row is centred on the origin. The builders only add
 * glyphs, so the caller clears the old row first. A strip must be selected before a build, or its
 * glyphs are logged and skipped.
 */
#include "text/text_delegates.h"

#include <algorithm>
#include <cstdint>

#include "data/state.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "text/text_sprite.h"

namespace lib::tool::text {
namespace {

// |v| without overflow: INT_MIN has no int absolute value.
uint32_t magnitude(int v) {
    // Unsigned negation wraps by definition, so INT_MIN gives 2147483648.
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// The decimal digit of `m` at power `p` (0 beyond its own digits, so padding comes out as zeros).
int digitAt(uint32_t m, int p) {
    // For m = 123, power 1 divides once and yields 2; power 5 runs out of digits and yields 0.
    for (int i = 0; i < p && m != 0; ++i)
        m /= 10;
    return static_cast<int>(m % 10);
}

// Takes a 64-bit count so that callers can add a sign cell or pass a string's size before
// narrowing it.
bool fitsInText(long long cells) {
    if (cells <= DelegateBatchNodeCommonInfo::MAX_CELL_COUNT) return true;
    engine::log("text: %lld cells asked for, more than a text holds (%d); nothing drawn", cells,
                DelegateBatchNodeCommonInfo::MAX_CELL_COUNT);
    return false;
}

void addCell(DelegateBatchNodeCommonInfo* info, TextSprite* text, int cell, int count, int place) {
    // A glyph that can't be made leaves a hole; its neighbours don't shift, since each position
    // comes from the place and not from the sprites made so far.
    if (engine::Sprite* sprite = info->createImage(cell, count, place)) text->addSprite(sprite);
}

bool ready(const DelegateBatchNodeCommonInfo* info, const TextSprite* text) {
    if (info && text) return true;
    engine::log("text: a build without a text or a cell cutter was skipped");
    return false;
}

}  // namespace

// --- cell cutter ------------------------------------------------------------------------------------------

engine::RefPtr<DelegateBatchNodeCommonInfo> DelegateBatchNodeCommonInfo::create() {
    return engine::createWithInit<DelegateBatchNodeCommonInfo>();
}

void DelegateBatchNodeCommonInfo::updateText(engine::SpriteBatchNode* batchNode, int cellWidth,
                                             int cellHeight) {
    updateText(batchNode, cellWidth, cellHeight, DelegateBatchNodeCalcNum::CELL_PLUS,
               DelegateBatchNodeCalcNum::CELL_MINUS);
}

void DelegateBatchNodeCommonInfo::updateText(engine::SpriteBatchNode* batchNode, int cellWidth,
                                             int cellHeight, int plusCell, int minusCell) {
    // Only stores the selection for later createImage calls; glyphs already made are untouched.
    batchNode_ = batchNode;
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    plusCell_ = plusCell;
    minusCell_ = minusCell;
}

engine::Sprite* DelegateBatchNodeCommonInfo::createImage(int cell, int count, int place) {
    engine::Texture* texture = batchNode_ ? batchNode_->getTexture() : nullptr;
    if (!texture || cellWidth_ <= 0 || cellHeight_ <= 0) {
        engine::log("text: no digit image selected; glyph of cell %d not drawn", cell);
        return nullptr;
    }
    // A placeholder shows whole whatever cell is asked for; a real strip must contain the cell.
    const long long right = (static_cast<long long>(cell) + 1) * cellWidth_;
    // The right edge is worked out in 64 bits, so a large cell index can't overflow. With cells 20
    // wide on a strip 200 wide, cell 9 ends at 200 and passes, while cell 10 ends at 220 and is
    // refused.
    if (cell < 0 || (!texture->isPlaceholder() &&
                     (right > texture->getContentSize().x || cellHeight_ > texture->getContentSize().y))) {
        engine::log("text: cell %d lies outside the digit image \"%s\"; glyph not drawn", cell,
                    texture->getName().c_str());
        return nullptr;
    }
    const float w = static_cast<float>(cellWidth_);
    engine::RefPtr<engine::Sprite> sprite = engine::Sprite::createWithTexture(
        texture, engine::Rect(w * static_cast<float>(cell), 0.0f, w, static_cast<float>(cellHeight_)));
    if (!sprite) return nullptr;
    batchNode_->addChild(sprite.get(), 0);
    // For three cells 20 wide, places 2, 1 and 0 land at x = -20, 0 and 20.
    sprite->setPosition(w * ((static_cast<float>(count) - 1.0f) * 0.5f - static_cast<float>(place)), 0.0f);
    return sprite.get();  // the batch node holds it
}

// --- numbers and times ------------------------------------------------------------------------------------

engine::RefPtr<DelegateBatchNodeCalcNum> DelegateBatchNodeCalcNum::create() {
    return engine::createWithInit<DelegateBatchNodeCalcNum>();
}

// Zero counts as one digit, and a minus sign isn't counted: -120 has three.
int DelegateBatchNodeCalcNum::countDigit(int value) const {
    uint32_t m = magnitude(value);
    int digits = 1;
    while (m >= 10) {
        m /= 10;
        ++digits;
    }
    return digits;
}

// Returns the number of sign cells drawn, 0 or 1, which the caller hands to createNumImages so
// that both lay out the same row. The place count must be computed the same way in both, or the
// sign would overlap a digit or stand apart from it.
int DelegateBatchNodeCalcNum::createSign(TextSprite* text, bool show, int value, int digits) const {
    if (!show || !ready(commonInfo_, text)) return 0;
    // Never fewer places than the value's own digits, so a caller's short count cannot drop any.
    const int d = std::max({digits, text->getMaxCount(), countDigit(value)});
    if (d >= DelegateBatchNodeCommonInfo::MAX_CELL_COUNT) return 0;  // createNumImages says why
    const int cell = value < 0 ? commonInfo_->getMinusCell() : commonInfo_->getPlusCell();
    // The sign takes the leftmost of d + 1 cells. With a plus shown, 7 in a text with a max count
    // of 3 gets its sign at place 3, followed by 0, 0 and 7.
    engine::Sprite* sprite = commonInfo_->createImage(cell, d + 1, d);
    if (!sprite) return 0;
    text->addSprite(sprite);
    return 1;
}

void DelegateBatchNodeCalcNum::createNumImages(TextSprite* text, int digits, int value, int signCells) const {
    if (!ready(commonInfo_, text)) return;
    const int d = std::max({digits, text->getMaxCount(), countDigit(value)});
    // Room for a sign is kept either way, so createSign and this refuse the same numbers.
    if (!fitsInText(static_cast<long long>(d) + 1)) return;
    const int count = d + (signCells > 0 ? 1 : 0);
    // The sign, if any, is createSign's business: only the magnitude is drawn here.
    const uint32_t m = magnitude(value);
    // Runs from the highest power down, so the text receives its digits from left to right; powers
    // beyond the value's own digits give the padding zeros.
    for (int p = d - 1; p >= 0; --p)
        addCell(commonInfo_, text, digitAt(m, p), count, p);
}

// Draws one part of a time with its last digit at `place`. The separator belongs to the part on
// its right and goes just left of that part's digits, so the leading part passes first = true and
// gets none.
void DelegateBatchNodeCalcNum::createTimeModeOnePart(TextSprite* text, int part, int count, int place,
                                                     bool first) const {
    if (!ready(commonInfo_, text)) return;
    if (part < 0) {
        engine::log("text: a negative time part (%d) was not drawn", part);
        return;
    }
    const int digits = std::max(2, countDigit(part));
    for (int p = digits - 1; p >= 0; --p)
        addCell(commonInfo_, text, digitAt(magnitude(part), p), count, place + p);
    if (!first) addCell(commonInfo_, text, CELL_SEPARATOR, count, place + digits);
}

void DelegateBatchNodeCalcNum::createTimeModeImages(TextSprite* text, int seconds) const {
    if (!ready(commonInfo_, text)) return;
    const int mode = text->isTimeMode();
    if (mode != 1 && mode != 2) return;
    if (seconds < 0) {
        engine::log("text: a negative time (%d s) was not drawn", seconds);
        return;
    }
    // 3725 seconds in mode 2 split into 1, 2 and 5 and show as 01:02:05; in mode 1 the leading
    // part keeps all the minutes and the text is 62:05.
    int lead = 0, minutes = 0;
    const int secs = seconds % 60;
    if (mode == 2) {
        lead = seconds / 3600;
        minutes = seconds % 3600 / 60;
    } else {
        lead = seconds / 60;
    }
    // Every part shows two digits at least, the leading one too (02:05), and the layout counts exactly the
    // cells drawn, so the text sits on its anchor.
    const int leadDigits = std::max(2, countDigit(lead));
    const int trailing = mode;  // parts after the leading one, three cells each with their separator
    const int count = leadDigits + 3 * trailing;
    // In mode 2 with a two-digit lead the row has 8 cells: the lead ends at place 6, the minutes
    // at 3 and the seconds at 0.
    createTimeModeOnePart(text, lead, count, 3 * trailing, true);
    if (mode == 2) createTimeModeOnePart(text, minutes, count, 3, false);
    createTimeModeOnePart(text, secs, count, 0, false);
}

// --- strings ----------------------------------------------------------------------------------------------

engine::RefPtr<DelegateBatchNodeCalcString> DelegateBatchNodeCalcString::create() {
    return engine::createWithInit<DelegateBatchNodeCalcString>();
}

// A character's index in the table is its cell in the strip, so the table must list characters in
// strip order; if one is listed twice, the first index counts. The lookup goes byte by byte, so a
// multi-byte character isn't found as a unit.
engine::Vec2 DelegateBatchNodeCalcString::changeStringToPoint(char c, const std::string& table) const {
    const size_t at = table.find(c);
    if (at == std::string::npos)
        return {data::CommonConstData::INIT_VALUE, data::CommonConstData::INIT_VALUE};
    return {static_cast<float>(at), 0.0f};
}

void DelegateBatchNodeCalcString::createStringImages(TextSprite* text, const std::string& s) const {
    createStringImages(text, s, CHAR_HALF_STRING2);
}

void DelegateBatchNodeCalcString::createStringImages(TextSprite* text, const std::string& s,
                                                     const std::string& table) const {
    if (!ready(commonInfo_, text)) return;
    if (!fitsInText(static_cast<long long>(s.size()))) return;
    const int length = static_cast<int>(s.size());
    // Goes from the last character to the first, so the text receives these glyphs from right to
    // left, unlike those of a number.
    for (int i = length - 1; i >= 0; --i) {
        const engine::Vec2 at = changeStringToPoint(s[static_cast<size_t>(i)], table);
        // The row length still counts the gap, so the other characters keep their places: in a
        // four-character string with one unknown, three glyphs are spread over four cells.
        if (at.x == data::CommonConstData::INIT_VALUE) continue;  // a gap: the cell stays empty
        addCell(commonInfo_, text, static_cast<int>(at.x), length, length - 1 - i);
    }
}

}  // namespace lib::tool::text
