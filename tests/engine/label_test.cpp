/*
 * Creates labels and checks what they produce at three points: the texture rendered from the text,
 * the content size, and the quads a NullRenderer records when the label is visited. The alignment
 * test of multi-line text goes further and reads the texture's own pixels through inkColumns,
 * since alignment between lines is baked into the rendering. Alignment inside a fixed box shows in
 * the quad's position instead, so that test reads the corners. Visits whose quads are inspected
 * mostly sit between beginFrame and endFrame.
 */
#include <gtest/gtest.h>

#include "engine/label.h"
#include "engine/renderer.h"
#include "engine/sdl_texture_loader.h"
#include "engine/texture.h"
#include "media_fixture.h"

namespace engine {
namespace {

using testing::MediaTest;

class LabelTest : public MediaTest {};

// The first and last columns with ink in the rows [y0, y1) of the label's rendering.
std::pair<int, int> inkColumns(const Label& label, int y0, int y1) {
    // The surface is used without a null check, so a caller must first assert that the label has a
    // texture.
    SDL_Surface* s = getTextureSurface(label.getTexture());
    int first = -1, last = -1;
    for (int y = y0; y < y1 && y < s->h; ++y) {
        // The pitch counts bytes and may exceed the width times four, so the row offset is added
        // to a byte pointer before the cast to 32-bit pixels.
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
            // Pixels under half opacity are skipped, so faint antialiased edges do not widen the
            // range.
            if (a < 128) continue;
            // A lower row may have ink further left than the rows above it, hence a minimum over
            // the whole band.
            if (first < 0 || x < first) first = x;
            last = std::max(last, x);
        }
    }
    // Both columns are inclusive; {-1, -1} means the band held no ink.
    return {first, last};
}

TEST_F(LabelTest, RendersTextInDejaVuAtTheFontSizeCentredOnItsPosition) {
    RefPtr<Label> l = Label::create("Streak 12", "", 32);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->getTexture(), nullptr);
    EXPECT_TRUE(l->hasFont());
    const Size s = l->getContentSize();
    EXPECT_EQ(s, l->getTexture()->getContentSize());
    // Nine characters at size 32 must exceed 96 pixels, and a height from 32 to 48 means a single
    // line.
    EXPECT_GT(s.x, 32 * 3);
    EXPECT_GE(s.y, 32);
    EXPECT_LE(s.y, 32 * 1.5f);
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // The bold face is wider for the same text.
    RefPtr<Label> bold = Label::create("Streak 12", Label::kDefaultBoldFont, 32);
    EXPECT_GT(bold->getContentSize().x, s.x);
}

TEST_F(LabelTest, RendersAgainOnlyWhenTheTextChanges) {
    RefPtr<Label> l = Label::create("12", "", 40);
    RefPtr<Texture> first = l->getTexture();  // held, so a new rendering cannot reuse its address
    const float width = l->getContentSize().x;

    // Setting the same string must keep the very same texture, not an equal one, so pointers are
    // compared.
    l->setString("12");
    EXPECT_EQ(l->getTexture(), first.get());
    // Colour and opacity tint the white text when drawn; no new rendering.
    l->setColor(Color3B(255, 0, 0));
    l->setOpacity(100);
    EXPECT_EQ(l->getTexture(), first.get());

    l->setString("1234");
    EXPECT_NE(l->getTexture(), first.get());
    EXPECT_EQ(l->getString(), "1234");
    // Twice the digits should nearly double the width; 1.5 leaves room for any fixed margin.
    EXPECT_GT(l->getContentSize().x, width * 1.5f);

    // Empty text has no texture at all: the size falls back to zero and a visit records no quad.
    l->setString("");
    EXPECT_EQ(l->getTexture(), nullptr);
    EXPECT_EQ(l->getContentSize(), Size());
    NullRenderer r;
    l->visit(r, AffineTransform::identity(), 1.0f);
    EXPECT_TRUE(r.getQuads().empty());
}

TEST_F(LabelTest, DrawsTintedWithItsOpacity) {
    RefPtr<Label> l = Label::create("Go", "", 24);
    l->setColor(Color3B(255, 200, 0));
    l->setOpacity(128);
    NullRenderer r;
    r.beginFrame(Color4B());
    l->visit(r, AffineTransform::identity(), 1.0f);
    r.endFrame();
    ASSERT_EQ(r.getQuads().size(), 1u);
    EXPECT_EQ(r.getQuads()[0].texture, l->getTexture());
    // Opacity goes into alpha alone: green stays 200 and is not scaled by 128/255.
    for (const Vertex& v : r.getQuads()[0].corners)
        EXPECT_EQ(v.color, Color4B(255, 200, 0, 128));
}

struct AlignCase {
    const char* name;
    TextHAlignment alignment;
    float inkCentre;  // of the short first line, as a fraction of the label's width
};

// GoogleTest finds this through the argument's namespace, so it must stay beside AlignCase;
// without it a failure prints the parameter as raw bytes.
void PrintTo(const AlignCase& c, std::ostream* os) {
    *os << c.name;
}

