// The sprite-font text engine: glyph cells, texture rectangles and layout of numbers, times and strings,
// built through the game's digit façade on the real strips.
#include <climits>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/renderer.h"
#include "text_fixture.h"

namespace text_testing {
namespace {

using lib::tool::text::DelegateBatchNodeCalcNum;
using lib::tool::text::DelegateBatchNodeCalcString;
using lib::tool::text::DelegateBatchNodeCommonInfo;

// Positions in the strip, counted from the left, so a cell's cut starts at its index times the
// cell width. kSep is both the cell a space maps to in the default table and the separator between
// the parts of a time.
constexpr int kPlus = 10, kMinus = 11, kSep = 12;
constexpr int kResultPlus = 11, kResultMinus = 12;  // the result strips put the point before the signs

// The checks go by index, so glyphs() has to return the glyphs from left to right, whatever order
// they were made in.
class TextEngine : public TextFixture {
  protected:
    // Glyph k of n stands one cell width apart, centred on `centre`, on the anchor's line, and shows the cut
    // of its cell.
    void expectCentredRow(const TextSprite* text, int kind, float centre, float y = 0.0f) {
        const CellSize c = cellOf(kind);
        const std::vector<Glyph> gs = glyphs(text, c.w);
        // Index of the middle of the row. Three glyphs give 1 and offsets of -1, 0 and 1 cells;
        // two give 0.5 and offsets of half a cell either way. With no glyphs the loop is skipped,
        // so an empty text passes.
        const float mid = (static_cast<float>(gs.size()) - 1.0f) * 0.5f;
        for (size_t k = 0; k < gs.size(); ++k) {
            SCOPED_TRACE("glyph " + std::to_string(k));
            EXPECT_FLOAT_EQ(gs[k].pos.x, centre + static_cast<float>(c.w) * (static_cast<float>(k) - mid));
            EXPECT_FLOAT_EQ(gs[k].pos.y, y);
            // The cut has to match the cell exactly: cell 5 of the 46 wide strip starts at x 230.
            EXPECT_EQ(gs[k].rect, engine::Rect(static_cast<float>(c.w * gs[k].cell), 0,
                                               static_cast<float>(c.w), static_cast<float>(c.h)));
        }
    }
};

struct NumCase {
    const char* name;
    int value;
    // Least number of digits, filled with zeros on the left. The sign comes on top of it: -5 with
    // 3 draws four glyphs.
    int maxCount;
    // Asks for a plus on a positive value; a negative one draws its minus either way.
    bool sign;
    std::vector<int> cells;
};

// The smallest int has no positive counterpart in int, so code that negates the value before
// taking its digits would overflow. Its last digit, 8 where the largest int has 7, shows that the
// full magnitude is drawn.
TEST_F(TextEngine, NumbersDrawDigitsPaddingAndSignInContiguousCells) {
    const NumCase cases[] = {
        {"zero", 0, 1, false, {0}},
        {"zero padded", 0, 3, false, {0, 0, 0}},
        {"padding never cuts digits", 12345, 3, false, {1, 2, 3, 4, 5}},
        {"negative padded, minus leftmost", -5, 3, true, {kMinus, 0, 0, 5}},
        {"negative without the sign flag", -5, 1, false, {kMinus, 5}},
        {"positive with the sign flag", 42, 1, true, {kPlus, 4, 2}},
        {"plus before padding", 7, 2, true, {kPlus, 0, 7}},
        {"largest int", INT_MAX, 1, false, {2, 1, 4, 7, 4, 8, 3, 6, 4, 7}},
        {"smallest int", INT_MIN, 1, false, {kMinus, 2, 1, 4, 7, 4, 8, 3, 6, 4, 8}},
    };
    CommonGameBatchNode* facade = makeFacade();
    for (const NumCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextSprite* text = makeText(1);
        text->setMaxCount(c.maxCount);
        text->setSign(c.sign);
        // A failed build ends the whole test here, since the cells read below would say nothing
        // about the case.
        ASSERT_TRUE(facade->createText(text, c.value));
        EXPECT_EQ(cells(text, 46), c.cells);
        expectCentredRow(text, 1, 0.0f);
        facade->updateText(text);  // clears it for the next case
        EXPECT_EQ(text->getTextCount(), 0);
    }
    // The counts above cover what each text holds; this one covers the sprites, which sit in the
    // strip node that the texts of one kind share. A sprite left behind by any case would show up
    // here.
    EXPECT_EQ(facade->getBatchNodeOfKind(1)->getChildrenCount(), 0u);
}

// The strips' own layouts, as the asset generator draws them: the game's put the signs in cells 10 and 11,
// the result's (also the title's) put the point first and the signs in 11 and 12.
TEST_F(TextEngine, SignsAreCutFromTheCellsTheirStripDrawsThemIn) {
    // Indexed by kind. Kinds with a strip start at 1, so the null at 0 fills the place and must
    // not be read: a std::string cannot be built from it.
    const char* const tables[] = {nullptr, "0123456789+- ", "0123456789.+-", "0123456789.+-",
                                  "0123456789+- "};
    CommonGameBatchNode* facade = makeFacade();
    for (int kind = 1; kind <= 4; ++kind) {
        const std::string table = tables[kind];
        const int w = cellOf(kind).w;
        SCOPED_TRACE("kind " + std::to_string(kind));
        TextSprite* text = makeText(kind);
        ASSERT_TRUE(facade->createText(text, -5));
        // A character's index in the table is its cell, so the minus is expected in cell 11 for
        // kinds 1 and 4 and in cell 12 for kinds 2 and 3.
        EXPECT_EQ(cells(text, w), (std::vector<int>{static_cast<int>(table.find('-')), 5}));
        text->setSign(true);
        // The second build on the same text replaces the first. Had the glyphs of -5 stayed, the
        // list below would hold four cells instead of two.
        ASSERT_TRUE(facade->createText(text, 5));
        EXPECT_EQ(cells(text, w), (std::vector<int>{static_cast<int>(table.find('+')), 5}));
    }
}

struct AlignCase {
    Align align;
    int value;
    engine::Vec2 anchor;
    float scale;
    // Added between neighbouring cells and not scaled: 4 stays 4 at scale 2. A negative value
    // draws the glyphs closer together.
    float between;
};

// Works out the layout independently of the engine. For 123 at scale 2 with spacing 4, a 34 wide
// cell becomes 68 and the text 3 * 68 + 2 * 4 = 212 wide; left aligned at x 10, its glyph centres
// are 44, 116 and 188.
TEST_F(TextEngine, AlignmentScaleAndSpacingPlaceTheTextAgainstItsAnchor) {
    const AlignCase cases[] = {
        {Align::TEXT_ALIGN_LEFT, 7, {100, 40}, 1, 0},
        {Align::TEXT_ALIGN_LEFT, 98765, {100, 40}, 1, 0},
        {Align::TEXT_ALIGN_CENTER, 123, {320, 500}, 1, 0},
        {Align::TEXT_ALIGN_RIGHT, 7, {0, 0}, 1, 0},
        {Align::TEXT_ALIGN_RIGHT, 98765, {0, 0}, 1, 0},
        {Align::TEXT_ALIGN_LEFT, 123, {10, 20}, 2, 4},
        {Align::TEXT_ALIGN_CENTER, 4567, {0, 0}, 2, 4},
        {Align::TEXT_ALIGN_RIGHT, 123, {600, 20}, 0.5f, -2},
    };
    const float w = static_cast<float>(cellOf(3).w);
    CommonGameBatchNode* facade = makeFacade();
    for (const AlignCase& c : cases) {
        // Settings given before the build and settings changed after it must end in the same layout.
        for (bool settingsFirst : {true, false}) {
            SCOPED_TRACE("value " + std::to_string(c.value) + " align " + std::to_string(c.align) +
                         (settingsFirst ? " settings first" : " settings after"));
            // Starts out centred, so in the left and right cases a setter called after the build
            // has to move glyphs that already stand.
            TextSprite* text = makeText(3, Align::TEXT_ALIGN_CENTER);
            auto apply = [&] {
                text->setTextAlign(c.align);
                text->setFontScale({c.scale, c.scale});
                text->setTextBetweenLine(c.between);
                text->setTextCenterPosition(c.anchor);
            };
            if (settingsFirst) apply();
            ASSERT_TRUE(facade->createText(text, c.value));
            if (!settingsFirst) apply();

            const std::vector<Glyph> gs = glyphs(text, 34);
            const float g = w * c.scale;
            // One gap fewer than glyphs: spacing is not added after the last one, or right aligned
            // text would stop short of its anchor.
            const float width =
                static_cast<float>(gs.size()) * g + static_cast<float>(gs.size() - 1) * c.between;
            const float start = c.align == Align::TEXT_ALIGN_LEFT     ? c.anchor.x
                                : c.align == Align::TEXT_ALIGN_CENTER ? c.anchor.x - width * 0.5f
                                                                      : c.anchor.x - width;
            EXPECT_FLOAT_EQ(text->getTextWidthLength(), width);
            for (size_t k = 0; k < gs.size(); ++k) {
                // Sprites are placed by their centre, hence the half cell. The tolerance leaves
                // room for rounding at the larger coordinates.
                EXPECT_NEAR(gs[k].pos.x, start + static_cast<float>(k) * (g + c.between) + g * 0.5f, 1e-3);
                EXPECT_FLOAT_EQ(gs[k].pos.y, c.anchor.y);
                EXPECT_FLOAT_EQ(gs[k].sprite->getScaleX(), c.scale);
                EXPECT_FLOAT_EQ(gs[k].sprite->getScaleY(), c.scale);
            }
        }
    }
}

struct TimeCase {
    const char* name;
    // 1 draws minutes and seconds, 2 draws hours, minutes and seconds. Another mode gives no
    // glyphs, though createText still returns true.
    int mode;
    int value;
    // When true the mode is ignored and the value is drawn as a plain number: 65 becomes a plus, 6
    // and 5, not 01:05.
    bool sign;
    std::vector<int> cells;
};

// Each part has at least two digits and only the leading one may grow. 3725 s is 1 h, 2 min and 5
// s, drawn as 01, 02 and 05 with separators; 6000 s in mode 1 is 100 minutes, drawn as 100 and 00.
TEST_F(TextEngine, TimeModesDrawPartsWithSeparatorsCentredOnTheAnchor) {
    const TimeCase cases[] = {
        {"125 s as m:ss", 1, 125, false, {0, 2, kSep, 0, 5}},
        {"zero", 1, 0, false, {0, 0, kSep, 0, 0}},
        {"the leading part is not limited", 1, 6000, false, {1, 0, 0, kSep, 0, 0}},
        {"h:mm:ss", 2, 3725, false, {0, 1, kSep, 0, 2, kSep, 0, 5}},
        {"100 hours", 2, 360000, false, {1, 0, 0, kSep, 0, 0, kSep, 0, 0}},
        {"another mode draws nothing", 3, 125, false, {}},
        {"a negative value is a signed number", 1, -5, false, {kResultMinus, 5}},
        {"a text that shows its sign is a signed number", 1, 65, true, {kResultPlus, 6, 5}},
    };
    const float w = static_cast<float>(cellOf(2).w);
    const float between = 10.0f;
    CommonGameBatchNode* facade = makeFacade();
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextSprite* text = makeText(2);
        text->setTimeMode(c.mode);
        text->setSign(c.sign);
        text->setTextCenterPosition({200, 300});
        ASSERT_TRUE(facade->createText(text, c.value));
        EXPECT_EQ(cells(text, 64), c.cells);
        expectCentredRow(text, 2, 200.0f, 300.0f);

        // Spacing goes by place on screen, though each separator is made after its part's digits.
        text->setTextBetweenLine(between);
        // Read again because the new spacing moves glyphs that are already built. The row stays
        // centred: five 64 wide cells at a pitch of 74 around 200 stand at 52, 126, 200, 274 and
        // 348.
        const std::vector<Glyph> gs = glyphs(text, 64);
        const float mid = (static_cast<float>(gs.size()) - 1.0f) * 0.5f;
        for (size_t k = 0; k < gs.size(); ++k)
            EXPECT_FLOAT_EQ(gs[k].pos.x, 200.0f + (w + between) * (static_cast<float>(k) - mid));
    }
}

struct StringCase {
    const char* name;
    std::string text;
    const char* table;           // null: the default table
    // One entry for each character of the text, gaps included, because the index is also the
    // character's place in the row.
    std::vector<int> slotCells;  // per character, -1 for a gap
};

// A character is drawn from the cell at its first index in the table. One that is missing draws
// nothing but still takes up its place, and the build succeeds even when nothing at all is drawn.
TEST_F(TextEngine, StringsMapCharactersThroughTheTableAndKeepGaps) {
    const StringCase cases[] = {
        {"default table, space is cell 12", "+-5 ", nullptr, {kPlus, kMinus, 5, kSep}},
        {"a full stop missing from the table leaves a gap", "12.34", "0123456789", {1, 2, -1, 3, 4}},
        {"a table of the caller's own", "3.5", "0123456789.+-", {3, 10, 5}},
        {"first index of a repeated character", "1", "0110", {1}},
        {"nothing in the table", "ab", nullptr, {-1, -1}},
        {"empty string", "", nullptr, {}},
    };
    const float w = static_cast<float>(cellOf(4).w);
    CommonGameBatchNode* facade = makeFacade();
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextSprite* text = makeText(4, Align::TEXT_ALIGN_LEFT);
        ASSERT_TRUE(c.table ? facade->createText(text, c.text, c.table) : facade->createText(text, c.text));

        std::vector<int> drawnCells;
        std::vector<float> slotX;  // where each drawn glyph's cell would stand with every cell drawn
        // Counts the gaps too: the slots are laid out for the whole string, centred on 0, before
        // the alignment shifts them.
        const float length = static_cast<float>(c.text.size());
        for (size_t i = 0; i < c.slotCells.size(); ++i) {
            if (c.slotCells[i] < 0) continue;
            drawnCells.push_back(c.slotCells[i]);
            slotX.push_back(w * (static_cast<float>(i) - (length - 1.0f) * 0.5f));
        }
        EXPECT_EQ(cells(text, 70), drawnCells);
        // The alignment counts only the glyphs drawn.
        const float lag = static_cast<float>(drawnCells.size()) * w * 0.5f;
        // The shift is half the width of the drawn glyphs. Without gaps it puts the left edge on
        // the anchor: four cells have slots from -105 to 105, and a shift of 140 moves the first
        // centre to 35, half a cell in.
        const std::vector<Glyph> gs = glyphs(text, 70);
        for (size_t k = 0; k < gs.size(); ++k) {
            EXPECT_FLOAT_EQ(gs[k].pos.x, slotX[k] + lag);
            EXPECT_EQ(gs[k].rect.size, engine::Vec2(70, 112));
        }
    }
}

