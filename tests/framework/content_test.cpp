/*
 * Exercises on-screen content: image size and scale fallbacks, overlap with a touch area, a timed
 * banner, sprite bursts and a list of states to advance. The first two tests build their objects
 * directly. The others add nodes to the fixture's layer and step frames, which is what drives the
 * banners, bursts and state list. A step lasts 1/60 s unless a test passes its own dt. Banners are
 * steered by the game state and a saved flag, and write both back, so the order in which a test
 * sets the two decides when a banner starts.
 */
#include "actor/content.h"
#include "actor/touch_area.h"
#include "data/data_key.h"
#include "engine/texture.h"
#include "framework_fixture.h"
#include "touch_probes.h"

namespace framework_testing {
namespace {

using data::State;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;

// An image of a given size without any file behind it.
RefPtr<engine::Sprite> imageOfSize(Size size) {
    RefPtr<engine::Sprite> s = engine::Sprite::create();
    // The rectangle alone gives the sprite its size, so no texture has to be loaded.
    s->setTextureRect(engine::Rect(Vec2(), size));
    return s;
}

// The mixin on its own, as a button carries it.
class MixinContent : public Actor, public ContentFunction {
  public:
    void executeContent(Vec2, const std::string&) override {}
    void createContentImage(const std::string&) override {}
    void useImage(engine::Sprite* s) { setContentImage(s); }
};

// Gives BaseContent an empty action so that it can be instantiated. The using line lets the tests
// hand a ready sprite to the inherited createContentImage.
class Plain : public BaseContent {
  public:
    static RefPtr<Plain> create() { return engine::createWithInit<Plain>(); }
    using BaseContent::createContentImage;
    void executeContent(Vec2, const std::string&) override {}
};

TEST(ContentTest, ImageSizeAndScaleFallBackFromTheSetValuesToTheImage) {
    struct Case {
        const char* what;
        bool image;
        // Zero on both sides means not set. {30, 0} still counts as set and comes back unchanged,
        // not as the {0, 0} given when there is no image either.
        Size setSize;
        // Zero means not set: the result is then the image's 1.5, or 1 when there is no image.
        float setScale;
        Size size;
        float scale;
    } cases[] = {
        {"nothing", false, {}, 0.0f, {0, 0}, 1.0f},
        {"a size with one side set", false, {30, 0}, 0.0f, {30, 0}, 1.0f},
        {"the image's", true, {}, 0.0f, {40, 20}, 1.5f},
        {"set values over the image's", true, {10, 10}, 2.0f, {10, 10}, 2.0f},
    };
    for (const Case& c : cases) {
        MixinContent content;
        // The object is built on the stack and not through createWithInit, so its content part is
        // initialised by hand before any value is set.
        content.initContent();
        RefPtr<engine::Sprite> image = imageOfSize(Size(40, 20));
        // The image's scale is reported separately and not multiplied into the size: the third row
        // expects 40 x 20, not 60 x 30.
        image->setScale(1.5f);
        if (c.image) content.useImage(image.get());
        content.setContentImageSize(c.setSize);
        content.setContentImageScale(c.setScale);
        EXPECT_EQ(content.getContentImageSize(), c.size) << c.what;
        EXPECT_FLOAT_EQ(content.getContentImageScale(), c.scale) << c.what;
    }

    // A plain content adds its spread size to its own size or its image's, and has nothing without either.
    RefPtr<Plain> plain = Plain::create();
    plain->setSpreadContentSize(Size(6, 4));
    EXPECT_EQ(plain->getContentImageSize(), Size(0, 0));
    EXPECT_FLOAT_EQ(plain->getContentImageScale(), 1.0f);
    RefPtr<engine::Sprite> first = imageOfSize(Size(40, 20));
    plain->createContentImage(first.get());
    EXPECT_EQ(plain->getContentImageSize(), Size(46, 24));
    plain->setSize(Size(100, 50));
    // The content's own size wins over the image's although the 40 x 20 image is still attached:
    // 100 + 6 by 50 + 4.
    EXPECT_EQ(plain->getContentImageSize(), Size(106, 54));
    // A new image replaces the old one in the tree.
    plain->createContentImage(imageOfSize(Size(8, 8)).get());
    // The local RefPtr keeps the replaced sprite alive, so its parent can still be read here.
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(plain->getContentImage()->getParent(), plain.get());
}

TEST(ContentTest, ViewContentOverlapsItsAreaInTheAreasCoordinates) {
    engine::setLogToStderr(false);
    // Emptied so that the count at the end covers this test's messages alone.
    engine::clearLogs();
    // The area's rectangle, in its own coordinates: centre (300, 300) - (250, 320) = (50, -20), 200 x 100, so
    // x -50..150 and y -70..30.
    RefPtr<Area> area = Area::create();
    area->setPosition(250, 320);
    area->setTouchPos(Vec2(300, 300), false);
    area->setTouchSize(Size(200, 100));
    RefPtr<Plain> content = Plain::create();
    // The content reaches 10 to each side of its position. At x 160 its left edge lies on the
    // area's right edge, 150, and counts as seen; at 160.5 it begins at 150.5 and does not. At
    // (-60, -80) the two share just the corner (-50, -70).
    content->setSize(Size(20, 20));
    area->addChild(content.get());
    struct Case {
        Vec2 at;
        bool seen;
    } cases[] = {
        {{50, -20}, true}, {{160, 0}, true},    {{160.5f, 0}, false},
        {{0, 40}, true},   {{0, 40.5f}, false}, {{-60, -80}, true},
    };
    for (const Case& c : cases) {
        content->setPosition(c.at);
        EXPECT_EQ(content->isViewContent(), c.seen) << "at (" << c.at.x << ", " << c.at.y << ")";
    }

    // Under something that is not a touch area: not seen, and said so.
    RefPtr<engine::Node> other = engine::Node::create();
    content->removeFromParent();
    other->addChild(content.get());
    EXPECT_FALSE(content->isViewContent());
    EXPECT_EQ(engine::countLog("isViewContent needs a touch area"), 1);
    // The setting is not tied to this test's objects and would otherwise stay off for the tests
    // that follow.
    engine::setLogToStderr(true);
}

// --- eye-catch ----------------------------------------------------------------------------------------

class ContentSceneTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        step();
    }
    // Callers add the state triple afterwards, before the next step; a banner that has none does
    // not start.
    RefPtr<BaseEyecatch> addEyecatch(const std::string& key) {
        RefPtr<BaseEyecatch> e = BaseEyecatch::create();
        e->setEyecatchKey(key);
        e->createContentImage("eyecatch_game_success_num.png");
        e->setPosition(320, 568);
        layer()->addChild(e.get(), State::VIEW_FRONT);
        return e;
    }
    // Reads through the shared reader while setFlag goes through writer_, so the checks also see
    // the banner's own clearing of the flag.
    bool flag() { return lib::SingletonReadSaveData::getInstance()->readBoolData(kKey); }
    void setFlag(bool on) { writer_.writeBoolData(kKey, on); }

