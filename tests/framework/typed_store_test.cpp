// The typed store over the settings store: type checks, indexed keys, skipped unchanged writes, and what
// survives a process killed right after a write or inside a batch.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "data/data_key.h"
#include "framework_fixture.h"
#include "save/init_save_data.h"
#include "save/read_save_data.h"

namespace framework_testing {
namespace {

class TypedStoreTest : public FrameworkFixture {
  protected:
    // Runs `writes` in a child process on the same store and kills it there, then opens the store again;
    // true when the child died of the kill. The child opens the store itself: a database connection must
    // not cross a fork.
    template <class Writes>
    bool killedWhile(Writes writes) {
        const std::string path = store()->getPath();
        store()->close();
        pid_t child = fork();
        if (child < 0) return false;
        if (child == 0) {
            store()->open(path);
            writes();
            raise(SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        store()->open(path);
        return WIFSIGNALED(status);
    }
};

TEST_F(TypedStoreTest, TypedStoreChecksTypesComposesIndexedKeysAndSkipsUnchangedWrites) {
    struct TypeCase {
        const char* key;
        const char* word;
        bool passes;
    } types[] = {
        {"DKTypeBoolBridgeGoalSuccess", "Integer", false},
        {"DKTypeBoolBridgeGoalSuccess", "Bool", true},
        {"Sound", "Bool", true},
        {"Sound", "Integer", true},
        {"xDKTypeBoolThing", "Integer", true},
        {"DKTypeIntegerFloatBoth", "Integer", true},
        {"DKTypeIntegerFloatBoth", "Float", true},
        {"DKTypeIntegerFloatBoth", "String", false},
    };
    for (const TypeCase& t : types)
        EXPECT_EQ(lib::TypeCompareData::isTypeCompare(t.key, t.word), t.passes) << t.key;

    lib::WriteSaveData w;
    lib::SingletonReadSaveData* r = lib::SingletonReadSaveData::getInstance();
    engine::clearLogs();
    EXPECT_EQ(r->readIntegerData("DKTypeBoolBridgeGoalSuccess"), 0);
    EXPECT_EQ(logCount("[Read] 型が違う DKTypeBoolBridgeGoalSuccess はIntegerではない"), 1);
    w.writeIntegerData("DKTypeBoolBridgeGoalSuccess", 1);
    EXPECT_EQ(logCount("[Write] 型が違う DKTypeBoolBridgeGoalSuccess はIntegerではない"), 1);
    EXPECT_FALSE(stored("DKTypeBoolBridgeGoalSuccess"));
    w.writeBoolData("Sound", true);
    EXPECT_TRUE(r->readBoolData("Sound"));

    w.writeIntegerData("DKTypeIntegerFive", 5);
    w.writeIntegerData("DKTypeIntegerFive", 5);
    EXPECT_EQ(logCount("書き込みInteger key:DKTypeIntegerFive data:5"), 1);

    w.writeBoolMultiData("DKTypeBoolPlayerDataGoalMedal", true, 1, 0);
    EXPECT_TRUE(store()->getBoolForKey("DKTypeBoolPlayerDataGoalMedal_0"));
    EXPECT_TRUE(r->readBoolMultiData("DKTypeBoolPlayerDataGoalMedal", 1, 0));
    w.writeIntegerMultiData("DKTypeIntegerGrid", 9, 2, 1, -4);
    EXPECT_EQ(store()->getIntegerForKey("DKTypeIntegerGrid_1_-4"), 9);
    EXPECT_EQ(r->readStringMultiData("DKTypeStringAny", 0), "");
    w.writeIntegerMultiData("DKTypeIntegerGrid", 7, 0);
    EXPECT_EQ(store()->getIntegerForKey("DKTypeIntegerGrid"), 0);
    EXPECT_FALSE(stored("DKTypeIntegerGrid"));

    // The withdrawn single-index forms warn, then use key_index.
    w.writeBoolData("DKTypeBoolOld", true, 3);
    EXPECT_EQ(logCount("/****** writeBoolData(マルチ) pelsarx 2.2.6では使用しない ******/"), 1);
    EXPECT_TRUE(r->readBoolData("DKTypeBoolOld", 3));
    EXPECT_EQ(logCount("raedBoolData(複数) Ver.2.2.6以降 使用禁止 削除対象"), 1);

    data::WriteLimitData limit;
    data::WriteLimitData::LIMITDATA rec{"Score", 100.0f, 0.0f};
    EXPECT_FLOAT_EQ(limit.isLimit("DKTypeIntegerOther", rec, 50), -999.0f);
    EXPECT_FLOAT_EQ(limit.isLimit("DKTypeIntegerScore", rec, 100), 100.0f);
    EXPECT_FLOAT_EQ(limit.isLimit("DKTypeIntegerScore", rec, -3), 0.0f);
    EXPECT_FLOAT_EQ(limit.isLimit("DKTypeIntegerScore", rec, 42), 42.0f);
}

TEST_F(TypedStoreTest, AChangedWriteIsOnDiskEvenIfTheProcessIsKilledRightAfter) {
    ASSERT_TRUE(killedWhile([] {
        lib::WriteSaveData w;
        w.writeIntegerData("DKTypeIntegerPlayerDataPlayNum", 77);
        w.writeStringData("DKTypeStringName", "ボール");
        engine::SettingsStore::getInstance()->setIntegerForKey("DKTypeIntegerUnflushed",
                                                               1);  // no flush: may be lost
        engine::SettingsStore::getInstance()->retryIfDue();  // the frame's end: the writes are committed
    }));
    EXPECT_EQ(store()->getIntegerForKey("DKTypeIntegerPlayerDataPlayNum"), 77);
    EXPECT_EQ(store()->getStringForKey("DKTypeStringName"), "ボール");
}

TEST_F(TypedStoreTest, ABatchOfWritesCommitsOnceWhenTheOutermostEndsAndNotAtAllIfKilledBefore) {
    lib::WriteSaveData w;
    const uint64_t commits = store()->getCommitCount();
    {
        lib::WriteSaveData::Batch outer;
        w.writeIntegerData("DKTypeIntegerPlayerDataPlayNum", 5);
        {
            lib::WriteSaveData::Batch inner;
            w.writeBoolData("DKTypeBoolBridgeGoalSuccess", true);
        }
        EXPECT_EQ(store()->getCommitCount(), commits);  // the inner end is not the last
        EXPECT_EQ(store()->getIntegerForKey("DKTypeIntegerPlayerDataPlayNum"),
                  5);  // reads see pending writes
    }
    store()->waitForWrites();
    EXPECT_EQ(store()->getCommitCount(), commits + 1);
    w.writeIntegerData("DKTypeIntegerPlayerDataPlayNum", 6);  // no batch: its own commit
    store()->waitForWrites();
    EXPECT_EQ(store()->getCommitCount(), commits + 2);

    ASSERT_TRUE(killedWhile([&w] {
        lib::WriteSaveData::Batch batch;
        w.writeIntegerData("DKTypeIntegerPlayerDataPlayNum", 7);
        w.writeStringData("DKTypeStringName", "途中");
        raise(SIGKILL);  // before the batch ends
    }));
    EXPECT_EQ(store()->getIntegerForKey("DKTypeIntegerPlayerDataPlayNum"), 6);
    EXPECT_FALSE(stored("DKTypeStringName"));
}

}  // namespace
}  // namespace framework_testing