// In 12.34 the five slots lie at -140 to 140 in steps of 70. Four drawn glyphs shift them by 140
// where five would give 175, so the first centre lands on 0 instead of 35.
TEST_F(TextEngine, AGapShiftsALeftAlignedTextHalfACellAndSpacingFollowsTheScreen) {
    CommonGameBatchNode* facade = makeFacade();
    TextSprite* text = makeText(4, Align::TEXT_ALIGN_LEFT);
    ASSERT_TRUE(facade->createText(text, std::string("12.34"), std::string("0123456789")));
    std::vector<float> xs;
    for (const Glyph& g : glyphs(text, 70))
        xs.push_back(g.pos.x);
    // Four glyphs in five cells, the third empty; the first begins half a cell left of the anchor.
    EXPECT_EQ(xs, (std::vector<float>{0, 70, 210, 280}));

    // Strings are made from their last character, yet spacing widens the text from left to right.
    TextSprite* spaced = makeText(4, Align::TEXT_ALIGN_LEFT);
    spaced->setTextBetweenLine(6);
    ASSERT_TRUE(facade->createText(spaced, std::string("123")));
    const std::vector<Glyph> gs = glyphs(spaced, 70);
    ASSERT_EQ(cells(spaced, 70), (std::vector<int>{1, 2, 3}));
    // Centre less half the cell: the left edge stays on the anchor and the spacing pushes only the
    // later glyphs, each 70 + 6 = 76 from the one before.
    EXPECT_FLOAT_EQ(gs[0].pos.x - gs[0].rect.size.x * 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(gs[1].pos.x - gs[0].pos.x, 76.0f);
    EXPECT_FLOAT_EQ(gs[2].pos.x - gs[1].pos.x, 76.0f);
}

// The sign is not a digit, so -10 counts 2, and zero counts 1. The lookup returns the cell's
// column in x and row 0 in y; -999 in both marks a character the table does not have.
TEST_F(TextEngine, CountDigitAndCharacterLookup) {
    engine::RefPtr<DelegateBatchNodeCalcNum> num = DelegateBatchNodeCalcNum::create();
    const std::pair<int, int> digits[] = {{0, 1},      {9, 1},        {10, 2},      {-10, 2},
                                          {999999, 6}, {INT_MAX, 10}, {INT_MIN, 10}};
    for (auto [value, expected] : digits)
        EXPECT_EQ(num->countDigit(value), expected) << value;

    engine::RefPtr<DelegateBatchNodeCalcString> str = DelegateBatchNodeCalcString::create();
    EXPECT_EQ(std::string(DelegateBatchNodeCalcString::CHAR_HALF_STRING2), "0123456789+- ");
    EXPECT_EQ(str->changeStringToPoint(' ', DelegateBatchNodeCalcString::CHAR_HALF_STRING2),
              engine::Vec2(12, 0));
    EXPECT_EQ(str->changeStringToPoint('.', DelegateBatchNodeCalcString::CHAR_HALF_STRING2),
              engine::Vec2(-999, -999));
}

TEST_F(TextEngine, VisibilityAndTintApplyToTheGlyphsOfTheirTime) {
    CommonGameBatchNode* facade = makeFacade();
    TextSprite* text = makeText(1);
    ASSERT_TRUE(facade->createText(text, 12));

    text->setVisible(false);
    // getVisible tells what was last set for the glyphs, while isVisible belongs to the node
    // itself. The two may differ, so they cannot stand in for each other.
    EXPECT_FALSE(text->getVisible());
    EXPECT_TRUE(text->isVisible());  // the text node keeps its own visibility
    for (const Glyph& g : glyphs(text, 46))
        EXPECT_FALSE(g.sprite->isVisible());

    // A colour set now tints only glyphs made from now on.
    const engine::Color3B red(200, 30, 30);
    // Setting a colour also turns the colour flag on; the builder then tints the glyphs of later
    // builds.
    text->setTextColor(red);
    EXPECT_TRUE(text->getTextColorFlag());
    for (const Glyph& g : glyphs(text, 46))
        EXPECT_EQ(g.sprite->getColor(), engine::Color3B::WHITE);

    ASSERT_TRUE(facade->createText(text, 345));
    ASSERT_EQ(text->getTextCount(), 3);
    for (const Glyph& g : glyphs(text, 46)) {
        // The rebuilt glyphs are visible although the text was hidden before, so a caller who
        // wants a hidden text has to hide it again after each build.
        EXPECT_TRUE(g.sprite->isVisible());
        EXPECT_EQ(g.sprite->getColor(), red);
    }
    // Turning the flag off is enough to get white glyphs again, with no need to set another
    // colour.
    text->setTextColorFlag(false);
    ASSERT_TRUE(facade->createText(text, 6));
    EXPECT_EQ(glyphs(text, 46)[0].sprite->getColor(), engine::Color3B::WHITE);
    // Stored settings keep their values.
    text->setCoinMode(2, 1.5f);
    EXPECT_TRUE(text->isCoinMode());
    EXPECT_FLOAT_EQ(text->getCoinModeBetween(), 1.5f);
}

TEST_F(TextEngine, EveryGlyphRunsItsOwnCopyOfTheActions) {
    CommonGameBatchNode* facade = makeFacade();
    TextSprite* text = makeText(1, Align::TEXT_ALIGN_LEFT);
    ASSERT_TRUE(facade->createText(text, 123));
    // Keeps the starting positions, which the sprites are compared with once they have moved.
    const std::vector<Glyph> before = glyphs(text, 46);

    engine::RefPtr<engine::MoveBy> move = engine::MoveBy::create(0.1f, {0, 30});
    const lib::tool::text::ActionList actions{move};
    text->addAction(&actions);
    EXPECT_EQ(move->getTarget(), nullptr);  // the preset itself never runs
    // The move lasts 0.1 s, six frames at 60 a second, so ten frames see it finished and each
    // glyph exactly 30 above its line.
    step(10);
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_FLOAT_EQ(before[k].sprite->getPositionY(), 30.0f);
        EXPECT_FLOAT_EQ(before[k].sprite->getPositionX(), before[k].pos.x);
    }

    // Absent actions only stop what runs.
    text->addAction(&actions);
    // A single frame, so the second move is still running when the null list comes to stop it.
    step();
    text->addAction(nullptr);
    // Has to come before the next createText, which takes these glyphs out of the strip.
    for (const Glyph& g : before)
        EXPECT_EQ(g.sprite->getNumberOfRunningActions(), 0);
    // Glyphs made later get nothing.
    ASSERT_TRUE(facade->createText(text, 45));
    for (const Glyph& g : glyphs(text, 46))
        EXPECT_EQ(g.sprite->getNumberOfRunningActions(), 0);
}