    static constexpr const char* kKey = data::DataKey::DATAKEY_BOOL_EYECATCH_SUCCESS_NUM;
    lib::WriteSaveData writer_;
};

TEST_F(ContentSceneTest, WithoutAKeyAnEyecatchStartsOnlyWhenItsPrepareStateIsItsChangeState) {
    RefPtr<BaseEyecatch> differing = addEyecatch("");
    // A triple holds the state to wait for, the state to switch to while the banner shows, and the
    // state to go to when it ends.
    differing->addEyecatchState(State::FLOW_GAME_PLAY, State::FLOW_GAME_EYECATCH_NUM, State::FLOW_GAME_PLAY);
    EXPECT_FALSE(differing->getContentImage()->isVisible());
    setState(State::FLOW_GAME_PLAY);
    step(60);
    EXPECT_EQ(state(), State::FLOW_GAME_PLAY);
    EXPECT_FALSE(differing->getContentImage()->isVisible());
    EXPECT_FALSE(differing->isConfirmEnd(BaseEyecatch::CONFIRM_ONCE));
    // Taken out so that only the next banner can react to the state, which is still
    // FLOW_GAME_PLAY.
    differing->removeFromParent();

    RefPtr<BaseEyecatch> same = addEyecatch("");
    same->addEyecatchState(State::FLOW_GAME_PLAY, State::FLOW_GAME_PLAY, State::FLOW_GAME_START);
    step();
    EXPECT_TRUE(same->getContentImage()->isVisible());
    EXPECT_TRUE(same->isConfirmEnd(BaseEyecatch::CONFIRM_ONCE));
    // 100 frames are about 1.67 s, enough to pass the end of the run.
    step(100);
    EXPECT_EQ(state(), State::FLOW_GAME_START);
    EXPECT_FALSE(same->getContentImage()->isVisible());
}

