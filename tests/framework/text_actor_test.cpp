// Text actors over the digit façade: rebuilds by value kind, kind changes, character tables, the first
// update, the TTF variant, saving the value, and a screenshot of every strip in every alignment.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/headless_host.h"
#include "engine/label.h"
#include "framework_fixture.h"
#include "text/text_actor.h"
#include "text_fixture.h"

namespace text_testing {
namespace {

// A text that shows what it is given and records the first-update calls it gets.
class ProbeText : public BaseTextSprite {
  public:
    static engine::RefPtr<ProbeText> create() { return engine::createWithInit<ProbeText>(); }
    // The argument is recorded but not drawn; the text shows `source` instead. A first update that
    // passes 0 therefore draws cells 4 and 2, which proves that the override ran and that its own
    // value reached the glyphs.
    void updateInfo(int value) override {
        intCalls.push_back(value);
        setNumData(source);
        updateTextInfo();
    }
    // Same split as the number overload: the string received is recorded and `sourceText` is
    // drawn. The kind has to be named here, because updateTextInfo() without an argument builds
    // from the number.
    void updateInfo(const std::string& value) override {
        stringCalls.push_back(value);
        setStringData(sourceText);
        updateTextInfo(DATA_KIND_STRING);
    }
    std::vector<int> intCalls;
    std::vector<std::string> stringCalls;
    int source = 42;
    std::string sourceText = "7.5";
};

// Records the number calls and draws nothing. The using-declaration in the class is needed because
// overriding one updateInfo overload would otherwise hide the string overload of the base.
class ProbeAnimationText : public BaseAnimationTextSprite {
  public:
    static engine::RefPtr<ProbeAnimationText> create() {
        return engine::createWithInit<ProbeAnimationText>();
    }
    using BaseAnimationTextSprite::updateInfo;
    void updateInfo(int value) override { intCalls.push_back(value); }
    std::vector<int> intCalls;
};

// Both overloads just record, so the label's text changes only through the updateLabelInfo and
// createLabelInfo calls a test makes itself.
class ProbeLabel : public BaseLabelInfo {
  public:
    static engine::RefPtr<ProbeLabel> create() { return engine::createWithInit<ProbeLabel>(); }
    void updateInfo(int value) override { intCalls.push_back(value); }
    void updateInfo(const std::string& value) override { stringCalls.push_back(value); }
    std::vector<int> intCalls;
    std::vector<std::string> stringCalls;
};

// Counts log lines equal to the whole of `line`; a line that merely contains it adds nothing.
int logLines(const std::string& line) {
    int n = 0;
    for (const std::string& l : engine::peekLog())
        n += l == line;
    return n;
}

class TextActor : public TextFixture {
  protected:
    // A probe under the running layer with a façade of its own showing `kind`.
    ProbeText* makeActor(int kind) {
        // The local reference ends with this function. The pointer returned stays valid because
        // the layer holds the actor as a child, so it must not be used after the actor leaves the
        // layer. EXPECT is used because a gtest ASSERT cannot return from a function that has a
        // result.
        engine::RefPtr<ProbeText> a = ProbeText::create();
        EXPECT_TRUE(a);
        a->setBatchNode(CommonGameBatchNode::create().get(), kind);
        layer_->addChild(a.get());
        return a.get();
    }
    // The cast is unchecked. It holds because the tests here pass only CommonGameBatchNode objects
    // to setBatchNode; an actor with another batch node must not be given to it.
    static CommonGameBatchNode* facadeOf(const BaseTextSprite* a) {
        return static_cast<CommonGameBatchNode*>(a->getBatchNode());
    }
};

// Each case asks for a first update of one kind, then checks what one frame does. Kind 1 calls the
// number overload with 0, kind 2 the string overload with "Init". Kinds 0 and 3 call neither, yet
// their confirmation must end and their update must be unscheduled too.
TEST_F(TextActor, FirstUpdateRunsOnceInTheFirstFrameAndFinishesTheConfirmation) {
    struct Case {
        int initKind;
        std::vector<int> intCalls;
        std::vector<std::string> stringCalls;
        std::vector<int> cells;
    } cases[] = {
        {0, {}, {}, {}},
        {1, {0}, {}, {4, 2}},
        {2, {}, {"Init"}, {7, 10, 5}},
        {3, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("first update kind " + std::to_string(c.initKind));
        ProbeText* a = makeActor(3);
        // The default table has no full stop, so "7.5" would lose its middle glyph. In this table
        // the full stop has index 10, which gives the expected cells 7, 10, 5.
        a->addCmpString("0123456789.+-");
        a->playInitUpdate(static_cast<BaseTextInfo::DATA_KIND>(c.initKind));
        // Asking for the first update only registers the confirmation. It stays open until a frame
        // has run, so code waiting on it cannot go on before the text is built.
        EXPECT_TRUE(a->isAddConfirm(BaseTextInfo::CONFIRM_INIT_LABEL_INFO));
        EXPECT_FALSE(a->isConfirmEnd(BaseTextInfo::CONFIRM_INIT_LABEL_INFO));

        step();
        EXPECT_EQ(a->intCalls, c.intCalls);
        EXPECT_EQ(a->stringCalls, c.stringCalls);
        EXPECT_EQ(cells(a->getTextSprite(), 34), c.cells);
        EXPECT_TRUE(a->isConfirmEnd(BaseTextInfo::CONFIRM_INIT_LABEL_INFO));
        EXPECT_FALSE(a->isScheduled(&BaseTextSprite::updateGame));

        // The probe's lists only grow, so an unchanged total after three more frames is enough to
        // show that no second update came.
        step(3);
        EXPECT_EQ(a->intCalls.size() + a->stringCalls.size(), c.intCalls.size() + c.stringCalls.size());
    }
}

TEST_F(TextActor, AFirstUpdateAlreadyConfirmedStaysIdleAndScheduled) {
    ProbeText* a = makeActor(1);
    a->playInitUpdate(BaseTextInfo::DATA_KIND_NUM);
    // Ending the confirmation by hand before the first frame takes away the update's trigger. No
    // overload is called and no glyph is made, but the update is not unscheduled either, unlike
    // after a normal first update.
    a->finishConfirm(BaseTextInfo::CONFIRM_INIT_LABEL_INFO);
    step(2);
    EXPECT_TRUE(a->intCalls.empty());
    EXPECT_EQ(a->getTextSprite()->getTextCount(), 0);
    EXPECT_TRUE(a->isScheduled(&BaseTextSprite::updateGame));
}

// Zero still has one digit, so the text must hold one glyph rather than none. Its rectangle starts
// at x = 0, the first cell of the strip.
TEST_F(TextActor, ZeroDrawsOneDigitFromTheImageOfEachKind) {
    for (int kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        ProbeText* a = makeActor(kind);
        a->setNumData(0);
        a->updateTextInfo(BaseTextInfo::DATA_KIND_NUM);
        const CellSize c = cellOf(kind);
        const std::vector<Glyph> gs = glyphs(a->getTextSprite(), c.w);
        ASSERT_EQ(gs.size(), 1u);
        EXPECT_EQ(gs[0].rect, engine::Rect(0, 0, static_cast<float>(c.w), static_cast<float>(c.h)));
        // Glyphs are children of the strip's batch node, not of the text. Counting the children of
        // a strip therefore tells how many glyphs are drawn from it, which the later tests rely
        // on.
        EXPECT_EQ(gs[0].sprite->getParent(), facadeOf(a)->getBatchNodeOfKind(kind));
        // The façade hangs at the actor's origin: the glyph is centred on it.
        EXPECT_EQ(gs[0].sprite->convertToWorldSpace({c.w * 0.5f, c.h * 0.5f}),
                  a->convertToWorldSpace({0, 0}));
    }
}

TEST_F(TextActor, AKindChangeTakesTheGlyphsOutOfTheOldImage) {
    ProbeText* a = makeActor(3);
    a->setNumData(507);
    a->updateTextInfo();
    CommonGameBatchNode* facade = facadeOf(a);
    ASSERT_EQ(facade->getBatchNodeOfKind(3)->getChildrenCount(), 3u);

    facade->setBatchNodeKind(a->getTextSprite(), 3);  // same kind: nothing happens
    EXPECT_EQ(facade->getBatchNodeOfKind(3)->getChildrenCount(), 3u);

    // Changing the kind through the façade removes the three glyphs at once but builds nothing in
    // the new strip. The text stays empty until the next updateTextInfo.
    facade->setBatchNodeKind(a->getTextSprite(), 2);
    EXPECT_EQ(facade->getBatchNodeOfKind(3)->getChildrenCount(), 0u);
    EXPECT_EQ(a->getTextSprite()->getTextCount(), 0);
    EXPECT_EQ(a->getTextSprite()->getBatchNodeKind(), 2);

    // So far only the text sprite has the new kind. The actor is given it as well before the
    // rebuild, which then draws the number 507 still stored from the start of the test.
    a->setBatchNode(facade, 2);
    a->updateTextInfo();
    EXPECT_EQ(facade->getBatchNodeOfKind(2)->getChildrenCount(), 3u);
    for (const Glyph& g : glyphs(a->getTextSprite(), 64))
        EXPECT_EQ(g.rect.size, engine::Vec2(64, 76));
    EXPECT_EQ(cells(a->getTextSprite(), 64), (std::vector<int>{5, 0, 7}));
}

TEST_F(TextActor, TheLastCharacterTableDecidesAString) {
    ProbeText* a = makeActor(3);
    a->setStringData("1.5");
    a->updateTextInfo(BaseTextInfo::DATA_KIND_STRING);
    // The default table has no full stop.
    EXPECT_EQ(cells(a->getTextSprite(), 34), (std::vector<int>{1, 5}));

    // Two tables are added to see which one counts. The first has no full stop and would again
    // give cells 1 and 5; the second has it at index 10, so 1, 10, 5 shows that the later table
    // replaced the earlier one.
    a->addCmpString("0123456789+- ");
    a->addCmpString("0123456789.+-");
    a->updateTextInfo(BaseTextInfo::DATA_KIND_STRING);
    EXPECT_EQ(cells(a->getTextSprite(), 34), (std::vector<int>{1, 10, 5}));
    EXPECT_EQ(facadeOf(a)->getBatchNodeOfKind(3)->getChildrenCount(), 3u);

    // Another kind of value rebuilds nothing.
    a->updateTextInfo(BaseTextInfo::DATA_KIND_NONE);
    EXPECT_EQ(a->getTextSprite()->getTextCount(), 3);
}

TEST_F(TextActor, WithoutAFacadeTheTextStaysAsItWas) {
    engine::RefPtr<ProbeText> a = ProbeText::create();
    layer_->addChild(a.get());
    // A new actor has no image kind yet, and -999 is the value for that. It is also what
    // data::INIT_VALUE_INT holds, as the log line at the end of this test shows.
    EXPECT_EQ(a->getTextBatchNodeKind(), -999);
    a->updateTextInfo();
    EXPECT_EQ(logLines("バッチがない"), 1);
    EXPECT_EQ(a->getTextSprite()->getTextCount(), 0);

    // A façade set without a kind has no image to draw in.
    a->setBatchNode(CommonGameBatchNode::create().get(), data::INIT_VALUE_INT);
    a->updateTextInfo();
    EXPECT_EQ(a->getTextSprite()->getTextCount(), 0);
    EXPECT_EQ(engine::countLog("text: no digit image for kind -999"), 1);
}

TEST_F(TextActor, AReplacedFacadeLeavesWithItsGlyphs) {
    ProbeText* a = makeActor(1);
    a->setNumData(12);
    a->updateTextInfo();
    // Keeps the first façade alive after the actor lets go of it. Without this reference the
    // checks on its parent and its children could read a destroyed object.
    engine::RefPtr<CommonGameBatchNode> first(facadeOf(a));
    ASSERT_EQ(first->getBatchNodeOfKind(1)->getChildrenCount(), 2u);

    engine::RefPtr<CommonGameBatchNode> second = CommonGameBatchNode::create();
    // Replacing the façade has to take the old glyphs along, since they hang in the old façade's
    // strip. The number 12 stays in the actor, so the next update draws its two digits in the new
    // strip.
    a->setBatchNode(second.get(), 1);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(first->getBatchNodeOfKind(1)->getChildrenCount(), 0u);
    EXPECT_EQ(second->getParent(), a);
    a->updateTextInfo();
    EXPECT_EQ(second->getBatchNodeOfKind(1)->getChildrenCount(), 2u);
}

TEST_F(TextActor, EveryGlyphFadesOutWithItsOwnCopyOfTheSequence) {
    ProbeText* a = makeActor(4);
    a->setNumData(305);
    a->updateTextInfo();
    // The sequence lasts 0.05 + 0.1 = 0.15 s, which is 9 frames of 1/60 s. The 12 frames stepped
    // below leave some to spare before the opacity is read.
    engine::RefPtr<engine::Sequence> out =
        engine::Sequence::create(engine::DelayTime::create(0.05f), engine::FadeOut::create(0.1f));
    a->createActionToOut(out.get());
    // An action works on a single target. The sequence passed in stays without one because the
    // glyphs run copies, so the caller can hand the same object over again, as is done further
    // down.
    EXPECT_EQ(out->getTarget(), nullptr);
    const std::vector<Glyph> gs = glyphs(a->getTextSprite(), 70);
    for (const Glyph& g : gs)
        EXPECT_EQ(g.sprite->getNumberOfRunningActions(), 1);
    step(12);
    for (const Glyph& g : gs)
        EXPECT_EQ(g.sprite->getOpacity(), 0);

    // No sequence: said once, and nothing the glyphs run is touched.
    a->createActionToOut(out.get());
    // The copies started by the call before are still running. A null sequence must return before
    // it stops them, so the count for each glyph stays at one.
    a->createActionToOut(nullptr);
    EXPECT_EQ(engine::countLog("text: no sequence to run on the glyphs"), 1);
    for (const Glyph& g : gs)
        EXPECT_EQ(g.sprite->getNumberOfRunningActions(), 1);
}

TEST_F(TextActor, AnAnimatedTextKeepsItsOwnStepAfterTheFirstUpdate) {
    engine::RefPtr<ProbeAnimationText> a = ProbeAnimationText::create();
    a->setBatchNode(CommonGameBatchNode::create().get(), 1);
    a->playInitUpdate(BaseTextInfo::DATA_KIND_NUM);
    layer_->addChild(a.get());
    step(2);
    EXPECT_EQ(a->intCalls, std::vector<int>{0});
    // The first update takes only the base class's step off the schedule. The animated class has
    // an updateGame of its own under the same name, and if that went too the animation would stop
    // after its first frame.
    EXPECT_FALSE(a->isScheduled(&BaseTextSprite::updateGame));
    EXPECT_TRUE(a->isScheduled(&BaseAnimationTextSprite::updateGame));
}

TEST_F(TextActor, ALabelShowsTheValueAsDecimalTextOrTheString) {
    engine::RefPtr<ProbeLabel> a = ProbeLabel::create();
    layer_->addChild(a.get());
    // No label exists yet, so this must log and return instead of writing to a null pointer.
    a->updateLabelInfo(BaseTextInfo::DATA_KIND_NUM);
    EXPECT_EQ(logLines("ラベルがない"), 1);

    a->createLabelInfo("start", "", 24);
    ASSERT_NE(a->getLabel(), nullptr);
    EXPECT_EQ(a->getLabel()->getString(), "start");
    // Kind 1 shows the number and kind 2 the string; kinds 0 and 3 show neither, though both
    // values are set. The kind 0 case follows "PLAY" on purpose: a label that was simply left
    // alone would still show that text and fail.
    struct Case {
        int kind;
        int num;
        const char* text;
        const char* shown;
    } cases[] = {
        {1, -4200, "", "-4200"}, {1, 7, "", "7"}, {2, 0, "PLAY", "PLAY"}, {0, 5, "x", ""}, {3, 5, "x", ""},
    };
    for (const Case& c : cases) {
        a->setNumData(c.num);
        a->setStringData(c.text);
        a->updateLabelInfo(static_cast<BaseTextInfo::DATA_KIND>(c.kind));
        EXPECT_EQ(a->getLabel()->getString(), c.shown) << "kind " << c.kind;
    }

    // A second label replaces the first rather than stacking on it.
    engine::Label* old = a->getLabel();
    // The last argument is the z order of the new label, read back below.
    a->createLabelInfo("again", "", 24, 2);
    EXPECT_NE(a->getLabel(), old);
    EXPECT_EQ(a->getLabel()->getLocalZOrder(), 2);
    int labels = 0;
    // Counts the labels among the actor's children. If the old label had been left in place under
    // the new one, the sum would be 2.
    for (const auto& child : a->getChildren())
        labels += dynamic_cast<engine::Label*>(child.get()) != nullptr;
    EXPECT_EQ(labels, 1);

    a->playInitUpdate(BaseTextInfo::DATA_KIND_STRING);
    step(2);
    EXPECT_EQ(a->stringCalls, std::vector<std::string>{"Init"});
    EXPECT_TRUE(a->intCalls.empty());
    EXPECT_TRUE(a->isConfirmEnd(BaseTextInfo::CONFIRM_INIT_LABEL_INFO));
}

// Texts of every strip, left, centred and right aligned on guide ticks, drawn for real.
TEST_F(TextActor, ScreenshotOfEveryStripInEveryAlignment) {
    engine::HeadlessHost host(640, 1136);  // the design area, one pixel a unit
    ASSERT_TRUE(host.init());
    const engine::Color4B background(36, 104, 116, 255);
    layer_->addChild(engine::ColorLayer::create(background).get(), -1);

    struct Item {
        int kind;
        Align align;
        float x;
        int num;  // shown when text is null
        const char* text;
        int timeMode;
    };
    // Indexed by image kind. Kinds start at 1, so entry 0 is a filler that no item uses.
    const float rowY[] = {0, 1000, 780, 560, 300};
    const Item items[] = {
        {1, Align::TEXT_ALIGN_LEFT, 40, 7, nullptr, 0},
        {1, Align::TEXT_ALIGN_CENTER, 320, 125, nullptr, 1},
        {1, Align::TEXT_ALIGN_RIGHT, 600, -42, nullptr, 0},
        {2, Align::TEXT_ALIGN_LEFT, 40, 0, "9.5", 0},
        {2, Align::TEXT_ALIGN_CENTER, 320, 0, nullptr, 0},
        {2, Align::TEXT_ALIGN_RIGHT, 600, 999, nullptr, 0},
        {3, Align::TEXT_ALIGN_LEFT, 40, 3000, nullptr, 0},
        {3, Align::TEXT_ALIGN_CENTER, 320, 0, "+7", 0},
        {3, Align::TEXT_ALIGN_RIGHT, 600, 234567, nullptr, 0},
        {4, Align::TEXT_ALIGN_LEFT, 40, 5, nullptr, 0},
        {4, Align::TEXT_ALIGN_CENTER, 320, 42, nullptr, 0},
        {4, Align::TEXT_ALIGN_RIGHT, 600, 98, nullptr, 0},
    };
    std::vector<ProbeText*> texts;
    for (const Item& it : items) {
        ProbeText* a = makeActor(it.kind);
        a->setPosition(it.x, rowY[it.kind]);
        a->getTextSprite()->setTextAlign(it.align);
        a->getTextSprite()->setTimeMode(it.timeMode);
        if (it.text) {
            // Needed for "9.5", which would lose its full stop with the default table.
            a->addCmpString("0123456789.+-");
            a->setStringData(it.text);
            a->updateTextInfo(BaseTextInfo::DATA_KIND_STRING);
        } else {
            a->setNumData(it.num);
            a->updateTextInfo();
        }
        // A tick under the anchor, clear of the glyphs.
        const float below = rowY[it.kind] - static_cast<float>(cellOf(it.kind).h) * 0.5f;
        // The tick is 2 units wide and starts at x - 1, so its middle lies on the anchor. For kind
        // 1, 60 units high on row 1000, the glyphs end at 970 and the tick spans 952 to 964,
        // outside the rows searched for ink.
        engine::RefPtr<engine::ColorLayer> tick =
            engine::ColorLayer::create(engine::Color4B(250, 250, 250, 255), 2, 12);
        tick->setPosition(it.x - 1, below - 18);
        layer_->addChild(tick.get());
        texts.push_back(a);
    }
    step();

    // The environment variable lets someone choose where the picture is kept; otherwise it goes to
    // the test's temporary directory.
    const char* env = std::getenv("HOOPSTREAK_TEXT_SCREENSHOT");
    const std::string file = env ? env : ::testing::TempDir() + "text_strips.png";
    ASSERT_TRUE(host.screenshot(file)) << file;

    // The differences of the three colour channels are added up and a sum below 12 still counts as
    // background, so slight rounding does not pass for ink. Alpha is ignored.
    auto isBackground = [&](float x, float y) {
        const engine::Color4B p = host.readDesignPixel({x, y});
        return std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b) <
               12;
    };
    // Ink somewhere in a vertical strip of the row, and none in another.
    auto inkBetween = [&](float x0, float x1, float y0, float y1) {
        // Samples the middle of each pixel, as one unit is one pixel here. The upper bounds are
        // excluded, and the search ends at the first ink found.
        for (float x = x0; x < x1; x += 1)
            for (float y = y0; y < y1; y += 1)
                if (!isBackground(x + 0.5f, y + 0.5f)) return true;
        return false;
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        const Item& it = items[i];
        const float h = static_cast<float>(cellOf(it.kind).h);
        const float y0 = rowY[it.kind] - h * 0.5f, y1 = rowY[it.kind] + h * 0.5f;
        const float width = texts[i]->getTextSprite()->getTextWidthLength();
        // The left edge follows from the anchor and the measured width. For -42, right aligned at
        // 600 in kind 1, three cells of 46 make 138, so the text runs from 462 to 600.
        const float left = it.align == Align::TEXT_ALIGN_LEFT     ? it.x
                           : it.align == Align::TEXT_ALIGN_CENTER ? it.x - width * 0.5f
                                                                  : it.x - width;
        const float half = static_cast<float>(cellOf(it.kind).w) * 0.5f;
        SCOPED_TRACE("item " + std::to_string(i));
        // Ink is required in the first and the last half cell, and the two checks after these want
        // none just outside. Together they catch a text that is shifted or has the wrong width.
        // The outer strips stop one unit short of the edge, so blending there does no harm.
        EXPECT_TRUE(inkBetween(left, left + half, y0, y1));
        EXPECT_TRUE(inkBetween(left + width - half, left + width, y0, y1));
        EXPECT_FALSE(inkBetween(left - 8, left - 1, y0, y1));
        EXPECT_FALSE(inkBetween(left + width + 1, left + width + 8, y0, y1));
    }
}

// Saving the value needs the game's store.
class TextActorSave : public framework_testing::FrameworkFixture {};

TEST_F(TextActorSave, WriteDataStoresTheValueOfTheKindUnderTheKey) {
    engine::RefPtr<ProbeText> a = ProbeText::create();
    a->setNumData(1234);
    a->setStringData("best");

    a->setDataSaveKey("DKTypeIntegerTextTestNum");
    // The kind picks which of the two stored values is written; the key only says where. The actor
    // has no parent and no façade here, so saving does not depend on either.
    a->writeData(BaseTextInfo::DATA_KIND_NUM);
    EXPECT_EQ(store()->getIntegerForKey("DKTypeIntegerTextTestNum"), 1234);

    a->setDataSaveKey("DKTypeStringTextTestName");
    a->writeData(BaseTextInfo::DATA_KIND_STRING);
    EXPECT_EQ(store()->getStringForKey("DKTypeStringTextTestName"), "best");
    a->setStringData("changed");
    // The actor's string has changed by now, so reading "best" back shows that this kind wrote
    // nothing.
    a->writeData(BaseTextInfo::DATA_KIND_NONE);
    EXPECT_EQ(store()->getStringForKey("DKTypeStringTextTestName"), "best");

    // The typed store's check applies: a number under a string key is refused.
    a->writeData(BaseTextInfo::DATA_KIND_NUM);
    EXPECT_EQ(logCount("[Write] 型が違う DKTypeStringTextTestName はIntegerではない"), 1);
    // The refused write must also leave the old entry as it was, neither erased nor replaced by
    // 1234.
    EXPECT_EQ(store()->getStringForKey("DKTypeStringTextTestName"), "best");

    a->setDataSaveKey("");
    a->writeData(BaseTextInfo::DATA_KIND_NUM);
    EXPECT_EQ(logCount("text: no save key set; value not written"), 1);
    EXPECT_FALSE(stored(""));
}

}  // namespace
}  // namespace text_testing