// The rebuild has to take the old glyphs out of strip 3, where they stand, although the text
// already names kind 1 by then. Going by the new kind would leave both 8s on screen.
TEST_F(TextEngine, AKindChangedOnTheTextAloneLeavesNoGlyphInTheOldStrip) {
    CommonGameBatchNode* facade = makeFacade();
    TextSprite* text = makeText(3);
    ASSERT_TRUE(facade->createText(text, 88));
    ASSERT_EQ(facade->getBatchNodeOfKind(3)->getChildrenCount(), 2u);

    text->setBatchNodeKind(1);  // store only, behind the façade's back
    ASSERT_TRUE(facade->createText(text, 5));
    EXPECT_EQ(facade->getBatchNodeOfKind(3)->getChildrenCount(), 0u);
    EXPECT_EQ(facade->getBatchNodeOfKind(1)->getChildrenCount(), 1u);
    EXPECT_EQ(glyphs(text, 46)[0].rect, engine::Rect(230, 0, 46, 60));
}

TEST_F(TextEngine, BadInputIsLoggedAndDrawsNothing) {
    CommonGameBatchNode* facade = makeFacade();

    // Kind 0 is "no image": nothing drawn, nothing said.
    TextSprite* none = makeText(0);
    EXPECT_FALSE(facade->createText(none, 5));
    EXPECT_EQ(none->getTextCount(), 0);
    EXPECT_EQ(engine::countLog("text:"), 0);

    // A kind without a strip must not draw in the strip of the last build.
    TextSprite* text = makeText(1);
    ASSERT_TRUE(facade->createText(text, 5));
    text->setBatchNodeKind(7);
    EXPECT_FALSE(facade->createText(text, 6));
    EXPECT_EQ(engine::countLog("text: no digit image for kind 7; nothing drawn"), 1);
    // The refused build has still cleared the 5 drawn before it, from the text as well as from its
    // strip.
    EXPECT_EQ(text->getTextCount(), 0);
    EXPECT_EQ(facade->getBatchNodeOfKind(1)->getChildrenCount(), 0u);

    // A table longer than the strip names cells that are not in the image.
    TextSprite* wide = makeText(1);
    // The strip has 13 cells, 0 to 12. The a maps to cell 0 and is drawn; the p maps to cell 15,
    // is logged and left out. One bad cell does not fail the build.
    ASSERT_TRUE(facade->createText(wide, std::string("ap"), std::string("abcdefghijklmnop")));
    EXPECT_EQ(cells(wide, 46), std::vector<int>{0});
    EXPECT_EQ(engine::countLog("text: cell 15 lies outside the digit image \"number_game_time.png\""), 1);

    // Absurd sizes are refused whole instead of allocating without bound.
    TextSprite* huge = makeText(1);
    huge->setMaxCount(INT_MAX);
    // With the sign, the glyph count would be one more than an int can hold, so the limit has to
    // be checked without overflowing.
    huge->setSign(true);
    // A text refused for its size still returns true, unlike a kind without a strip. A caller who
    // needs to know whether anything was drawn has to ask getTextCount.
    EXPECT_TRUE(facade->createText(huge, 5));
    EXPECT_TRUE(facade->createText(huge, std::string(1000, '1')));
    EXPECT_EQ(huge->getTextCount(), 0);
    EXPECT_EQ(engine::countLog("more than a text holds"), 2);

    // The builders refuse what the façade never sends them.
    huge->setTimeMode(1);
    // Called directly, because createText draws a negative value as a signed number and so does
    // not bring one here.
    facade->getCalcNum()->createTimeModeImages(huge, -1);
    EXPECT_EQ(engine::countLog("text: a negative time (-1 s) was not drawn"), 1);
    engine::RefPtr<DelegateBatchNodeCommonInfo> cutter = DelegateBatchNodeCommonInfo::create();
    // A new cutter has no strip selected yet, so there is no image to cut from and it returns
    // null.
    EXPECT_EQ(cutter->createImage(3, 1, 0), nullptr);
    EXPECT_EQ(engine::countLog("text: no digit image selected"), 1);
    huge->addSprite(nullptr);
    EXPECT_EQ(huge->getTextCount(), 0);
}

