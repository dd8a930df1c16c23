// The run record's file form and the recorder: a record reads back as written; a bad, cut or oversized one
// is refused with a reason; the recorder keeps time steps as runs, touches by frame, and only stored values
// that the run read.
#include "engine/run_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace engine {
namespace {

using Kind = RunRecord::EventKind;

// A record that decodes without complaint, which the bad-record cases spoil one detail at a time.
// Its steps cover 5 + 1 + 200 = 206 frames, and its keys stand in ascending order without repeats,
// because the decoder refuses anything else. Change it and the frame numbers and indices used
// below must follow.
RunRecord sample() {
    RunRecord r;
    r.rulesVersion = 3;
    r.count = -2;
    r.generator = {1, 0xffffffffu, 624};
    r.values = {{"a", ""}, {"key", "value with spaces"}, {"z", std::string(300, 'x')}};
    r.steps = {{5, 1.0f / 60.0f}, {1, 0.0f}, {200, -0.0f + 0.02f}};
    // Pairs of events share a frame, so reading back must keep their order within it. Frame 205 is
    // the last one there is, since frames count from 0.
    r.events = {{0, Kind::Began, 0, 320.5f, 300.25f},  {0, Kind::Ended, 0, 320.5f, 300.25f},
                {3, Kind::Background, 0, 0, 0},        {3, Kind::Foreground, 0, 0, 0},
                {205, Kind::Moved, -7, -1e9f, 1e-30f}, {205, Kind::Cancelled, 1000000, 0, 0}};
    return r;
}

TEST(RunRecordFormat, ReadsBackWhatItWrote) {
    const RunRecord r = sample();
    std::string why;
    const std::optional<RunRecord> back = decodeRunRecord(encodeRunRecord(r), why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, r);
    EXPECT_EQ(back->frameCount(), 206u);
}

// The loop stops one byte short of the whole record, which would decode. A fresh `why` in each
// pass keeps the reason for an earlier cut from hiding a missing one.
TEST(RunRecordFormat, EveryCutIsRefused) {
    const std::string bytes = encodeRunRecord(sample());
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::string why;
        EXPECT_FALSE(decodeRunRecord(std::string_view(bytes).substr(0, n), why)) << n;
        EXPECT_FALSE(why.empty()) << n;
    }
}

TEST(RunRecordFormat, BadRecordsAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        const char* reason;
    };
    // Gives back a function that spoils a fresh sample and encodes it. This works because the
    // encoder writes bad contents as they are and leaves refusing to the decoder. `change` is
    // captured by copy, as the parameter is gone by the time the function runs.
    auto with = [](std::function<void(RunRecord&)> change) {
        return [change] {
            RunRecord r = sample();
            change(r);
            return encodeRunRecord(r);
        };
    };
    // For the cases that no RunRecord can express: they splice bytes directly, with the magic in
    // bytes 0 to 3 and the format version starting at byte 4.
    const std::string good = encodeRunRecord(sample());
    // The reason must match exactly, so a case should break one rule and no earlier one. The long
    // key, for instance, starts with "z" to stay last in order while being one byte over the
    // limit. The varint case carries 1 in its first byte and 0x10 shifted by 28 in its fifth,
    // which is 2^32 + 1; a reader that dropped the high bits would take it for 1.
    const Case cases[] = {
        {"magic", [&] { return "HSRX" + good.substr(4); }, "not a run record"},
        {"format version", [&] { return good.substr(0, 4) + '\x02' + good.substr(5); },
         "unknown record format version"},
        {"trailing byte", [&] { return good + '\0'; }, "bytes after the end of the record"},
        {"values out of order", with([](RunRecord& r) { std::swap(r.values[0], r.values[1]); }),
         "the stored values are out of order"},
        {"a key twice", with([](RunRecord& r) { r.values[1].first = "a"; }),
         "the stored values are out of order"},
        {"empty run of frames", with([](RunRecord& r) { r.steps[1].count = 0; }), "an empty run of frames"},
        {"nan step", with([](RunRecord& r) { r.steps[0].dt = std::nanf(""); }), "a time step out of range"},
        {"negative step", with([](RunRecord& r) { r.steps[0].dt = -0.01f; }), "a time step out of range"},
        {"huge step", with([](RunRecord& r) { r.steps[0].dt = 11.0f; }), "a time step out of range"},
        {"touch after the last frame", with([](RunRecord& r) { r.events.back().frame = 206; }),
         "a touch after the last frame"},
        {"touch at infinity",
         with([](RunRecord& r) { r.events[0].x = std::numeric_limits<float>::infinity(); }),
         "a touch at no place"},
        {"unknown touch kind", with([](RunRecord& r) { r.events[0].kind = static_cast<Kind>(6); }),
         "an unknown kind of touch"},
        {"too many frames", with([](RunRecord& r) {
             // Neither run is over the limit alone; their sum is, by one frame.
             r.steps = {{RunRecord::kMaxFrames, 0.01f}, {1, 0.02f}};
         }),
         "more frames than a record holds"},
        {"too many touches", with([](RunRecord& r) {
             r.events.assign(RunRecord::kMaxEvents + 1, {0, Kind::Background, 0, 0, 0});
         }),
         "more touches than a record holds"},
        {"too many values", with([](RunRecord& r) {
             r.values.clear();
             // Counting up to and including the limit makes one value too many. Starting the
             // numbers at 1000 keeps them equally long, so k1000, k1001 and so on are also in text
             // order and the order check stays quiet.
             for (uint32_t i = 0; i <= RunRecord::kMaxValues; ++i)
                 r.values.push_back({"k" + std::to_string(1000 + i), ""});
         }),
         "more stored values than a record holds"},
        {"long key",
         with([](RunRecord& r) { r.values[2].first = "z" + std::string(RunRecord::kMaxKeyBytes, 'k'); }),
         "a stored value is cut short or over its limit"},
        {"generator over its limit",
         with([](RunRecord& r) { r.generator.assign(RunRecord::kMaxGeneratorWords + 1, 0); }),
         "the generator state is over its limit"},
        {"over the size limit", [&] { return good + std::string(RunRecord::kMaxBytes, '\0'); },
         "the record is over the size limit"},
        {"varint past 32 bits", [&] { return good.substr(0, 4) + "\x81\x80\x80\x80\x10" + good.substr(5); },
         "the record is cut short"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(decodeRunRecord(c.bytes(), why)) << c.what;
        EXPECT_EQ(why, c.reason) << c.what;
    }
}