TEST_F(ContentSceneTest, AKeyedEyecatchRunsOncePerFlagInItsStateThenReturnsAndClearsTheFlag) {
    RefPtr<BaseEyecatch> e = addEyecatch(kKey);
    e->addEyecatchState(State::FLOW_GAME_PLAY, State::FLOW_GAME_EYECATCH_NUM, State::FLOW_GAME_PLAY);
    engine::Sprite* banner = e->getContentImage();

    // The flag alone, in another state, or the state alone: nothing.
    setFlag(true);
    step(10);
    EXPECT_EQ(state(), State::FLOW_TITLE_START);
    // Cleared before the state changes: with flag and state both in place at the next frame, the
    // banner would start.
    setFlag(false);
    setState(State::FLOW_GAME_PLAY);
    step(10);
    EXPECT_EQ(state(), State::FLOW_GAME_PLAY);
    EXPECT_FALSE(banner->isVisible());

    setFlag(true);
    step();
    EXPECT_EQ(state(), State::FLOW_GAME_EYECATCH_NUM);
    EXPECT_TRUE(banner->isVisible());
    // The starting frame sets the fade going without advancing it, so the times below count from
    // here.
    EXPECT_EQ(banner->getOpacity(), 0);
    step(9);  // 0.15 s of the 0.3 s fade-in
    // Halfway through the fade the opacity is near 127. One frame of the 18 adds about 14, so the
    // bounds allow roughly two frames either way.
    EXPECT_GT(banner->getOpacity(), 100);
    EXPECT_LT(banner->getOpacity(), 160);

    // While it runs, being back in the prepare state with the flag still set starts nothing new.
    setState(State::FLOW_GAME_PLAY);
    step(21);  // 0.5 s in: held
    EXPECT_EQ(state(), State::FLOW_GAME_PLAY);
    EXPECT_EQ(banner->getOpacity(), 255);
    // Put back by hand so that the later return to FLOW_GAME_PLAY can only come from the banner's
    // end.
    setState(State::FLOW_GAME_EYECATCH_NUM);
    step(60);  // 1.5 s in: fading out
    EXPECT_EQ(state(), State::FLOW_GAME_EYECATCH_NUM);
    // Still set this late in the run: the flag is cleared at the end, not at the start.
    EXPECT_TRUE(flag());
    step(12);  // 1.7 s in: over
    EXPECT_EQ(state(), State::FLOW_GAME_PLAY);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(flag());
    // The keyless test finds this mark finished once its banner has started. Here it is open again
    // after the run, which lets the next set flag start another.
    EXPECT_FALSE(e->isConfirmEnd(BaseEyecatch::CONFIRM_ONCE));

    // Reopened: nothing until the flag is set again, then a second run.
    step(60);
    // The state is the prepare state again, so the cleared flag is all that holds the banner back.
    EXPECT_EQ(state(), State::FLOW_GAME_PLAY);
    setFlag(true);
    step();
    EXPECT_EQ(state(), State::FLOW_GAME_EYECATCH_NUM);
}

