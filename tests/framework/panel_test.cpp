/*
 * Drives the touch widgets (panel, swipe, auto scroll, scroll list and scroll bar) frame by frame
 * and checks what they report and where they end up. Small subclasses override the widgets' hooks
 * and record the calls, so a test can compare names, directions and their order. Before a test
 * touches a widget it gives it an enabled state, puts it on the layer and registers it with the
 * dispatcher. After that the tests feed touches, run frames and read back positions, recorded
 * calls and log lines. The object that joins a list to its bar is not built by a test but looked
 * up on the layer.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "engine/touch.h"
#include "framework_fixture.h"
#include "widget/panel.h"
#include "widget/scroll.h"

namespace framework_testing {
namespace {

using data::CommonConstData;
using data::State;
using engine::RefPtr;
using engine::Size;
using engine::TouchPhase;
using engine::Vec2;

constexpr int kState = State::FLOW_GAME_PLAY;  // the widgets' enabled state
// The middle of a 640 x 1136 screen, in line with the default scroll ends (320, 0) and (320, 1136)
// checked below. A new panel is expected to stand here without being placed.
constexpr Vec2 kCentre{320, 568};

class Panel : public BasePanel {
  public:
    static RefPtr<Panel> create() { return engine::createWithInit<Panel>(); }
    // Records the name, then passes the call on, so the panel's own handling of a touch stays part
    // of what is tested.
    void executeContent(Vec2 at, const std::string& name) override {
        names.push_back(name);
        BasePanel::executeContent(at, name);
    }
    // Counted apart from the names, so a test can see that one touch led to one name and also to
    // one press.
    void executeContent() override { ++presses; }
    std::vector<std::string> names;
    int presses = 0;
};

class Swipe : public BaseSwipe {
  public:
    static RefPtr<Swipe> create() { return engine::createWithInit<Swipe>(); }
    void executeSwipe(int direction) override { directions.push_back(direction); }
    std::vector<int> directions;
};

class AutoScroll : public BaseAutoScroll {
  public:
    static RefPtr<AutoScroll> create() { return engine::createWithInit<AutoScroll>(); }
    // The end of the movement and the touches after it arrive through this one hook, so the vector
    // also shows their order.
    void executeScroll(const std::string& phase) override { phases.push_back(phase); }
    std::vector<std::string> phases;
};

// Stands in for a list entry. Unlike Panel it records the press and stops there, without calling
// its base class.
class Item : public BaseContent {
  public:
    static RefPtr<Item> create() { return engine::createWithInit<Item>(); }
    void executeContent(Vec2, const std::string& name) override { presses.push_back(name); }
    std::vector<std::string> presses;
};

// Common ground for the widget tests: a scene that has run one frame, its touch dispatcher, and
// the state in which the widgets are enabled. Tests leave that state on purpose to show that a
// widget then ignores time or touches.
class WidgetTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // The dispatcher is looked up in the node tree after this first frame, so the lookup sees
        // the scene as it is once a frame has run.
        step();
        dispatcher = dynamic_cast<lib::BaseCheckTouch*>(node({data::CommonTag::COMMON_CLASS_CHECK_TOUCH}));
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests can
        // use the dispatcher without checking it again.
        ASSERT_NE(dispatcher, nullptr);
        setState(kState);
    }
    // Makes a widget live: enabled in kState, on the layer so that it gets frames, and known to
    // the dispatcher so that it gets touches. The returned reference keeps it usable after it
    // leaves the tree. A loop that adds a widget per pass takes it off again with
    // removeFromParentAndTouch, or the earlier one would still be there for the next touches.
    template <class T>
    RefPtr<T> add(RefPtr<T> actor) {
        actor->addEnableState(kState);
        layer()->addChild(actor.get(), State::VIEW_FRONT);
        dispatcher->addTouch(actor.get());
        return actor;
    }
    // One touch event in a frame of its own (moves of one finger in one frame would merge).
    void event(TouchPhase phase, Vec2 at, float dt = 1.0f / 60) {
        touch(phase, at.x, at.y);
        step(1, dt);
    }

    lib::BaseCheckTouch* dispatcher = nullptr;
};

// --- panel --------------------------------------------------------------------------------------------

TEST_F(WidgetTest, APanelShowsAfterATenthOfEnabledTimeAndHidesOnItsTouch) {
    auto panel = add(Panel::create());
    EXPECT_EQ(panel->getTouchPos(), kCentre);
    EXPECT_EQ(panel->getPosition(), kCentre);
    EXPECT_TRUE(panel->getAttribute() & data::CommonAttribute::ATTR_ACTOR_CONTENT);
    panel->createContentImage("ui_game_goal.png");
    const Size size = panel->getContentImage()->getContentSize();
    EXPECT_EQ(panel->getTouchSize(), size);

    EXPECT_FALSE(panel->isVisible());
    tap(kCentre.x, kCentre.y);  // not touchable yet
    // The first 0.05 s of the 0.1 s the panel waits. The tap just before falls on a hidden panel,
    // so it must leave no name behind, neither now nor when the panel appears.
    step(1, 0.05f);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(panel->names.empty());
    // Only enabled frames count.
    setState(State::FLOW_GAME_PAUSE);
    // Half a second goes by while paused, five times the whole wait. If it counted, the panel
    // would show here. The next enabled frame brings the count to 0.05 + 0.05 = 0.1 s.
    step(10, 0.05f);
    EXPECT_FALSE(panel->isVisible());
    setState(kState);
    step(1, 0.05f);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->isPanelTouchEnable());

    // The touch area reaches half the width to either side of the centre and includes its border:
    // one unit past it misses, while the tap exactly at half the width further down hits.
    tap(kCentre.x + size.width() / 2 + 1, kCentre.y);  // just off the panel
    step();
    EXPECT_TRUE(panel->names.empty());
    setState(State::FLOW_GAME_PAUSE);
    // This tap is on the panel but in a state where it is disabled. It is dropped and not saved
    // up, since the names are still empty after the frame.
    tap(kCentre.x, kCentre.y);
    step();
    EXPECT_TRUE(panel->names.empty());
    setState(kState);
    tap(kCentre.x + size.width() / 2, kCentre.y);  // on the edge
    step(1, 0.05f);
    EXPECT_EQ(panel->names, std::vector<std::string>{"End"});
    EXPECT_EQ(panel->presses, 1);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->isPanelTouchEnable());
    step(1, 0.05f);  // the dismissing frame counted 0.05 already
    EXPECT_TRUE(panel->isVisible());
}

// With the end chosen, the begin leaves the panel visible and the end dismisses it. With the begin
// chosen, the panel is gone at once and the end of the same touch must not count as a second
// press.
TEST_F(WidgetTest, APanelReactsToTheBeginOrToTheEndAsSet) {
    for (bool onEnd : {true, false}) {
        SCOPED_TRACE(onEnd);
        auto panel = add(Panel::create());
        panel->createContentImage("ui_game_goal.png");
        panel->setTouchPanelEnd(onEnd);
        step(2, 0.05f);
        ASSERT_TRUE(panel->isVisible());
        event(TouchPhase::Began, kCentre);
        EXPECT_EQ(panel->names, onEnd ? std::vector<std::string>{} : std::vector<std::string>{"Begin"});
        EXPECT_EQ(panel->isVisible(), onEnd);
        // Three event frames of 1/60 s make 0.05 s, less than the 0.1 s wait. A panel dismissed by
        // the begin is therefore still hidden when the end arrives and cannot react to it.
        event(TouchPhase::Moved, kCentre);
        event(TouchPhase::Ended, kCentre);
        EXPECT_EQ(panel->names, std::vector<std::string>{onEnd ? "End" : "Begin"});
        EXPECT_EQ(panel->presses, 1);
        // Without this the first pass's panel would still be registered at the same place when the
        // second pass sends its touches.
        panel->removeFromParentAndTouch();
    }
}

// --- swipe --------------------------------------------------------------------------------------------

TEST_F(WidgetTest, SwipeDirectionsAreSectorsCentredOnTheAxes) {
    // The longer axis of the movement decides and its sign gives the side, so (30, 10) is right
    // and (-10, -30) is down. The pairs with 0.9999 sit just beside the diagonals, where a sector
    // that was off by a small angle would give the neighbouring direction. No movement at all
    // counts as up.
    const struct {
        Vec2 delta;
        int direction;
    } cases[] = {
        {{30, 10}, CommonConstData::COLLISION_RIGHT},     {{10, 30}, CommonConstData::COLLISION_UP},
        {{-30, -10}, CommonConstData::COLLISION_LEFT},    {{-10, -30}, CommonConstData::COLLISION_DOWN},
        {{-30, 10}, CommonConstData::COLLISION_LEFT},     {{10, -30}, CommonConstData::COLLISION_DOWN},
        {{0, 25}, CommonConstData::COLLISION_UP},         {{0, -25}, CommonConstData::COLLISION_DOWN},
        {{0, 0}, CommonConstData::COLLISION_UP},          {{25, 0}, CommonConstData::COLLISION_RIGHT},
        {{-25, 0}, CommonConstData::COLLISION_LEFT},      {{1, 0.9999f}, CommonConstData::COLLISION_RIGHT},
        {{0.9999f, 1}, CommonConstData::COLLISION_UP},    {{1, -0.9999f}, CommonConstData::COLLISION_RIGHT},
        {{-1, 0.9999f}, CommonConstData::COLLISION_LEFT}, {{-0.9999f, -1}, CommonConstData::COLLISION_DOWN},
    };
    // Both points are shifted by (5, 5), so the result has to come from their difference and not
    // from the end point alone.
    for (const auto& c : cases)
        EXPECT_EQ(BaseSwipe::calcDirection(Vec2(5, 5), Vec2(5, 5) + c.delta), c.direction)
            << c.delta.x << ", " << c.delta.y;
}

// The stretch that counts runs from the point before the last move to the end. In the first case
// the end repeats the only move, so the stretch starts at the begin and is about 31.6 long, which
// is enough; (15, 5) gives about 15.8, which is not. After moves to 100 and 105, an end at 110
// leaves a stretch of 10, and an end at 125 leaves 25. The default swipe speed thus lies above
// 15.8 and at most at 25.
TEST_F(WidgetTest, ASwipeNeedsItsLastStretchAtLeastTheSwipeSpeedLong) {
    auto swipe = add(Swipe::create());
    swipe->setTouchPos(kCentre);
    swipe->setTouchSize(Size(400, 400));
    const struct {
        std::vector<Vec2> moves;  // after the begin at the centre
        Vec2 end;
        std::vector<int> directions;
    } cases[] = {
        {{{30, 10}}, {30, 10}, {CommonConstData::COLLISION_RIGHT}},
        {{{10, 30}}, {10, 30}, {CommonConstData::COLLISION_UP}},
        {{{-30, -10}}, {-30, -10}, {CommonConstData::COLLISION_LEFT}},
        {{{-10, -30}}, {-10, -30}, {CommonConstData::COLLISION_DOWN}},
        {{{15, 5}}, {15, 5}, {}},              // too short
        {{{100, 0}, {105, 0}}, {110, 0}, {}},  // long, but the last stretch is short
        {{{100, 0}, {105, 0}}, {125, 0}, {CommonConstData::COLLISION_RIGHT}},
        {{}, {0, 100}, {}},                                                 // no move: nothing to measure
        {{{0, 5}, {0, 10}}, {-40, 12}, {CommonConstData::COLLISION_LEFT}},  // from the start to the end
    };
    for (const auto& c : cases) {
        // One widget serves all the cases, so its record is emptied first. The check of isSwipe at
        // the end of the pass makes sure that no touch carries over into the next case.
        swipe->directions.clear();
        event(TouchPhase::Began, kCentre);
        for (Vec2 m : c.moves)
            event(TouchPhase::Moved, kCentre + m);
        event(TouchPhase::Ended, kCentre + c.end);
        EXPECT_EQ(swipe->directions, c.directions) << c.end.x << ", " << c.end.y;
        EXPECT_FALSE(swipe->isSwipe());
    }
}

TEST_F(WidgetTest, ASwipeCountsOnlyOnTheWidgetAndInItsStates) {
    auto swipe = add(Swipe::create());
    swipe->setTouchPos(kCentre);
    // The area reaches 50 from the centre, so the first begin, 200 above it, is well outside. The
    // move onto the widget and the end 40 beside the centre do not make up for that.
    swipe->setTouchSize(Size(100, 100));
    // Begun off the widget.
    event(TouchPhase::Began, kCentre + Vec2(0, 200));
    event(TouchPhase::Moved, kCentre);
    event(TouchPhase::Ended, kCentre + Vec2(40, 0));
    // Ended after the state changed: dropped, and not kept for a later end.
    event(TouchPhase::Began, kCentre);
    event(TouchPhase::Moved, kCentre + Vec2(10, 0));
    setState(State::FLOW_GAME_PAUSE);
    event(TouchPhase::Ended, kCentre + Vec2(50, 0));
    setState(kState);
    // The state is right again and the distance is long enough, but the touch was already given up
    // by the end that came during the pause.
    event(TouchPhase::Ended, kCentre + Vec2(50, 0));
    EXPECT_TRUE(swipe->directions.empty());
    // A lower swipe speed makes a short stretch count.
    swipe->setSwipeSpeed(5);
    // The stretch is 6 long, from the begin to the end, because there is only one move. That
    // passes a swipe speed of 5 but would fall short of the default.
    event(TouchPhase::Began, kCentre);
    event(TouchPhase::Moved, kCentre + Vec2(0, -6));
    event(TouchPhase::Ended, kCentre + Vec2(0, -6));
    EXPECT_EQ(swipe->directions, std::vector<int>{CommonConstData::COLLISION_DOWN});
}

// --- auto scroll --------------------------------------------------------------------------------------

TEST_F(WidgetTest, AutoScrollStacksItsImagesAndRunsOnceAfterItsDelay) {
    // A new scroll runs from the bottom middle of the screen to the top middle. The test then
    // gives it its own two ends, and the widget jumps to the start one at once.
    auto scroll = add(AutoScroll::create());
    EXPECT_EQ(scroll->getScrollStartPosition(), Vec2(320, 0));
    EXPECT_EQ(scroll->getScrollEndPosition(), Vec2(320, 1136));
    scroll->setScrollPosition(Vec2(320, 100), Vec2(320, 300));
    EXPECT_EQ(scroll->getPosition(), Vec2(320, 100));
    for (const char* file : {"ui_game_goal.png", "ui_game_time.png", "ui_game_goal.png"})
        scroll->createContentImage(file);
    const auto& images = scroll->getScrollImages();
    ASSERT_EQ(images.size(), 3u);
    const float h0 = images[0]->getContentSize().height(), h1 = images[1]->getContentSize().height();
    // Neighbouring images touch: each centre lies half of both heights from the one before. The
    // third image uses the same picture as the first, so its height is h0 again.
    EXPECT_EQ(images[1]->getPositionY(), -(h0 / 2 + h1 / 2));
    EXPECT_EQ(images[2]->getPositionY(), -(h0 / 2 + h1 + h0 / 2));
    // This is the distance from the first centre to the last: the full height 2 * h0 + h1 less
    // half an image at both ends. The content size below is the full height.
    EXPECT_EQ(scroll->getScrollSize().height(), h0 + h1);
    EXPECT_EQ(scroll->getContentImageSize(), Size(images[0]->getContentSize().width(), 2 * h0 + h1));
    scroll->setScrollUp(false);
    // Turning the direction round moves the images already stacked to the other side of the first
    // one, and turning it back restores them.
    EXPECT_EQ(images[2]->getPositionY(), h0 / 2 + h1 + h0 / 2);
    scroll->setScrollUp(true);
    EXPECT_EQ(images[2]->getPositionY(), -(h0 / 2 + h1 + h0 / 2));
    scroll->setTouchSize(Size(600, 200));

    scroll->setSpeed(10);
    scroll->setStartDelayTime(0.5f);
    // 0.125 has an exact binary form, so four frames add up to exactly 0.5 s. The fifth frame
    // brings the time to 0.625 s and still moves nothing; the frame after it makes the first move,
    // by 10.
    step(5, 0.125f);  // the delay: no movement while the time counted is 0.5 s or less
    EXPECT_EQ(scroll->getPositionY(), 100);
    tap(320, scroll->getPositionY());  // touches count only after the end
    step();
    EXPECT_EQ(scroll->getPositionY(), 110);
    // The movement ends when the last image's centre has passed the end position, so the travel
    // grows by the distance between the first and last centres.
    const float endY = 300 + h0 + h1;
    // The number of steps of 10 needed to get beyond endY, starting from 110. If endY were 510, 40
    // steps would reach it exactly and not count as past it, so the result is 41. One frame fewer
    // must leave the scroll still moving.
    const int frames = static_cast<int>((endY - 110) / 10) + 1;
    step(frames - 1);
    EXPECT_FALSE(scroll->isMoveEnd());
    step();
    EXPECT_TRUE(scroll->isMoveEnd());
    EXPECT_GT(scroll->getPositionY(), endY);
    const float stopped = scroll->getPositionY();
    step(20);
    EXPECT_EQ(scroll->getPositionY(), stopped);
    EXPECT_EQ(scroll->getTouchPos(), scroll->getPosition());
    // The touch area has followed the widget to where it stopped. The record then shows a single
    // moveEnd, despite the 20 extra frames, and no trace of the tap made during the movement.
    tap(320, stopped);
    step();
    EXPECT_EQ(scroll->phases, (std::vector<std::string>{"moveEnd", "Begin", "End"}));
}

// --- scroll list --------------------------------------------------------------------------------------

struct ListFixture {
    RefPtr<BaseScrollManager> list;
    std::vector<RefPtr<Item>> items;
};

class ScrollListTest : public WidgetTest {
  protected:
    // A list whose view is centred on the screen, resting at `start`, with `count` items of `height`.
    ListFixture makeList(int count, int perRow, float height, float scale, float space, float viewHeight,
                         Vec2 start = Vec2(0, 0)) {
        // The space is set last because that call measures the rows: the view height, the number
        // per row and the items have to be in place by then. A scale of 0 leaves an item at the
        // scale it was created with.
        ListFixture f;
        f.list = add(engine::createWithInit<BaseScrollManager>());
        f.list->setTouchPos(kCentre, false);
        f.list->setTouchSize(Size(600, viewHeight));
        f.list->setScrollStartPosition(start);
        f.list->setScrollWidthNum(perRow);
        for (int i = 0; i < count; ++i) {
            RefPtr<Item> item = Item::create();
            item->setSize(Size(100, height));
            if (scale != 0) item->setContentImageScale(scale);
            item->addEnableState(kState);
            f.list->addChild(item.get());
            f.items.push_back(item);
        }
        f.list->setContentBetweenSpace(space);  // measures
        return f;
    }
};

// The number of rows is the count divided by the number per row, rounded up, and the range is the
// rows' height with their spaces less the view. Seven items in threes make 3 rows of 110, so 330 -
// 200 = 130. Four half-size items in pairs make 2 rows of 15 + 5, so 40 - 10 = 30. A negative
// result becomes 0.
TEST_F(ScrollListTest, TheRangeIsTheRowsTallestItemsLessTheViewHeight) {
    const struct {
        int count, perRow;
        float height, scale, space, view;
        int rows;
        float moveValue;
    } cases[] = {
        {7, 3, 100, 1, 10, 200, 3, 130},
        {7, 0, 100, 1, 10, 200, 7, 570},  // fewer than one a row counts as one
        {2, 1, 50, 2, 0, 300, 2, 0},      // shorter than the view: no range
        {4, 2, 30, 0.5f, 5, 10, 2, 30},
    };
    for (const auto& c : cases) {
        ListFixture f = makeList(c.count, c.perRow, c.height, c.scale, c.space, c.view);
        step();
        EXPECT_EQ(f.list->getScrollRowNum(), c.rows) << c.count << " items, " << c.perRow << " a row";
        EXPECT_FLOAT_EQ(f.list->getMoveValue(), c.moveValue) << c.count << " items, " << c.perRow << " a row";
        f.list->removeFromParentAndTouch();
    }

    engine::clearLogs();
    ListFixture f = makeList(7, 3, 100, 1, 10, 200);
    EXPECT_EQ(logLineCount("配列数 7 横の数 3"), 1);
    EXPECT_EQ(logLineCount("全体の高さ 330.000000 一つのサイズ 110.000000"), 1);
    engine::clearLogs();
    // Item 4 belongs to the second row, items 3 to 5. That row becomes 150 + 10 = 160 high, but
    // the old range stands until the next measurement.
    f.items[4]->setSize(Size(100, 150));  // the tallest item of a row sets its height
    step(5);
    EXPECT_FLOAT_EQ(f.list->getMoveValue(), 130);  // measured again only when the rows change
    EXPECT_EQ(logCount("配列数"), 0);
    f.list->setContentBetweenSpace(10);  // setting the space measures at once
    // 110 + 160 + 110 = 380, less the view of 200. The log lines that follow show the running
    // total after each row: 110, 270 and 380.
    EXPECT_FLOAT_EQ(f.list->getMoveValue(), 180);
    EXPECT_EQ(logLineCount("全体の高さ 110.000000 一つのサイズ 110.000000"), 1);
    EXPECT_EQ(logLineCount("全体の高さ 270.000000 一つのサイズ 160.000000"), 1);
    EXPECT_EQ(logLineCount("全体の高さ 380.000000 一つのサイズ 110.000000"), 1);
    f.list->addChild(Item::create().get());  // an eighth item: still three rows
    step();
    // The one line comes from setting the space above. The eighth item fits into the third row, so
    // it causes no new measurement; the tenth opens a fourth row and does.
    EXPECT_EQ(logCount("配列数"), 1);
    for (int i = 0; i < 2; ++i)
        f.list->addChild(Item::create().get());  // a tenth: four rows
    step();
    EXPECT_EQ(logCount("配列数"), 2);
    EXPECT_EQ(f.list->getScrollRowNum(), 4);

    auto empty = add(engine::createWithInit<BaseScrollManager>());
    EXPECT_FALSE([&] {
        // A list without items logs that it has none and keeps a range of 0.
        empty->setContentBetweenSpace(1);
        return empty->getMoveValue() != 0;
    }());
    EXPECT_EQ(logLineCount("配列がない"), 1);
}

// A fling loses 1.96 before it moves the list in a frame. From 5 that gives 3.04, then 1.08,
// together 4.12; the next value would be -0.88, so it is set to zero without a move. A downward
// fling mirrors this.
TEST_F(ScrollListTest, AFlingDecaysByOneNinetySixAFrameInItsStates) {
    for (float fling : {5.0f, -5.0f}) {
        SCOPED_TRACE(fling);
        ListFixture f = makeList(30, 1, 100, 1, 0, 200, Vec2(0, 500));
        f.list->setScrollStartPosition(Vec2(0, 500));
        step();
        // The list can move between 500 and 500 + 30 * 100 - 200 = 3300. At its start it has no
        // room for a downward fling, so for that pass it is first taken to 1500.
        f.list->move(fling < 0 ? 1000 : 0);  // room to move either way
        const float y0 = f.list->getPositionY();
        // The fling is the end point less the move point before the last one.
        event(TouchPhase::Began, kCentre);
        event(TouchPhase::Moved, kCentre);
        event(TouchPhase::Moved, kCentre);
        event(TouchPhase::Ended, kCentre + Vec2(0, fling));
        EXPECT_FLOAT_EQ(f.list->getScrollAcceleration(), fling);
        EXPECT_EQ(f.list->getPositionY(), y0);  // not in a fling state yet

        // Until this state is added the fling is stored but not used up, which is why the frame
        // that ended the touch left the position alone.
        f.list->addAccelerationState(kState);
        const float sign = fling > 0 ? 1.0f : -1.0f;
        step();
        EXPECT_NEAR(f.list->getPositionY() - y0, sign * 3.04f, 1e-4f);
        step();
        EXPECT_NEAR(f.list->getPositionY() - y0, sign * 4.12f, 1e-4f);
        step();  // the next value would cross zero: it stops
        EXPECT_NEAR(f.list->getPositionY() - y0, sign * 4.12f, 1e-4f);
        EXPECT_EQ(f.list->getScrollAcceleration(), 0.0f);
        f.list->removeFromParentAndTouch();
    }
}

TEST_F(ScrollListTest, AFlingStopsAtAnEndAndATouchStopsIt) {
    ListFixture f = makeList(3, 1, 100, 1, 0, 200);  // a range of 100
    f.list->addAccelerationState(kState);
    step();
    event(TouchPhase::Began, kCentre);
    event(TouchPhase::Moved, kCentre + Vec2(0, 30));
    event(TouchPhase::Moved, kCentre + Vec2(0, 60));
    // The fling is 120 - 30 = 90. Its first step of 88.04 would take the list from 60 to about
    // 148, so the list is held at its limit of 100 and the rest of the fling is dropped.
    event(TouchPhase::Ended, kCentre + Vec2(0, 120));  // a fling of 90 at 60 from the rest position
    EXPECT_EQ(f.list->getPositionY(), 100);
    EXPECT_EQ(f.list->getScrollAcceleration(), 0.0f);
    EXPECT_EQ(logLineCount("下 100.000000"), 1);

    // This lands exactly on the start and writes no log line; the single line expected at the end
    // comes from the move by -1000, which goes beyond it.
    f.list->move(-100);
    event(TouchPhase::Began, kCentre);
    event(TouchPhase::Moved, kCentre + Vec2(0, 5));
    event(TouchPhase::Moved, kCentre + Vec2(0, 10));
    event(TouchPhase::Ended, kCentre + Vec2(0, 30));  // a fling of 25
    // The touch left the list at 10, and the frame of its end already added the first fling step,
    // 25 - 1.96 = 23.04. The next begin must freeze the list at this place.
    const float moving = f.list->getPositionY();
    EXPECT_GT(f.list->getScrollAcceleration(), 0.0f);
    event(TouchPhase::Began, kCentre + Vec2(0, 30));  // a finger down stops it
    EXPECT_EQ(f.list->getScrollAcceleration(), 0.0f);
    step(5);
    EXPECT_EQ(f.list->getPositionY(), moving);
    event(TouchPhase::Ended, kCentre + Vec2(0, 30));
    f.list->move(-1000);
    EXPECT_EQ(f.list->getPositionY(), 0);
    EXPECT_EQ(logLineCount("上 0.000000"), 1);
}

TEST_F(ScrollListTest, AShortTouchPressesTheItemUnderItAScrollDoesNot) {
    // The moves stay on the spot, so time alone separates a press from a scroll. Six held frames
    // are 0.75 s and seven are 0.875 s; the event frames add the same in both cases, so the limit
    // falls between the two.
    const struct {
        int heldFrames;  // frames of 0.125 s between the first and the last move
        bool pressed;
    } cases[] = {{6, true}, {7, false}, {20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heldFrames);
        ListFixture f = makeList(1, 1, 100, 1, 0, 200);
        f.items[0]->setPosition(kCentre);
        step();
        event(TouchPhase::Began, kCentre, 0.125f);
        event(TouchPhase::Moved, kCentre, 0.125f);  // on the spot: the list stays
        step(c.heldFrames, 0.125f);
        event(TouchPhase::Moved, kCentre, 0.125f);
        event(TouchPhase::Ended, kCentre, 0.125f);
        EXPECT_EQ(f.items[0]->presses,
                  c.pressed ? std::vector<std::string>{"End"} : std::vector<std::string>{});
        // The end of the touch has to clear this whether or not the item was pressed.
        EXPECT_FALSE(f.list->isMoveTouchComplete());
        f.list->removeFromParentAndTouch();
    }
}

TEST_F(ScrollListTest, OnlyATouchThatBeganOnTheListInItsViewPresses) {
    ListFixture f = makeList(2, 1, 100, 1, 0, 200);
    // The list rests at (0, 0), so an item's position inside it is also its place on the screen.
    // The view covers 100 above and below the centre; the second item spans 100 to 200 above it
    // and lies beyond the view.
    f.items[0]->setPosition(kCentre);
    f.items[1]->setPosition(kCentre + Vec2(0, 150));  // scrolled out of the view
    step();
    tap(kCentre.x, kCentre.y);
    step();
    EXPECT_EQ(f.items[0]->presses, std::vector<std::string>{"End"});
    tap(kCentre.x, kCentre.y + 150);  // outside the view: found, but not pressed
    step();
    EXPECT_TRUE(f.items[1]->presses.empty());
    event(TouchPhase::Began, kCentre + Vec2(0, 400));  // begun off the list, released on an item
    // The release is on an item inside the view, yet the press count stays at 1 because the touch
    // did not begin on the list.
    event(TouchPhase::Ended, kCentre);
    EXPECT_EQ(f.items[0]->presses.size(), 1u);
    setState(State::FLOW_GAME_PAUSE);  // items out of their state are not pressed
    tap(kCentre.x, kCentre.y);
    step();
    EXPECT_EQ(f.items[0]->presses.size(), 1u);
}

// --- scroll bar and its link ----------------------------------------------------------------------------

TEST_F(ScrollListTest, TheBarAndTheListFollowEachOtherThroughTheLink) {
    // Movement on one side is converted by the ratio of the list's range to the track length, here
    // 130 to 400, and runs in opposite directions: the thumb goes down while the list goes up. The
    // full track length is used, not the shorter distance the thumb can travel.
    ListFixture f = makeList(7, 3, 100, 1, 10, 200);  // a range of 130
    f.list->useBar();
    auto bar = add(engine::createWithInit<BaseScrollBar>());
    bar->createContentImage("ui_game_gauge_ball.png");
    const float thumb = bar->getContentImage()->getContentSize().height();
    EXPECT_EQ(bar->getTouchSize(), bar->getContentImage()->getContentSize());
    bar->setScrollBarData(400, Vec2(600, 900));
    EXPECT_EQ(bar->getPosition(), Vec2(600, 900));
    EXPECT_FALSE(bar->isLoadEnd());
    // During these frames the list and the bar are joined and both report that loading is done.
    // The test does not create the link, so it finds it on the layer by its tag.
    step(2);
    EXPECT_TRUE(bar->isConfirmEnd(CommonConstData::CONFIRM_LOAD));
    EXPECT_TRUE(f.list->isConfirmEnd(CommonConstData::CONFIRM_LOAD));
    EXPECT_TRUE(bar->isLoadEnd());
    auto* link = dynamic_cast<ScrollWorkingBarAndManager*>(
        layer()->getChildByTag(data::CommonTag::COMMON_CLASS_SCROLL_WORKING_BAR_AND_MANAGER));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getLocalZOrder(), State::VIEW_MOST_BACK);
    EXPECT_EQ(link->getManager(), f.list.get());
    EXPECT_EQ(link->getBar(), bar.get());
    EXPECT_FLOAT_EQ(bar->getMoveLimit(), 400 - thumb);

    // The thumb dragged down by 40: the list moves up by 40 x 130 / 400.
    event(TouchPhase::Began, Vec2(600, 900));
    event(TouchPhase::Moved, Vec2(600, 860));
    EXPECT_FLOAT_EQ(bar->getPositionY(), 860);
    EXPECT_FLOAT_EQ(f.list->getPositionY(), 13);
    event(TouchPhase::Moved, Vec2(600, 1000));  // the thumb stops at the top of the track
    EXPECT_FLOAT_EQ(bar->getPositionY(), 900);
    // The thumb goes back by the 40 it had moved, not by the 140 the finger did, so the list
    // returns by 13 to its start.
    EXPECT_FLOAT_EQ(f.list->getPositionY(), 0);
    event(TouchPhase::Ended, Vec2(600, 1000));
    EXPECT_FALSE(bar->isBarTouch());

    // The list dragged up by 26: the thumb moves down by 26 x 400 / 130.
    event(TouchPhase::Began, kCentre);
    event(TouchPhase::Moved, kCentre + Vec2(0, 26));
    EXPECT_FLOAT_EQ(f.list->getPositionY(), 26);
    EXPECT_FLOAT_EQ(bar->getPositionY(), 820);
    EXPECT_EQ(bar->getTouchPos(), bar->getPosition());
    event(TouchPhase::Moved, kCentre + Vec2(0, 400));  // far past the range: the thumb stops at its limit
    EXPECT_FLOAT_EQ(f.list->getPositionY(), 130);
    // The list's range of 130 would convert to the whole track of 400, but the thumb has to stay
    // inside it and stops its own height earlier.
    EXPECT_FLOAT_EQ(bar->getPositionY(), 900 - (400 - thumb));
    event(TouchPhase::Ended, kCentre + Vec2(0, 400));

    // A side that has left the tree moves nothing any more.
    bar->removeFromParentAndTouch();
    const float y = f.list->getPositionY();
    link->moveManager(50);
    f.list->move(-10);
    EXPECT_EQ(f.list->getPositionY(), y - 10);
}

TEST_F(ScrollListTest, AListThatUsesABarWaitsForTheLink) {
    ListFixture f = makeList(7, 3, 100, 1, 10, 200);
    f.list->useBar();
    step(5);
    EXPECT_FALSE(f.list->isConfirmEnd(CommonConstData::CONFIRM_LOAD));
    auto bar = add(engine::createWithInit<BaseScrollBar>());
    // A bar without an image has no thumb height to work with, so its limit stays 0 and
    // calcInitLimitMove reports failure. The list must still finish loading, or it would wait for
    // good.
    step();  // without a thumb the bar links but has no travel
    EXPECT_EQ(bar->getMoveLimit(), 0.0f);
    EXPECT_FALSE(bar->calcInitLimitMove());
    step();
    EXPECT_TRUE(f.list->isConfirmEnd(CommonConstData::CONFIRM_LOAD));

    // Ranges of zero move the other side by nothing.
    auto* link = dynamic_cast<ScrollWorkingBarAndManager*>(
        layer()->getChildByTag(data::CommonTag::COMMON_CLASS_SCROLL_WORKING_BAR_AND_MANAGER));
    ASSERT_NE(link, nullptr);
    const float y = f.list->getPositionY();
    // Converting by a track length of 0 would divide by zero and could send the list to an
    // infinite position. The move has to come out as nothing instead.
    link->moveManager(-30);  // the track length is 0
    EXPECT_EQ(f.list->getPositionY(), y);
}

}  // namespace
}  // namespace framework_testing