// LabelTest already derives from the GoogleTest base class, so only the parameter interface is
// added. The leading :: is needed because plain testing means engine::testing here.
class LabelAlignTest : public LabelTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(LabelAlignTest, PlacesLinesOfMultiLineText) {
    RefPtr<Label> l = Label::create("II\nIIIIIIIIIIIIIIII", "", 30, Size(), GetParam().alignment);
    ASSERT_NE(l->getTexture(), nullptr);
    const int w = l->getTexture()->getPixelsWide(), h = l->getTexture()->getPixelsHigh();
    ASSERT_GT(h, 50);  // two lines
    // Only the top third is read, and later the bottom third, to keep clear of the place where the
    // two lines meet.
    auto [first, last] = inkColumns(*l, 0, h / 3);
    ASSERT_GE(first, 0);
    // Two of sixteen letters fill about 0.125 of the width, so left-aligned ink centres near 0.06,
    // within 0.08 of the expected 0.05.
    EXPECT_NEAR((first + last) * 0.5f / static_cast<float>(w), GetParam().inkCentre, 0.08f);
    // The long line fills the width whatever the alignment.
    auto [lFirst, lLast] = inkColumns(*l, h * 2 / 3, h);
    EXPECT_LT(lFirst, w / 10);
    EXPECT_GT(lLast, w * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Alignments, LabelAlignTest,
                         ::testing::Values(AlignCase{"Left", TextHAlignment::LEFT, 0.05f},
                                           AlignCase{"Centre", TextHAlignment::CENTER, 0.5f},
                                           AlignCase{"Right", TextHAlignment::RIGHT, 0.95f}),
                         [](const ::testing::TestParamInfo<AlignCase>& info) { return info.param.name; });

TEST_F(LabelTest, DimensionsGiveTheSizeAndTheTextHangsFromTheTopAtItsAlignment) {
    const struct {
        TextHAlignment alignment;
        float freeShare;  // share of the free width left of the text
    } cases[] = {{TextHAlignment::LEFT, 0.0f}, {TextHAlignment::CENTER, 0.5f}, {TextHAlignment::RIGHT, 1.0f}};
    for (const auto& c : cases) {
        RefPtr<Label> l = Label::create("Hi", "", 20, Size(400, 100), c.alignment);
        EXPECT_EQ(l->getContentSize(), Size(400, 100));
        const Size text = l->getTexture()->getContentSize();
        NullRenderer r;
        r.beginFrame(Color4B());
        // The box's bottom-left corner, at (-200, -50) by the anchor, moves to (0, 0), so the
        // corners below read as box coordinates.
        l->visit(r, AffineTransform::translation(200, 50), 1.0f);  // cancels the centre anchor
        r.endFrame();
        ASSERT_EQ(r.getQuads().size(), 1u);
        const Vertex* q = r.getQuads()[0].corners;
        // If the text were 30 wide, 370 would be free: the left edge falls at 0, 185 or 370.
        EXPECT_NEAR(q[0].pos.x, c.freeShare * (400 - text.x), 1e-3);
        EXPECT_NEAR(q[1].pos.x - q[0].pos.x, text.x, 1e-3);
        EXPECT_NEAR(q[2].pos.y, 100, 1e-3);
        EXPECT_NEAR(q[0].pos.y, 100 - text.y, 1e-3);
    }

    // Text taller than its box is cut at the bottom, texture coordinates with it.
    RefPtr<Label> cut = Label::create("Hi", "", 40, Size(0, 10));
    NullRenderer r;
    r.beginFrame(Color4B());
    cut->visit(r, AffineTransform::identity(), 1.0f);
    r.endFrame();
    ASSERT_EQ(r.getQuads().size(), 1u);
    // Corner 0 is at the bottom. For a texture 50 high, v there is 10/50 = 0.2 instead of 1, so
    // the text is cropped, not squashed.
    EXPECT_NEAR(r.getQuads()[0].corners[0].v, 10.0f / cut->getTexture()->getContentSize().y, 1e-5);
}

TEST_F(LabelTest, MissingFontIsLoggedOnceAndTheLabelKeepsWorking) {
    const std::string font = path("nosuchfont.ttf");
    RefPtr<Label> a = Label::create("12", font, 30);
    RefPtr<Label> b = Label::create("34", font, 30);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(a->hasFont());
    // Two labels asked for the same font, yet one line is expected; the later setString must not
    // add another.
    EXPECT_EQ(countLog("nosuchfont.ttf"), 1);
    EXPECT_EQ(a->getTexture(), nullptr);

    a->setString("56");
    EXPECT_EQ(a->getString(), "56");
    EXPECT_EQ(countLog("nosuchfont.ttf"), 1);
    NullRenderer r;
    r.beginFrame(Color4B());
    a->visit(r, AffineTransform::identity(), 1.0f);
    r.endFrame();
    EXPECT_TRUE(r.getQuads().empty());
}

}  // namespace
}  // namespace engine