TEST_F(ContentSceneTest, ARepeatedPrepareStateIsRefusedWithItsLineAndNothingRunsUnprepared) {
    RefPtr<BaseEyecatch> e = addEyecatch(kKey);
    e->addEyecatchState(State::FLOW_GAME_PLAY, State::FLOW_GAME_EYECATCH_NUM, State::FLOW_GAME_PLAY);
    e->addEyecatchState(State::FLOW_GAME_PLAY, State::FLOW_GAME_PAUSE, State::FLOW_GAME_CLEAR);
    EXPECT_EQ(logLineCount("準備状態がかぶっています。"), 1);
    setState(State::FLOW_GAME_PLAY);
    setFlag(true);
    step();
    // The first triple stays in force; had the second replaced it, the state would now be
    // FLOW_GAME_PAUSE.
    EXPECT_EQ(state(), State::FLOW_GAME_EYECATCH_NUM);
    EXPECT_EQ(e->getCurrentIndex(), 0);
    e->removeFromParent();
    // Reset by hand, since the banner was removed after one frame, long before its end would have
    // cleared the flag.
    setFlag(false);

    // Without an image, or without a triple, it never starts.
    RefPtr<BaseEyecatch> imageless = BaseEyecatch::create();
    imageless->setEyecatchKey(kKey);
    imageless->addEyecatchState(State::FLOW_GAME_PLAY, State::FLOW_GAME_EYECATCH_NUM, State::FLOW_GAME_PLAY);
    layer()->addChild(imageless.get());
    RefPtr<BaseEyecatch> tripleless = addEyecatch(kKey);
    EXPECT_FALSE(imageless->isInit());
    EXPECT_FALSE(tripleless->isInit());
    setState(State::FLOW_GAME_PLAY);
    setFlag(true);
    step(5);
    EXPECT_EQ(state(), State::FLOW_GAME_PLAY);
    // A banner that cannot start does not use up the flag either.
    EXPECT_TRUE(flag());

    // An end without a running banner leaves the state alone and says so.
    const int before = logCount("banner ended without a running triple");
    // Called directly because no run leads to it here. The state to go to belongs to the running
    // triple, so without one there is nothing to switch to.
    tripleless->endEyecatchAction();
    EXPECT_EQ(state(), State::FLOW_GAME_PLAY);
    EXPECT_EQ(logCount("banner ended without a running triple"), before + 1);
}

// --- burst factory ------------------------------------------------------------------------------------

// Each sprite lives 0.2 s, then the end call removes it.
class Burst : public BaseActionFactory {
  public:
    static RefPtr<Burst> create() { return engine::createWithInit<Burst>(); }
    // Runs once per sprite, so made counts sprites, not bursts. The sequence has to finish with
    // end, or the sprite would stay a child.
    void createAction(engine::Sprite* sprite, RefPtr<engine::CallFunc> end) override {
        ++made;
        sprite->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f), end));
    }
    int made = 0;
};

class BurstTest : public ContentSceneTest {
  protected:
    RefPtr<Burst> addBurst(int num, float interval) {
        RefPtr<Burst> b = Burst::create();
        // The scene is in this state after set-up, so bursts are enabled without a state change.
        b->addEnableState(State::FLOW_TITLE_START);
        b->setCreateImageName("effect_result_star.png");
        b->setOnceCreateNum(num);
        b->setOnceSpaceTimer(interval);
        layer()->addChild(b.get());
        return b;
    }
    // Sprites made in each of `frames` frames of dt.
    std::vector<int> madePerFrame(Burst* b, int frames, float dt) {
        std::vector<int> out;
        for (int i = 0; i < frames; ++i) {
            const int before = b->made;
            step(1, dt);
            out.push_back(b->made - before);
        }
        return out;
    }
};

