// The game's digit façade: the four digit strips, each a sprite batch node of 13 cells in one row.
#pragma once

#include "text/text_batch_node.h"

namespace commongame {

class CommonGameBatchNode : public BaseBatchNode {
  public:
    // Cell sizes in pixels, kind 1 to 4.
    static constexpr int BATCH_NODE_GAME_TIME_WIDTH = 46;
    static constexpr int BATCH_NODE_GAME_TIME_HEIGHT = 60;
    static constexpr int BATCH_NODE_RESULT_TIME_WIDTH = 64;
    static constexpr int BATCH_NODE_RESULT_TIME_HEIGHT = 76;
    static constexpr int BATCH_NODE_RESULT_SCORE_WIDTH = 34;
    static constexpr int BATCH_NODE_RESULT_SCORE_HEIGHT = 42;
    static constexpr int BATCH_NODE_GAME_SCORE_WIDTH = 70;
    static constexpr int BATCH_NODE_GAME_SCORE_HEIGHT = 112;
    static constexpr int KIND_COUNT = 4;

    static engine::RefPtr<CommonGameBatchNode> create();
    bool init() override;
    std::string getDescription() const override { return "CommonGameBatchNode"; }

    // Kinds 1 to 4; any other kind changes nothing.
    void changeBatchNode(int kind) override;
    // The strip of a kind (null for another kind).
    engine::SpriteBatchNode* getBatchNodeOfKind(int kind) const;

  private:
    engine::SpriteBatchNode* batchNodes_[KIND_COUNT] = {};  // children, in kind order
};

}  // namespace commongame
