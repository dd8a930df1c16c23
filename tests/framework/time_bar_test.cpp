/*
 * Drives a time bar frame by frame through a subclass that notes each report with its frame
 * number, then compares the notes with expected frame counts. The fixture owns the frame counter
 * and the bar reads it through a pointer, so steps and reports share one clock. Time comes either
 * from stepped frames, which need a gauge from createTimeBar and a call to startBar, or from
 * direct jumps, which report at once while the counter stays at 0. The last test checks what
 * happens when no gauge has been made yet.
 */
#include "widget/time_bar.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "framework_fixture.h"

namespace framework_testing {
namespace {

using engine::RefPtr;
using engine::Vec2;

// Notes every report with the frame it came in.
class RecordingBar : public BaseTimeBar {
  public:
    static RefPtr<RecordingBar> create() { return engine::createWithInit<RecordingBar>(); }
    // Needs `frame` to be set, since it is dereferenced without a check. The note is stored before
    // the callback runs, so a callback that stops the bar cannot lose the report that triggered
    // it.
    void executeArrivalPercent(float percent) override {
        reports.emplace_back(*frame, percent);
        if (onReport) onReport(percent);
    }
    std::vector<std::pair<int, float>> reports;  // (frame, percent)
    const int* frame = nullptr;
    std::function<void(float)> onReport;
};

using Reports = std::vector<std::pair<int, float>>;

class TimeBarTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        bar = RecordingBar::create();
        // Set before the bar joins the running layer, so no update can report through a null
        // pointer.
        bar->frame = &frame;
        layer()->addChild(bar.get(), data::State::VIEW_FRONT);
    }
    void run(int frames, float dt) {
        for (int i = 0; i < frames; ++i) {
            // Counted before the step, so a report from the first stepped frame is noted as frame
            // 1, not 0.
            ++frame;
            step(1, dt);
        }
    }
    // The first frame whose time, summed in floats as the bar sums it, reaches `seconds`.
    static int firstFrameReaching(float seconds, float dt) {
        // Dividing seconds by dt could be a frame off, because 1/60 and 1/30 are not exact in
        // binary and their rounding errors add up. With 0.125, which is exact, 1 second gives 8
        // frames. dt must be positive or the loop would not end.
        float t = 0;
        int n = 0;
        while (t < seconds) {
            t += dt;
            ++n;
        }
        return n;
    }

    RefPtr<RecordingBar> bar;
    int frame = 0;
};

TEST_F(TimeBarTest, AGrowingBarReportsItsPercentagesThenTheCompletionAndRunsAgain) {
    for (float dt : {0.125f, 1.0f / 60.0f, 1.0f / 30.0f}) {
        SCOPED_TRACE(dt);
        bar->reports.clear();
        frame = 0;
        bar->createTimeBar("ui_game_gauge_enable.png", 2.0f);
        bar->arrivalPercentAgain();
        // The entries outlive createTimeBar, so they are added in the first pass only, and
        // arrivalPercentAgain makes them due again for the later ones. Adding them in each pass
        // would bring extra reports.
        if (dt == 0.125f) {
            bar->addArrivalPercent(50);
            bar->addArrivalPercent(100);
        }
        bar->setBarTime(0);
        bar->startBar();
        const int half = firstFrameReaching(1.0f, dt);
        const int full = firstFrameReaching(2.0f, dt);
        // The new run starts from exactly 0, so its first half takes as many frames as that of the
        // first run. For dt 0.125 the three marks are 8, 16 and 24.
        const int nextHalf = full + firstFrameReaching(1.0f, dt);
        // Stops one frame short of the half, to show that nothing is reported early.
        run(half - 1, dt);
        EXPECT_TRUE(bar->reports.empty());
        run(1, dt);
        EXPECT_EQ(bar->reports, (Reports{{half, 50.0f}}));
        run(full - half, dt);
        // The completion, once; the entry 100 itself is never reported: the run starts over in that frame.
        EXPECT_EQ(bar->reports, (Reports{{half, 50.0f}, {full, 100.0f}}));
        // Time summed past the maximum is dropped, not carried into the next run.
        EXPECT_EQ(bar->getSpendTime(), 0.0f);
        EXPECT_EQ(bar->getBarPercent(), 0.0f);
        EXPECT_EQ(bar->getTimeBar()->getPercentage(), 0.0f);
        EXPECT_TRUE(bar->isRunBar());
        run(nextHalf - full, dt);
        EXPECT_EQ(bar->reports, (Reports{{half, 50.0f}, {full, 100.0f}, {nextHalf, 50.0f}}));
    }
}

TEST_F(TimeBarTest, PercentagesPassedInOneFrameAreReportedOnePerFrame) {
    bar->createTimeBar("ui_game_gauge_enable.png", 2.0f);
    bar->addArrivalPercent(20);
    bar->addArrivalPercent(10);
    bar->addArrivalPercent(60);
    bar->startBar();
    run(1, 0.5f);  // 25 %: past 20 and 10
    run(3, 0.01f);
    // Entries come out in the order they were added, not by size, and 60 is not reached. The time
    // spent is 0.5 + 3 x 0.01 = 0.53 of 2 seconds, which is 26.5 %.
    EXPECT_EQ(bar->reports, (Reports{{1, 20.0f}, {2, 10.0f}}));
    EXPECT_NEAR(bar->getBarPercent(), 26.5f, 1e-4f);
}

