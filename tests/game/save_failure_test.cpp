// Runs played while the disk will not take the saves: the result shows what was played, the player's
// progress stays on screen, and it reaches the disk once the disk takes it again.
#include "data/data_key.h"
#include "engine/settings_store.h"
#include "result/result_panel.h"
#include "result/result_tags.h"
#include "result_fixture.h"
#include "tests/support/scratch_mount.h"

namespace game_testing {
namespace {

using data::DataKey;
using data::GameTag;
using data::ResultTag;
using testing_support::ScratchMount;

class SaveFailureTest : public RunFixture {
  protected:
    int shown(int textTag) {
        auto* text = dynamic_cast<BaseTextInfo*>(node({GameTag::GAME_CLASS_SCENE_RESULT, textTag}));
        return text ? text->getNumData() : -1;
    }
    bool recordLabelShown() {
        engine::Node* label =
            node({GameTag::GAME_CLASS_SCENE_RESULT, ResultTag::RESULT_CLASS_LABEL_BEST_TIME});
        return label && label->isVisible();
    }
    // The store tries again on the next frame.
    void retryNow() {
        store()->setRetryInterval(0);
        step();
    }
};

TEST_F(SaveFailureTest, ADiskThatFillsDuringARunStillShowsTheRunAndSavesItOnceThereIsRoom) {
    ScratchMount disk = ScratchMount::tmpfs(512 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    dataDir_ = disk.str();
    ASSERT_NO_FATAL_FAILURE(relaunch(false));
    toTitle();
    setInt(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM, 5);
    setInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM, 40);
    setInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK, 1);
    ASSERT_TRUE(store()->isSaving());

    disk.fill();
    ASSERT_NO_FATAL_FAILURE(playRun(10));
    step();  // the frame that stores the totals
    EXPECT_FALSE(store()->isSaving());
    EXPECT_EQ(shown(ResultTag::RESULT_CLASS_TEXT_CLEAR_TIME), 10);
    EXPECT_EQ(shown(ResultTag::RESULT_CLASS_TEXT_BEST_TIME), 10);
    EXPECT_EQ(shown(ResultTag::RESULT_CLASS_TEXT_PLAY_NUM), 6);
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM), 50);

    disk.unfill();
    retryNow();
    EXPECT_TRUE(store()->isSaving());
    ASSERT_NO_FATAL_FAILURE(relaunch(false));
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM), 6);
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM), 50);
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK), 10);
}

TEST_F(SaveFailureTest, AReadOnlyDataDirectoryShowsTheSavedProgressAndTakesTheRunOnceWritable) {
    toTitle();
    setInt(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM, 3);
    setInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK, 7);
    const std::string saved = dataDir_;
    shutdown();
    ScratchMount view = ScratchMount::readOnlyView(saved);
    SKIP_UNLESS_MOUNTED(view);
    dataDir_ = view.str();
    ASSERT_NO_FATAL_FAILURE(relaunch(false));
    EXPECT_FALSE(store()->isSaving());
    toTitle();
    ASSERT_NO_FATAL_FAILURE(playRun(2));
    step();
    EXPECT_EQ(shown(ResultTag::RESULT_CLASS_TEXT_BEST_TIME), 7);
    EXPECT_FALSE(recordLabelShown());
    EXPECT_EQ(shown(ResultTag::RESULT_CLASS_TEXT_PLAY_NUM), 4);

    ASSERT_TRUE(view.setReadOnly(false));
    retryNow();
    EXPECT_TRUE(store()->isSaving());
    dataDir_ = saved;
    ASSERT_NO_FATAL_FAILURE(relaunch(false));
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM), 4);
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK), 7);
}

// The total, the best and the runs played land in one commit: a kill leaves all of them or none.
TEST_F(SaveFailureTest, TheResultStoresItsFiguresInOneCommit) {
    toTitle();
    ASSERT_NO_FATAL_FAILURE(playRun(3, kTitleStart, /*atClear=*/true));
    // Frame by frame up to the one that counts the run: that frame commits once, with all three figures.
    for (int i = 0; i < 600 && storedInt(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM) == 0; ++i) {
        const uint64_t before = store()->getCommitCount();
        step();
        if (storedInt(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM) == 0) continue;
        EXPECT_EQ(store()->getCommitCount(), before + 1);
    }
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_PLAY_NUM), 1);
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM), 3);
    EXPECT_EQ(storedInt(DataKey::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK), 3);
}

}  // namespace
}  // namespace game_testing