// Counts the calls it is given, before any merging a backend may do.
class CallCountingRenderer : public engine::NullRenderer {
  public:
    void drawQuads(const engine::Texture* texture, const engine::Vertex* vertices, int quadCount) override {
        ++calls;
        lastQuadCount = quadCount;
        lastTexture = texture;
        NullRenderer::drawQuads(texture, vertices, quadCount);
    }
    int calls = 0;
    // This and the texture describe the latest call alone, so they stand for the whole frame only
    // when calls is 1.
    int lastQuadCount = 0;
    const engine::Texture* lastTexture = nullptr;
};

TEST_F(TextEngine, ATextIsOneDrawOfItsStrip) {
    CommonGameBatchNode* facade = makeFacade();
    TextSprite* text = makeText(2);
    ASSERT_TRUE(facade->createText(text, 31415));
    CallCountingRenderer renderer;
    renderer.beginFrame(engine::Color4B(0, 0, 0, 255));
    // Draws the whole scene into the counter, past the host's own renderer. Any other node that
    // drew quads would raise the count as well.
    engine::Director::getInstance()->drawScene(renderer);
    renderer.endFrame();
    EXPECT_EQ(renderer.calls, 1);
    EXPECT_EQ(renderer.lastQuadCount, 5);
    EXPECT_EQ(renderer.lastTexture, facade->getBatchNodeOfKind(2)->getTexture());
}