TEST_F(TimeBarTest, AShrinkingBarReportsOnTheWayDownAndZeroAtTheEnd) {
    bar->createTimeBar("ui_game_gauge_enable.png", 1.0f);
    bar->setUpOrDown(false);
    bar->addArrivalPercent(75);
    bar->addArrivalPercent(25);
    bar->startBar();
    run(1, 0.125f);
    EXPECT_EQ(bar->getBarPercent(), 87.5f);
    run(7, 0.125f);
    // A shrinking bar shows what is left: 75 % after 0.25 s (frame 2), 25 % after 0.75 s (frame
    // 6), and the completion is reported as 0 after 1 s (frame 8).
    EXPECT_EQ(bar->reports, (Reports{{2, 75.0f}, {6, 25.0f}, {8, 0.0f}}));
    EXPECT_EQ(bar->getBarPercent(), 100.0f);  // the new run starts full
}

TEST_F(TimeBarTest, JumpsClampAndReport) {
    bar->createTimeBar("ui_game_gauge_enable.png", 0.0f);
    // createTimeBar raises a zero or negative length to 0.01.
    EXPECT_FLOAT_EQ(bar->getMaxTime(), 0.01f);
    bar->createTimeBar("ui_game_gauge_enable.png", -3.0f);
    EXPECT_FLOAT_EQ(bar->getMaxTime(), 0.01f);
    bar->createTimeBar("ui_game_gauge_enable.png", 4.0f);
    bar->addArrivalPercent(100);

    bar->setBarPercent(150);  // as 100
    // A jump to the end leaves the time at its maximum, whereas a stepped run that completes
    // starts over from 0.
    EXPECT_EQ(bar->getSpendTime(), 4.0f);
    EXPECT_EQ(bar->getBarPercent(), 100.0f);
    EXPECT_EQ(bar->getTimeBar()->getPercentage(), 100.0f);
    EXPECT_EQ(bar->reports, (Reports{{0, 100.0f}}));
    bar->setBarPercent(-20);
    EXPECT_EQ(bar->getSpendTime(), 0.0f);
    EXPECT_EQ(bar->getBarPercent(), 0.0f);

    // Times are clamped to 0..4 as well, and 1 of 4 seconds gives 25 %.
    bar->setBarTime(9);
    EXPECT_EQ(bar->getSpendTime(), 4.0f);
    bar->setBarTime(-1);
    EXPECT_EQ(bar->getSpendTime(), 0.0f);
    bar->setBarTime(1);
    EXPECT_EQ(bar->getBarPercent(), 25.0f);

    bar->setUpOrDown(false);
    bar->setBarPercent(25);  // a quarter left: three quarters of the time spent
    EXPECT_EQ(bar->getSpendTime(), 3.0f);
    EXPECT_EQ(bar->getBarPercent(), 25.0f);
    EXPECT_EQ(BaseTimeBar::isPercentLimitOver(-1), 0.0f);
    EXPECT_EQ(BaseTimeBar::isPercentLimitOver(101), 100.0f);
}

TEST_F(TimeBarTest, ARunWithoutLengthIsAlwaysComplete) {
    bar->createTimeBar("ui_game_gauge_enable.png", 1.0f);
    bar->setTimeBarMax(0);  // allowed here, unlike createTimeBar
    EXPECT_EQ(bar->getMaxTime(), 0.0f);
    bar->addArrivalPercent(50);
    bar->startBar();
    run(2, 1.0f / 60);
    // In each frame the completion comes before the entry. The percentage stays at 100 even after
    // the restart, so the entry 50 is passed again every time.
    EXPECT_EQ(bar->reports, (Reports{{1, 100.0f}, {1, 50.0f}, {2, 100.0f}, {2, 50.0f}}));
    EXPECT_EQ(bar->getBarPercent(), 100.0f);
    // With no length, spent time over maximum would be 0 / 0, so the percentage must not come from
    // a plain division.
    EXPECT_FALSE(std::isnan(bar->calcPercent()));
}

TEST_F(TimeBarTest, AReportMayStopTheBar) {
    bar->createTimeBar("ui_game_gauge_enable.png", 1.0f);
    bar->onReport = [this](float) { bar->stopFullInitBar(); };
    bar->startBar();
    run(8, 0.125f);
    EXPECT_EQ(bar->reports, (Reports{{8, 100.0f}}));
    EXPECT_FALSE(bar->isRunBar());
    // Stopping this way leaves the gauge full although the spent time is back at 0, so the two do
    // not match here.
    EXPECT_EQ(bar->getBarPercent(), 100.0f);
    // Ten frames are more than the eight of a whole run, so a bar still running would have
    // reported again.
    run(10, 0.125f);
    EXPECT_EQ(bar->reports.size(), 1u);
    EXPECT_EQ(bar->getSpendTime(), 0.0f);
}