TEST_F(BurstTest, AOnceBurstComesAtTheNextUpdateAndOnlyOnceAndItsSpritesGoAtTheirEnd) {
    RefPtr<Burst> b = addBurst(3, 0.5f);
    b->startOnceAction();
    // One frame of 1/60 s is enough: a once burst does not wait for its 0.5 s interval.
    EXPECT_EQ(madePerFrame(b.get(), 1, 1.0f / 60), std::vector<int>{3});
    EXPECT_FALSE(b->isOnceAction());
    EXPECT_EQ(b->getChildrenCount(), 3u);
    step(15);  // 0.25 s
    EXPECT_EQ(b->getChildrenCount(), 0u);
    // Each of these frames is as long as the interval, yet none bursts, because the once flag is
    // spent and startAction was not called.
    EXPECT_EQ(madePerFrame(b.get(), 6, 0.5f), std::vector<int>(6, 0));
}

TEST_F(BurstTest, RunningBurstsCarryTheRemainderOverAndStopWhenEnded) {
    // 0.75 and 0.5 are exact in binary, so the third total below meets the interval exactly and
    // shows that reaching it is enough.
    RefPtr<Burst> b = addBurst(1, 0.75f);
    b->startAction();
    // Elapsed starts at 0.75 and gains 0.5 a frame; each burst takes 0.75 off: 1.25, 1.0, 0.75, 0.5, 1.0, ...
    // (without the carry it would be every other frame)
    EXPECT_EQ(madePerFrame(b.get(), 8, 0.5f), (std::vector<int>{1, 1, 1, 0, 1, 1, 0, 1}));
    b->endAction();
    EXPECT_EQ(madePerFrame(b.get(), 4, 0.5f), std::vector<int>(4, 0));
}

TEST_F(BurstTest, ABurstOfZeroUsesUpTheOnceFlagAndNothingBurstsWithoutStateOrImage) {
    RefPtr<Burst> zero = addBurst(0, 0.5f);
    zero->startOnceAction();
    step();
    EXPECT_FALSE(zero->isOnceAction());
    // If the once flag were still pending, the raised number would now produce two sprites.
    zero->setOnceCreateNum(2);
    EXPECT_EQ(madePerFrame(zero.get(), 4, 0.5f), std::vector<int>(4, 0));
    EXPECT_EQ(zero->getChildrenCount(), 0u);

    RefPtr<Burst> imageless = addBurst(2, 0.0f);
    imageless->setCreateImageName("");
    imageless->startAction();
    // Built without addBurst, which would give it an enabled state.
    RefPtr<Burst> stateless = Burst::create();
    stateless->setCreateImageName("effect_result_star.png");
    stateless->setOnceCreateNum(2);
    // With no interval to wait for, ten frames without a sprite cannot be put down to timing.
    stateless->setOnceSpaceTimer(0.0f);
    stateless->startAction();
    layer()->addChild(stateless.get());
    step(10);
    EXPECT_EQ(imageless->made + stateless->made, 0);
}

// --- next state ---------------------------------------------------------------------------------------

class Sequencer : public game::BaseNextState {
  public:
    static RefPtr<Sequencer> create() { return engine::createWithInit<Sequencer>(); }
    // Even states count as complete, so 3 stays listed but is not advanced.
    bool isCompleteState(int s) override { return s % 2 == 0; }
    void nextState(int s) override {
        advanced.push_back(s);
        if (s == 2) addCompleteState(40);  // listed while the list is walked
    }
    std::vector<int> advanced;
};

TEST_F(ContentSceneTest, NextStateAdvancesEveryCompleteStateInOrderAndRefusesRepeats) {
    RefPtr<Sequencer> seq = Sequencer::create();
    for (int s : {4, 3, 2, 4})
        seq->addCompleteState(s);
    EXPECT_EQ(logLineCount("BaseNextState:状態がかぶっている"), 1);
    layer()->addChild(seq.get());
    step();
    // The incomplete 3 is skipped without ending the walk, and 40, added during it, has to wait
    // for the next one.
    EXPECT_EQ(seq->advanced, (std::vector<int>{4, 2}));
    step();
    // Advanced states stay listed, so 4 and 2 come round again before 40.
    EXPECT_EQ(seq->advanced, (std::vector<int>{4, 2, 4, 2, 40}));
    EXPECT_EQ(logLineCount("BaseNextState:状態がかぶっている"), 2);  // 40 again in the second walk
}

}  // namespace
}  // namespace framework_testing
