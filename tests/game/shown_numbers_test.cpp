// The counts on the title and the result panel, from nothing to the largest int the store holds, and damaged
// negative ones: the right digits, on their anchor, clear of the caption beside them.
#include <algorithm>
#include <climits>
#include <limits>

#include "result/result_panel.h"
#include "result_fixture.h"
#include "title/title_scene.h"

namespace game_testing {
namespace {

using data::DataKey;
using data::GameTag;
using data::ResultTag;
using data::State;

// The cells of the result and title strips.
constexpr const char* kTable = "0123456789.+-";

// Where each count's row ends (its right-aligned anchor) and where the caption printed before it on the
// background ends (its ink, outline included, measured on the generated 1x images), in design units.
struct Box {
    const char* name;
    float anchorX;
    float captionEnd;
    float cellWidth, cellHeight;
};
constexpr Box kTitleBest{"title best", 640 * 0.5f + 180, 287, 34, 42};
constexpr Box kResultRun{"result run", 640 - 115, 281, 64, 76};
constexpr Box kResultBest{"result best", 640 - 125, 160, 34, 42};
constexpr Box kResultPlays{"result runs played", 640 - 125, 307, 34, 42};

// A drawn row as the screen shows it.
struct Row {
    std::string text;
    float left = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
    float midY = 0;
    float scale = 0;
};

Row readRow(const BaseTextSprite* actor) {
    Row row;
    std::vector<std::pair<float, char>> glyphs;
    for (const auto& g : actor->getTextSprite()->getTextList()) {
        engine::Sprite* s = g->getBaseSprite();
        const engine::Rect cut = s->getTextureRect();
        const int cell = static_cast<int>(cut.origin.x / cut.size.x);
        const engine::Rect box = s->getBoundingBox();
        const engine::Vec2 a = s->getParent()->convertToWorldSpace({box.getMinX(), box.getMidY()});
        const engine::Vec2 b = s->getParent()->convertToWorldSpace({box.getMaxX(), box.getMidY()});
        row.left = std::min(row.left, a.x);
        row.right = std::max(row.right, b.x);
        row.midY = a.y;
        row.scale = s->getScaleX();
        glyphs.push_back({a.x, cell >= 0 && cell < 13 ? kTable[cell] : '?'});
    }
    std::sort(glyphs.begin(), glyphs.end());
    for (const auto& [x, c] : glyphs)
        row.text += c;
    return row;
}

// The row shows `text`, ends on its anchor at its own height, and stays clear of the caption; a text that
// fitted beside the caption at full size is drawn at full size, as it always was.
void expectFits(const Box& box, const BaseTextSprite* actor, const std::string& text) {
    SCOPED_TRACE(std::string(box.name) + " " + text);
    ASSERT_NE(actor, nullptr);
    const Row row = readRow(actor);
    EXPECT_EQ(row.text, text);
    const float natural = box.cellWidth * static_cast<float>(text.size());
    const engine::Vec2 anchor = actor->getParent()->convertToWorldSpace(actor->getPosition());
    EXPECT_NEAR(row.right, box.anchorX, 0.01f);
    EXPECT_NEAR(row.midY, anchor.y, 0.01f);
    EXPECT_GT(row.left, box.captionEnd) << "width " << row.right - row.left;
    EXPECT_NEAR(actor->getTextSprite()->getTextWidthLength(), row.right - row.left, 0.01f);
    if (natural < box.anchorX - box.captionEnd) {
        EXPECT_EQ(row.scale, 1.0f);
    } else {
        EXPECT_LT(row.scale, 1.0f);
        EXPECT_GE(box.cellHeight * row.scale, 24.0f);  // ten digits stay readable
    }
}

std::string countText(long long v) {
    return std::to_string(std::clamp<long long>(v, 0, INT_MAX));
}

const int kValues[] = {0, 9, 10, 999998, 999999, 1000000, INT_MAX, -5, INT_MIN};

class ShownNumbersTest : public RunFixture {};

TEST_F(ShownNumbersTest, TheTitleBestFitsBesideItsCaption) {
    toTitle();
    auto* best =
        dynamic_cast<title::TitleHighScoreText*>(node({data::TitleTag::TITLE_CLASS_TEXT_HIGH_SCORE}));
    ASSERT_NE(best, nullptr);
    for (int v : kValues) {
        setInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK, v);
        best->updateInfo(0);  // what the title's first frame does
        expectFits(kTitleBest, best, countText(v));
        EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK), v);  // shown, not rewritten
    }
}

TEST_F(ShownNumbersTest, TheResultCountsFitBesideTheirCaptions) {
    toTitle();
    engine::Vec2 start = kTitleStart;
    for (int v : kValues) {
        SCOPED_TRACE(v);
        ASSERT_NO_FATAL_FAILURE(playRun(0, start, true));
        start = kRetry;
        step(2);  // the counter has stored the run
        setInt(DataKey::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK, v);
        setInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK, v);
        setInt(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM, v);
        ASSERT_TRUE(stepUntilState(State::FLOW_GAME_RESULT, 300));
        settleResult();
        auto text = [&](int tag) {
            return dynamic_cast<BaseTextSprite*>(node({GameTag::GAME_CLASS_SCENE_RESULT, tag}));
        };
        const long long run = std::max(v, 0);
        expectFits(kResultRun, text(ResultTag::RESULT_CLASS_TEXT_CLEAR_TIME), countText(run));
        expectFits(kResultBest, text(ResultTag::RESULT_CLASS_TEXT_BEST_TIME), countText(run));
        // A damaged negative count starts again from nothing; the largest stays the largest.
        expectFits(kResultPlays, text(ResultTag::RESULT_CLASS_TEXT_PLAY_NUM), countText(run + 1));
        EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM), std::min<long long>(run + 1, INT_MAX));
    }
}

}  // namespace
}  // namespace game_testing