TEST_F(TimeBarTest, AnEqualPercentageAddedAgainIsReportedAgain) {
    bar->createTimeBar("ui_game_gauge_enable.png", 1.0f);
    bar->addArrivalPercent(50);
    bar->setBarPercent(60);
    bar->addArrivalPercent(50);
    bar->setBarPercent(60);
    bar->setBarPercent(60);
    bar->setBarPercent(60);
    // Two entries give three reports, so adding an equal percentage also makes the earlier one due
    // again. The last of the four jumps finds nothing left to report.
    EXPECT_EQ(bar->reports, (Reports{{0, 50.0f}, {0, 50.0f}, {0, 50.0f}}));
}

TEST_F(TimeBarTest, TheBarSitsOnItsBackImage) {
    bar->setPosition(320, 600);
    bar->createTimeBar("ui_game_gauge_enable.png", "ui_game_gauge_back.png", 3.0f);
    engine::Sprite* back = bar->getContentImage();
    engine::ProgressTimer* timer = bar->getTimeBar();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(back->getParent(), bar.get());
    EXPECT_EQ(back->getLocalZOrder(), data::State::VIEW_MOST_BACK);
    EXPECT_EQ(timer->getParent(), bar.get());
    EXPECT_EQ(timer->getLocalZOrder(), data::State::VIEW_BACK);
    EXPECT_EQ(timer->getPosition(), back->getPosition());
    EXPECT_EQ(timer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The midpoint's x picks the side the gauge fills from, 0 for left and 1 for right; the change
    // rate (1, 0) lets only the width vary.
    EXPECT_EQ(timer->getMidpoint(), Vec2(0, 1));
    EXPECT_EQ(timer->getBarChangeRate(), Vec2(1, 0));
    EXPECT_EQ(timer->getType(), engine::ProgressTimer::Type::BAR);
    EXPECT_EQ(bar->getContentImageSize(), back->getContentSize());

    bar->setStartLeftOrRight(false);
    EXPECT_EQ(timer->getMidpoint(), Vec2(1, 0));
    EXPECT_FALSE(bar->isStartLeft());
    bar->setStartLeftOrRight(true);
    EXPECT_EQ(timer->getMidpoint(), Vec2(0, 1));
    bar->setFrontPosition(Vec2(5, 6));
    EXPECT_EQ(timer->getPosition(), Vec2(5, 6));
    bar->setBarOpacity(0x180);
    // Only the low eight bits of the opacity count: 0x180 becomes 0x80 and is not clamped to 0xFF.
    EXPECT_EQ(timer->getOpacity(), 0x80);
    EXPECT_EQ(back->getOpacity(), 0x80);
    bar->setBarRotate(90);
    EXPECT_EQ(timer->getRotation(), 90.0f);
    EXPECT_EQ(back->getRotation(), 90.0f);
    bar->setBarScale(2);
    // Unlike opacity and rotation, the scale goes to the back image alone.
    EXPECT_EQ(back->getScale(), 2.0f);
    EXPECT_EQ(timer->getScale(), 1.0f);

    // Made again: the old bar and back image go.
    const size_t children = bar->getChildrenCount();
    bar->createTimeBar("ui_game_gauge_enable.png", "ui_game_gauge_back.png", 3.0f);
    EXPECT_EQ(bar->getChildrenCount(), children);
    EXPECT_NE(bar->getTimeBar(), timer);
}

TEST_F(TimeBarTest, WithoutABarEveryBarOperationSaysSoAndDoesNothing) {
    const struct {
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {[&] { bar->updateBarPercent(50); }, "バーを作って by update"},
        {[&] { bar->setFrontPosition(Vec2(1, 1)); }, "バーを作って by front"},
        {[&] { bar->setStartLeftOrRight(false); }, "バーを作って by leftright"},
        {[&] { bar->stopFullInitBar(); }, "バーを作って by full init"},
        {[&] { bar->setBarRotate(30); }, "バーを作って by bar rotate"},
        {[&] { bar->setBarOpacity(10); }, "バーを作って by bar opacity"},
        {[&] { bar->setBarScale(2); }, "バーを作って by bar scale"},
    };
    for (const auto& c : cases) {
        // Counted afresh for each case, so only the line added by this call matters.
        const int before = logLineCount(c.line);
        c.call();
        EXPECT_EQ(logLineCount(c.line), before + 1) << c.line;
    }
    // The refused calls left no trace: neither the 50 % nor the switch to the right side was
    // stored.
    EXPECT_EQ(bar->getBarPercent(), 0.0f);
    EXPECT_TRUE(bar->isStartLeft());
    bar->startBar();
    run(5, 0.1f);
    EXPECT_EQ(bar->getSpendTime(), 0.0f);  // no bar: nothing runs

    // With a bar but no back image, only the scale has nothing to act on.
    bar->createTimeBar("ui_game_gauge_enable.png", 1.0f);
    bar->setBarScale(3);
    // One line came from the table above and one from this call.
    EXPECT_EQ(logLineCount("バーを作って by bar scale"), 2);
    EXPECT_EQ(bar->getTimeBar()->getScale(), 1.0f);
}

}  // namespace
}  // namespace framework_testing