TEST_F(TextEngine, RebuildingEveryFrameKeepsTheTreeTheSameSize) {
    CommonGameBatchNode* facade = makeFacade();
    TextSprite* text = makeText(4);
    engine::SpriteBatchNode* strip = facade->getBatchNodeOfKind(4);
    ASSERT_TRUE(facade->createText(text, 12345));
    const size_t stripChildren = strip->getChildrenCount();
    const size_t textChildren = text->getChildrenCount();
    // A sprite that outlived its text would still hold the texture, so this count finds leaks that
    // the two child counts miss.
    const int textureRefs = strip->getTexture()->getReferenceCount();
    ASSERT_EQ(stripChildren, 5u);

    for (int frame = 0; frame < 300; ++frame) {
        // 10000 to 10299 have five digits throughout, like the first build, so the sizes can be
        // compared directly. The last value gives the cells checked at the end.
        ASSERT_TRUE(facade->createText(text, 10000 + frame));
        step();
    }
    // Every old glyph sprite and record is gone: nothing else holds the strip's texture.
    EXPECT_EQ(strip->getChildrenCount(), stripChildren);
    EXPECT_EQ(text->getChildrenCount(), textChildren);
    EXPECT_EQ(strip->getTexture()->getReferenceCount(), textureRefs);
    EXPECT_EQ(cells(text, 70), (std::vector<int>{1, 0, 2, 9, 9}));
}

}  // namespace
}  // namespace text_testing
