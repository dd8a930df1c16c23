/*
 * Loads the digit strips as child batch nodes and, on a change of kind, hands the base class the
 * matching node with its cell size and sign cells. The node array and the strip table share the
 * index kind - 1, so the table's order must follow the kind numbers.
 */
#include "commongame/common_game_batch_node.h"

#include "engine/log.h"

namespace commongame {
namespace {

// Cells count from 0 at the left, so a sign's cell is its position in the strip's character
// string.
struct Strip {
    const char* file;
    int cellWidth;
    int cellHeight;
    int plusCell;
    int minusCell;
};

// The game's strips hold "0123456789+- "; the result's put the point first, "0123456789.+-", so their signs
// sit one cell further right.
constexpr int kGamePlus = 10, kGameMinus = 11;
constexpr int kResultPlus = 11, kResultMinus = 12;

// Kind k is row k - 1.
constexpr Strip kStrips[CommonGameBatchNode::KIND_COUNT] = {
    {"number_game_time.png", CommonGameBatchNode::BATCH_NODE_GAME_TIME_WIDTH,
     CommonGameBatchNode::BATCH_NODE_GAME_TIME_HEIGHT, kGamePlus, kGameMinus},
    {"number_result_time.png", CommonGameBatchNode::BATCH_NODE_RESULT_TIME_WIDTH,
     CommonGameBatchNode::BATCH_NODE_RESULT_TIME_HEIGHT, kResultPlus, kResultMinus},
    {"number_result_score.png", CommonGameBatchNode::BATCH_NODE_RESULT_SCORE_WIDTH,
     CommonGameBatchNode::BATCH_NODE_RESULT_SCORE_HEIGHT, kResultPlus, kResultMinus},
    {"number_game_score.png", CommonGameBatchNode::BATCH_NODE_GAME_SCORE_WIDTH,
     CommonGameBatchNode::BATCH_NODE_GAME_SCORE_HEIGHT, kGamePlus, kGameMinus},
};

}  // namespace

engine::RefPtr<CommonGameBatchNode> CommonGameBatchNode::create() {
    return engine::createWithInit<CommonGameBatchNode>();
}

bool CommonGameBatchNode::init() {
    if (!BaseBatchNode::init()) return false;
    for (int i = 0; i < KIND_COUNT; ++i) {
        engine::RefPtr<engine::SpriteBatchNode> batch = engine::SpriteBatchNode::create(kStrips[i].file);
        if (!batch) {
            engine::log("text: digit strip \"%s\" unavailable; kind %d draws nothing", kStrips[i].file,
                        i + 1);
            continue;
        }
        // The raw pointer outlives the local reference because addChild, next, keeps the node
        // alive as a child.
        batchNodes_[i] = batch.get();
        addChild(batchNodes_[i]);
    }
    return true;
}

// The null check covers a strip that failed to load and also keeps kind - 1 inside the table. Kind
// 3 selects row 2: 34 by 42 cells, plus at 11, minus at 12.
void CommonGameBatchNode::changeBatchNode(int kind) {
    engine::SpriteBatchNode* batch = getBatchNodeOfKind(kind);
    if (!batch) return;
    const Strip& s = kStrips[kind - 1];
    changeBatchNodeValue(batch, s.cellWidth, s.cellHeight, kind, s.plusCell, s.minusCell);
}

engine::SpriteBatchNode* CommonGameBatchNode::getBatchNodeOfKind(int kind) const {
    if (kind < 1 || kind > KIND_COUNT) return nullptr;
    return batchNodes_[kind - 1];
}

}  // namespace commongame