// The recorder is one instance shared by the whole process, so it is cleared on both sides of a
// test.
class RunRecorderTest : public ::testing::Test {
  protected:
    void SetUp() override { rec.clear(); }
    void TearDown() override { rec.clear(); }
    RunRecorder& rec = RunRecorder::instance();
};

// An event gets the number of frames noted before it, which is the index of the frame to come: the
// lifecycle change follows two frames and lands on 2, the second touch follows four and lands on
// 4.
TEST_F(RunRecorderTest, KeepsStepsAsRunsTouchesByFrameAndOnlyTheValuesRead) {
    rec.noteFrame(0.5f);  // idle: nothing kept
    rec.begin(9, {4, 5}, {{"read", "1"}, {"unread", "2"}, {"zz", "3"}});
    ASSERT_TRUE(rec.isRecording());
    rec.noteRead("read");
    rec.noteRead("missing");  // missing as the run began: missing in a replay's empty store too
    rec.noteRead("zz");
    rec.noteTouch(0, 1, 10, 20);  // before the first frame: frame 0
    rec.noteFrame(0.016f);
    rec.noteFrame(0.016f);
    rec.noteLifecycle(false);
    rec.noteFrame(-0.0f);
    rec.noteFrame(0.0f);  // compares equal to -0, but is another step
    rec.noteTouch(2, 1, 11, 21);
    rec.noteFrame(0.016f);
    rec.noteTouch(1, 1, 12, 22);  // after the last frame: belongs to none
    rec.finish(4);
    ASSERT_TRUE(rec.lastRecord());
    const RunRecord& r = *rec.lastRecord();
    EXPECT_EQ(r.rulesVersion, 9u);
    EXPECT_EQ(r.count, 4);
    EXPECT_EQ(r.generator, (std::vector<uint32_t>{4, 5}));
    EXPECT_EQ(r.values, (std::vector<std::pair<std::string, std::string>>{{"read", "1"}, {"zz", "3"}}));
    // Five frames make four runs: just neighbours with the same step merge, so the last 0.016 does
    // not join the first two.
    const std::vector<RunRecord::StepRun> steps = {{2, 0.016f}, {1, -0.0f}, {1, 0.0f}, {1, 0.016f}};
    EXPECT_EQ(r.steps.size(), steps.size());
    // Sizes are checked without stopping the test, so the loop guards both ends. The sign bit is
    // compared because == holds -0 and 0 equal.
    for (size_t i = 0; i < steps.size() && i < r.steps.size(); ++i) {
        EXPECT_EQ(r.steps[i].count, steps[i].count) << i;
        EXPECT_EQ(std::signbit(r.steps[i].dt), std::signbit(steps[i].dt)) << i;
    }
    const std::vector<RunRecord::Event> events = {
        {0, Kind::Began, 1, 10, 20}, {2, Kind::Background, 0, 0, 0}, {4, Kind::Ended, 1, 11, 21}};
    EXPECT_EQ(r.events, events);
    EXPECT_FALSE(rec.isRecording());
}

TEST_F(RunRecorderTest, ARunPastTheLimitsOrAbandonedKeepsNoRecord) {
    rec.begin(1, {}, {});
    // Alternating steps never merge, so this also makes as many runs as frames. The frame after
    // the limit ends the recording.
    for (uint32_t i = 0; i <= RunRecord::kMaxFrames; ++i)
        rec.noteFrame(i % 2 ? 0.01f : 0.02f);
    EXPECT_FALSE(rec.isRecording());
    EXPECT_EQ(rec.lastFailure(), "the run was longer than a record holds");
    rec.finish(3);
    EXPECT_FALSE(rec.lastRecord());

    // A new begin works after a failed run, without a clear in between.
    rec.begin(1, {}, {});
    for (uint32_t i = 0; i <= RunRecord::kMaxEvents; ++i)
        rec.noteTouch(1, 0, 0, 0);
    EXPECT_EQ(rec.lastFailure(), "the run had more touches than a record holds");

    rec.begin(1, {}, {});
    rec.noteFrame(0.01f);
    rec.abandon();
    rec.finish(3);
    EXPECT_FALSE(rec.lastRecord());

    rec.setEnabled(false);
    rec.begin(1, {}, {});
    EXPECT_FALSE(rec.isRecording());
    // The instance outlives this test, so recording is switched on again for the tests that
    // follow.
    rec.setEnabled(true);
}

}  // namespace
}  // namespace engine
