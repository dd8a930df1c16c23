/*
 * Drives the tremble, normal and toggle buttons with simulated touches in a headless engine and
 * checks their scale, faces, sounds and presses. The fixture finds the touch dispatcher in the
 * running scene, and each button is put on the layer, enabled for a flow state and registered with
 * that dispatcher. Touches are sent first and frames stepped after, and the results are read once
 * those frames have run. A recording wrapper around each button class notes when, where and how a
 * press arrives. Sounds are counted from the audio journal into one total per test, so the
 * expected counts build up through a test.
 */
#include <algorithm>
#include <functional>
#include <memory>

#include "engine/audio_engine.h"
#include "engine/headless_host.h"
#include "engine/texture.h"
#include "engine/touch.h"
#include "framework_fixture.h"
#include "widget/button.h"

namespace framework_testing {
namespace {

using data::State;
using engine::RefPtr;
using engine::Size;
using engine::TouchPhase;
using engine::Vec2;

// Counts presses and where and how they came.
template <class Base>
class Pressable : public Base {
  public:
    // Hides the factory of the base class, which would build a plain button without the recording
    // overrides.
    static RefPtr<Pressable> create() { return engine::createWithInit<Pressable>(); }
    void executeContent() override { ++presses; }
    void executeContent(Vec2 at, const std::string& phase) override {
        points.push_back(at);
        phases.push_back(phase);
        // Noted before the base class is called, so the count holds just the sounds played up to
        // the moment of the press. Without a counter set it is 0.
        soundsAtPress.push_back(soundsSoFar ? soundsSoFar() : 0);
        Base::executeContent(at, phase);
    }
    int presses = 0;
    std::vector<Vec2> points;
    std::vector<std::string> phases;
    std::vector<int> soundsAtPress;
    std::function<int()> soundsSoFar;
};

class RollButton : public Pressable<NormalButton> {
  public:
    // Needed again here: the inherited factory would build the parent type, and the roll override
    // below would not be part of the object.
    static RefPtr<RollButton> create() { return engine::createWithInit<RollButton>(); }
    void executeRollOnButton(bool on) override { rolls.push_back(on); }
    std::vector<bool> rolls;
};

using Tremble = Pressable<TrembleButton>;
using Toggle = Pressable<ToggleButton>;

constexpr const char* kStart = "button_title_start.png";  // 380 x 124
const Vec2 kAt(320, 400);                                 // so the button covers x 130..510, y 338..462

class ButtonTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        // A frame has to pass before the dispatcher is looked up in the scene.
        step();
        dispatcher_ = dynamic_cast<lib::BaseCheckTouch*>(node({data::CommonTag::COMMON_CLASS_CHECK_TOUCH}));
        // A fatal failure in the set-up keeps the test body from running, so the tests can use the
        // pointer without checking it.
        ASSERT_NE(dispatcher_, nullptr);
        // Throws away whatever was played during start-up, so that counting begins at zero.
        engine::AudioEngine::getInstance()->takeJournal();
    }

    // Placed, built from one file, enabled in the title's finish state and registered for touches.
    template <class T>
    RefPtr<T> add(Vec2 at = kAt, const char* file = kStart) {
        RefPtr<T> b = T::create();
        b->setButtonPosition(at);
        // One file serves all three faces, so the faces look alike; tests tell them apart by
        // visibility, scale or pointer.
        b->createButton(file, file, file);
        b->addEnableState(State::FLOW_TITLE_START);
        b->soundsSoFar = [this] { return sounds(); };
        layer()->addChild(b.get(), State::VIEW_FRONT);
        dispatcher_->addTouch(b.get());
        return b;
    }
    // "sound_button" plays since the test began.
    int sounds() {
        // Taking the journal empties it, so the matches are added to a running total. Calling this
        // twice in a row is harmless, but taking the journal elsewhere in a test would lose sounds
        // from the count.
        for (std::string& call : engine::AudioEngine::getInstance()->takeJournal())
            if (call == "playEffect(\"sound_button.ogg\", loop=0)") ++sounds_;
        return sounds_;
    }
    // Sends one touch and runs one frame, so its effect can be read as soon as this returns.
    void send(TouchPhase phase, Vec2 at) {
        touch(phase, at.x, at.y);
        step();
    }
    static float scaleOf(BaseButton* b) { return b->getButtonImage()->getScaleX(); }
    // A whole tap on the button that it must not take: it does not grow, sound or press.
    template <class B>
    void expectTapRefused(Pressable<B>* b) {
        // The button must stand at the default place. The zero checks below are totals for the
        // whole test, so call this before any tap has been accepted.
        send(TouchPhase::Began, kAt);
        EXPECT_FLOAT_EQ(scaleOf(b), 1.0f);
        send(TouchPhase::Ended, kAt);
        // Half a second, longer than the 0.3 s tremble, so that a press that was only delayed
        // would show up as well.
        step(30);
        EXPECT_EQ(sounds(), 0);
        EXPECT_EQ(b->presses, 0);
    }

    lib::BaseCheckTouch* dispatcher_ = nullptr;
    int sounds_ = 0;
};

// --- tremble ------------------------------------------------------------------------------------------

TEST_F(ButtonTest, TrembleSoundsOnLandingAndReenteringAndPressesOnce0_3SecondsAfterTheRelease) {
    RefPtr<Tremble> b = add<Tremble>();
    send(TouchPhase::Began, kAt);
    EXPECT_EQ(sounds(), 1);
    EXPECT_FLOAT_EQ(scaleOf(b.get()), 1.1f);
    // The button ends at x 510, or at 529 while it is grown to 1.1, so 600 is off it either way.
    send(TouchPhase::Moved, Vec2(600, 400));
    EXPECT_FLOAT_EQ(scaleOf(b.get()), 1.0f);
    send(TouchPhase::Moved, Vec2(320, 410));
    EXPECT_EQ(sounds(), 2);
    EXPECT_FLOAT_EQ(scaleOf(b.get()), 1.1f);
    send(TouchPhase::Ended, Vec2(320, 410));
    EXPECT_FLOAT_EQ(scaleOf(b.get()), 1.0f);
    EXPECT_TRUE(b->isTrembleRunning());

    // The tremble: down to 0.3, up to 1.1, back to 1.0; the press comes with its end.
    float low = 10, highAfterLow = 0;
    // Stops just short of 0.3 s to show that no press comes early. The peak is recorded only after
    // the scale has dropped below 0.31, so it measures the rebound and not the size before the
    // dip.
    for (int i = 0; i < 29; ++i) {  // 0.29 s
        step(1, 0.01f);
        low = std::min(low, scaleOf(b.get()));
        if (low < 0.31f) highAfterLow = std::max(highAfterLow, scaleOf(b.get()));
    }
    EXPECT_NEAR(low, 0.3f, 0.01f);
    EXPECT_NEAR(highAfterLow, 1.1f, 0.01f);
    EXPECT_EQ(b->presses, 0);
    step(3, 0.01f);  // 0.32 s
    EXPECT_EQ(b->presses, 1);
    EXPECT_FLOAT_EQ(scaleOf(b.get()), 1.0f);
    EXPECT_FALSE(b->isTrembleRunning());
    ASSERT_EQ(b->points.size(), 1u);
    // The press arrives late but carries the place and the phase of the release that caused it.
    EXPECT_EQ(b->points[0], Vec2(320, 410));
    EXPECT_EQ(b->phases[0], "End");
    step(60);
    EXPECT_EQ(b->presses, 1);
    EXPECT_EQ(sounds(), 2);  // nothing at release
}

TEST_F(ButtonTest, ATremblePressThatComesDueWhereItCouldNotHaveBeenPressedIsDropped) {
    struct Case {
        const char* name;
        std::function<void(Tremble*)> meanwhile;  // done 0.1 s into the tremble
        bool presses;
    };
    // Two of the six cases still press. The state is compared when the press comes due: a
    // different state drops the press even if the button is enabled in it, while leaving and
    // coming back in time does not.
    const Case cases[] = {
        {"nothing changes", [](Tremble*) {}, true},
        {"the state moves to another enabled state",
         [this](Tremble* b) {
             b->addEnableState(State::FLOW_TITLE_LOAD);
             setState(State::FLOW_TITLE_LOAD);
         },
         false},
        {"the state moves to one it is not enabled in", [this](Tremble*) { setState(State::FLOW_GAME_PLAY); },
         false},
        {"the state leaves and comes back",
         [this](Tremble*) {
             setState(State::FLOW_GAME_PLAY);
             // A frame in the other state lets the button update there before the state returns.
             step();
             setState(State::FLOW_TITLE_START);
         },
         true},
        {"the button is disabled", [](Tremble* b) { b->disableButton(); }, false},
        {"its scene is suspended and resumed (a pushed scene)",
         [](Tremble* b) {
             b->onExit();
             b->onEnter();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases leave other flow states behind, and the button is enabled only in this
        // one.
        setState(State::FLOW_TITLE_START);
        step();
        RefPtr<Tremble> b = add<Tremble>();
        step();
        send(TouchPhase::Began, kAt);
        send(TouchPhase::Ended, kAt);
        ASSERT_TRUE(b->isExecutePending());
        // Six frames of 1/60 s are about 0.1 s, well inside the 0.3 s tremble. The 30 frames after
        // the change then carry it past its end.
        step(6);
        c.meanwhile(b.get());
        step(30);
        EXPECT_EQ(b->presses, c.presses ? 1 : 0);
        // A dropped press must clear its pending mark too, just as a delivered one does.
        EXPECT_FALSE(b->isExecutePending());
        EXPECT_FALSE(b->isTrembleRunning());
        b->removeFromParent();
    }
    // One log line for each dropped press: the other enabled state, the state it is not enabled
    // in, the disabled button and the suspended scene.
    EXPECT_EQ(logCount("TrembleButton: press of tag"), 4);
}

TEST_F(ButtonTest, ACancelledTouchLeavesEveryButtonUnpressed) {
    // The buttons are 124 high and stand 300 apart, so each finger lands on one of them alone.
    RefPtr<Tremble> tremble = add<Tremble>(Vec2(320, 400));
    RefPtr<RollButton> normal = add<RollButton>(Vec2(320, 700));
    RefPtr<Toggle> toggle = add<Toggle>(Vec2(320, 1000));
    step();
    // Buttons hear every finger, so one finger at a time: it lands on a button, then the platform takes it
    // away.
    touch(TouchPhase::Began, 320, 400, 1);
    step();
    ASSERT_FLOAT_EQ(scaleOf(tremble.get()), 1.1f);
    touch(TouchPhase::Cancelled, 320, 400, 1);
    step();
    EXPECT_FLOAT_EQ(scaleOf(tremble.get()), 1.0f);
    touch(TouchPhase::Began, 320, 700, 2);
    step();
    ASSERT_TRUE(normal->getSelectImage()->isVisible());
    touch(TouchPhase::Cancelled, 320, 700, 2);
    step();
    EXPECT_FALSE(normal->getSelectImage()->isVisible());
    // Landing and cancelling are sent with no frame between them, so both are handled before the
    // results are read.
    touch(TouchPhase::Began, 320, 1000, 3);
    touch(TouchPhase::Cancelled, 320, 1000, 3);
    // About 0.67 s, enough for a tremble wrongly started by a cancelled touch to finish and press.
    step(40);
    EXPECT_FALSE(tremble->isTrembleRunning());
    EXPECT_FALSE(toggle->isToggleOn());
    EXPECT_EQ(tremble->presses + normal->presses + toggle->presses, 0);
    EXPECT_EQ(director()->getTouchDispatcher()->activeTouchCount(), 0u);
    // The next touch is an ordinary press again.
    send(TouchPhase::Began, kAt);
    send(TouchPhase::Ended, kAt);
    step(25);
    EXPECT_EQ(tremble->presses, 1);
}

TEST_F(ButtonTest, TrembleIgnoresAReleaseDuringItsTrembleAndAReleaseOffTheButton) {
    RefPtr<Tremble> b = add<Tremble>();
    tap(200, 400);
    step();
    step(5);
    tap(300, 400);  // mid-tremble
    step();
    step(30);
    EXPECT_EQ(b->presses, 1);
    // The second tap, at x 300, neither adds a press nor replaces the place kept from the first
    // one.
    EXPECT_EQ(b->points, std::vector<Vec2>{Vec2(200, 400)});
    tap(300, 400);
    step();
    step(30);
    EXPECT_EQ(b->presses, 2);

    send(TouchPhase::Began, kAt);
    send(TouchPhase::Ended, Vec2(600, 900));
    EXPECT_FLOAT_EQ(scaleOf(b.get()), 1.0f);
    EXPECT_FALSE(b->isTrembleRunning());
    // No action may stay on the image after a release off the button, or it would go on changing
    // the scale.
    EXPECT_EQ(b->getButtonImage()->getNumberOfRunningActions(), 0);
    step(60);
    EXPECT_EQ(b->presses, 2);
}

TEST_F(ButtonTest, BaseScaleMultipliesThePressedScaleTheTrembleAndTheTouchSize) {
    RefPtr<Tremble> b = add<Tremble>();
    b->setButtonBaseScale(0.8f);
    EXPECT_FLOAT_EQ(scaleOf(b.get()), 0.8f);
    EXPECT_FLOAT_EQ(b->getSelectImage()->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(b->getTouchSize().width(), 380 * 0.8f);
    EXPECT_FLOAT_EQ(b->getTouchSize().height(), 124 * 0.8f);
    // The rectangle shrank with the scale: half of 304 from the centre.
    EXPECT_TRUE(b->isTouchButton(Vec2(320 + 152, 400)));
    // The edge itself counts as inside: 0.8 times 380 is 304, so x 472 is hit and 473 is not.
    EXPECT_FALSE(b->isTouchButton(Vec2(320 + 153, 400)));

    send(TouchPhase::Began, kAt);
    // The factors multiply: 0.8 times the pressed 1.1 is 0.88. The low point of the tremble
    // follows in the same way, 0.8 times 0.3 being 0.24.
    EXPECT_FLOAT_EQ(scaleOf(b.get()), 0.88f);
    EXPECT_FLOAT_EQ(b->getTouchSize().width(), 380 * 0.88f);
    send(TouchPhase::Ended, kAt);
    EXPECT_FLOAT_EQ(scaleOf(b.get()), 0.8f);
    float low = 10, highAfterLow = 0;
    for (int i = 0; i < 360; ++i) {  // 0.6 s in small steps
        // Steps of 1/600 s sample the curve finely enough to catch its lowest and highest points
        // within 0.01.
        step(1, 1.0f / 600);
        low = std::min(low, scaleOf(b.get()));
        if (low < 0.25f) highAfterLow = std::max(highAfterLow, scaleOf(b.get()));
    }
    EXPECT_NEAR(low, 0.24f, 0.01f);
    EXPECT_NEAR(highAfterLow, 0.88f, 0.01f);
    EXPECT_FLOAT_EQ(scaleOf(b.get()), 0.8f);
    EXPECT_EQ(b->presses, 1);
}

// --- lock, disable, death -----------------------------------------------------------------------------

TEST_F(ButtonTest, TheLockFollowsTheFlowStateFromTheFirstUpdateOn) {
    // Set before the button exists, so it starts in a state it is not enabled in.
    setState(State::FLOW_GAME_PLAY);
    RefPtr<Tremble> b = add<Tremble>();
    // No update yet, so no lock yet.
    EXPECT_TRUE(b->isTouchButton(kAt));
    step();
    EXPECT_TRUE(b->isStateLock());

    // Locked: no sound, no growth (the touch resets the scale), no press.
    b->setButtonScale(1.1f);
    expectTapRefused(b.get());

    // Enabling the current state does not lift the lock; only a change of state does.
    b->addEnableState(State::FLOW_GAME_PLAY);
    step(5);
    EXPECT_TRUE(b->isStateLock());
    // The button is not enabled while paused, so this change locks it again. The next change leads
    // to the state enabled above and leaves it unlocked.
    setState(State::FLOW_GAME_PAUSE);  // lifted and set again in the same update
    step();
    EXPECT_TRUE(b->isStateLock());
    setState(State::FLOW_GAME_PLAY);
    step();
    EXPECT_FALSE(b->isStateLock());
    tap(kAt.x, kAt.y);
    step();
    step(30);
    EXPECT_EQ(sounds(), 1);
    EXPECT_EQ(b->presses, 1);
}

TEST_F(ButtonTest, DisabledOrDeadButtonsTakeNoTouch) {
    RefPtr<Tremble> b = add<Tremble>();
    b->disableButton();
    EXPECT_TRUE(b->getDisableImage()->isVisible());
    EXPECT_TRUE(b->isDisableButton());
    // Comes before the accepted tap below because it expects the totals of sounds and presses to
    // be zero.
    expectTapRefused(b.get());

    b->enableButton();
    EXPECT_FALSE(b->getDisableImage()->isVisible());
    tap(kAt.x, kAt.y);
    step();
    step(30);
    EXPECT_EQ(b->presses, 1);

    // Marked dead, it stays on screen but hears nothing from the next touch on.
    b->destory();
    send(TouchPhase::Began, kAt);
    EXPECT_FLOAT_EQ(scaleOf(b.get()), 1.0f);
    send(TouchPhase::Ended, kAt);
    step(30);
    EXPECT_EQ(b->presses, 1);
    // Still the one sound from the tap made while the button was enabled.
    EXPECT_EQ(sounds(), 1);
    EXPECT_EQ(b->getParent(), layer());
}

// --- scrolling, for the two behaviours that check it ----------------------------------------------------

TEST_F(ButtonTest, AMoveThatLastedTheWaitTimeIsAScrollNotAPress) {
    struct Case {
        bool normal;
        bool onScroll;
        int moveFrames;  // of 0.1 s, before the release
        bool pressed;
    } cases[] = {
        {false, true, 1, true}, {false, true, 2, false}, {false, true, 4, false}, {false, false, 4, true},
        {true, true, 1, true},  {true, true, 2, false},  {true, false, 4, true},
    };
    // The wait time is 0.2 s. One frame of 0.1 s stays below it and the release presses; two
    // frames reach it exactly and already count as a scroll. With scroll checking off, even 0.4 s
    // of moving still presses.
    for (const Case& c : cases) {
        RefPtr<BaseButton> b;
        std::function<int()> presses;
        if (c.normal) {
            auto n = add<RollButton>();
            // The counter holds its own reference to the button, because the shared base pointer
            // has no press count to read.
            presses = [n] { return n->presses; };
            b = n;
        } else {
            auto t = add<Tremble>();
            presses = [t] { return t->presses; };
            b = t;
        }
        b->setOnScroll(c.onScroll, 0.2f);
        touch(TouchPhase::Began, kAt.x, kAt.y);
        // Moves only 5 units, which stays on the button, so nothing but the time can refuse the
        // press.
        touch(TouchPhase::Moved, kAt.x, kAt.y + 5);
        step(c.moveFrames, 0.1f);
        EXPECT_EQ(b->isMoveTouchComplete(), c.onScroll && c.moveFrames >= 2);
        touch(TouchPhase::Ended, kAt.x, kAt.y + 5);
        step();
        step(30);
        EXPECT_EQ(presses() == 1, c.pressed) << (c.normal ? "normal" : "tremble") << ", scroll " << c.onScroll
                                             << ", " << c.moveFrames << " frames";
        // After the release the timer is back at rest.
        EXPECT_FALSE(b->isMoveTouchComplete());
        // Also takes the button off the dispatcher, so the next one at the same place is the only
        // one to hear the touches.
        b->removeFromParentAndTouch();
    }
}

// --- sound when sliding on after an earlier press -------------------------------------------------------

TEST_F(ButtonTest, LandingOffThenSlidingOnSoundsEvenAfterAnEarlierPress) {
    for (bool normal : {false, true}) {
        RefPtr<BaseButton> b;
        if (normal)
            b = add<RollButton>();
        else
            b = add<Tremble>();
        // The sound total runs on over both kinds of button, so each pass compares with its own
        // starting value.
        const int before = sounds();
        tap(kAt.x, kAt.y);
        step();
        step(30);
        EXPECT_EQ(sounds(), before + 1);
        send(TouchPhase::Began, Vec2(600, 900));
        send(TouchPhase::Moved, kAt);
        EXPECT_EQ(sounds(), before + 2) << (normal ? "normal" : "tremble");
        // Released off the button, so the slide ends without a press.
        send(TouchPhase::Ended, Vec2(600, 900));
        b->removeFromParentAndTouch();
    }
}

// --- toggle -------------------------------------------------------------------------------------------

TEST_F(ButtonTest, ToggleFlipsOnReleaseThenPressesThenSounds) {
    // Built by hand rather than through the fixture helper, because the two positions need
    // different pictures and the starting position is set before the button joins the scene.
    RefPtr<Toggle> t = Toggle::create();
    t->setButtonPosition(kAt);
    t->createButton("button_title_sound_off.png", "button_title_sound_on.png", "button_title_sound_off.png");
    t->addEnableState(State::FLOW_TITLE_START);
    t->soundsSoFar = [this] { return sounds(); };
    t->setInitButton(true);
    layer()->addChild(t.get(), State::VIEW_FRONT);
    dispatcher_->addTouch(t.get());
    EXPECT_TRUE(t->isToggleOn());
    EXPECT_TRUE(t->getSelectImage()->isVisible());
    EXPECT_EQ(t->getDisableImage(), t->getSelectImage());  // disabling shows the face in use

    send(TouchPhase::Began, kAt);
    send(TouchPhase::Moved, kAt);
    // Unlike the other two kinds, a switch makes no sound when a finger lands on it or moves over
    // it.
    EXPECT_EQ(sounds(), 0);
    EXPECT_TRUE(t->isToggleOn());
    send(TouchPhase::Ended, kAt);
    EXPECT_FALSE(t->isToggleOn());
    EXPECT_FALSE(t->getSelectImage()->isVisible());
    EXPECT_EQ(t->getDisableImage(), t->getButtonImage());
    ASSERT_EQ(t->presses, 1);
    EXPECT_EQ(t->soundsAtPress[0], 0);  // the press came first
    EXPECT_EQ(sounds(), 1);

    // Scrolling does not matter to a switch; a release off it does nothing.
    t->setOnScroll(true, 0.0f);
    // With a wait time of 0 one frame is enough to complete the scroll timer, the condition that
    // refuses a press on the other kinds.
    t->setMoveTouchStart(true);
    step();
    ASSERT_TRUE(t->isMoveTouchComplete());
    tap(kAt.x, kAt.y);
    step();
    EXPECT_TRUE(t->isToggleOn());
    EXPECT_TRUE(t->getSelectImage()->isVisible());
    EXPECT_EQ(t->presses, 2);
    send(TouchPhase::Began, kAt);
    send(TouchPhase::Ended, Vec2(600, 900));
    EXPECT_TRUE(t->isToggleOn());
    EXPECT_EQ(t->presses, 2);

    t->disableButton();
    tap(kAt.x, kAt.y);
    step();
    EXPECT_TRUE(t->isToggleOn());
    EXPECT_EQ(t->presses, 2);
}

// --- normal -------------------------------------------------------------------------------------------

TEST_F(ButtonTest, NormalShowsItsSelectedFaceWhileOnItAndPressesAtOnceOnRelease) {
    RefPtr<RollButton> b = add<RollButton>();
    send(TouchPhase::Began, kAt);
    EXPECT_EQ(sounds(), 1);
    EXPECT_TRUE(b->getSelectImage()->isVisible());
    send(TouchPhase::Moved, Vec2(600, 400));
    EXPECT_FALSE(b->getSelectImage()->isVisible());
    send(TouchPhase::Moved, kAt);
    EXPECT_EQ(sounds(), 2);
    EXPECT_TRUE(b->getSelectImage()->isVisible());
    // Landing on, sliding off and sliding back give one entry each; the release then adds a final
    // false.
    EXPECT_EQ(b->rolls, (std::vector<bool>{true, false, true}));
    send(TouchPhase::Ended, kAt);
    EXPECT_EQ(b->presses, 1);  // in the release's frame
    EXPECT_FALSE(b->getSelectImage()->isVisible());
    EXPECT_FALSE(b->rolls.back());
    // This kind shows a press by its selected face and does not grow.
    EXPECT_FLOAT_EQ(scaleOf(b.get()), 1.0f);

    b->touchSoundOff(true);
    send(TouchPhase::Began, kAt);
    send(TouchPhase::Moved, Vec2(600, 400));
    send(TouchPhase::Moved, kAt);
    send(TouchPhase::Ended, kAt);
    // Still the total from before: with the touch sound off, neither landing nor sliding back adds
    // to it, while the press below goes through.
    EXPECT_EQ(sounds(), 2);
    EXPECT_EQ(b->presses, 2);

    // Disabled: the face does not change and nothing is pressed.
    b->disableButton();
    const size_t rolls = b->rolls.size();
    send(TouchPhase::Began, kAt);
    EXPECT_FALSE(b->getSelectImage()->isVisible());
    send(TouchPhase::Ended, kAt);
    EXPECT_EQ(b->presses, 2);
    EXPECT_EQ(b->rolls.size(), rolls + 1);  // only the release's own roll-off
}

// --- faces --------------------------------------------------------------------------------------------

TEST_F(ButtonTest, FacesAreStackedAndTaggedAndASingleFaceButtonCanBeScaledAndRemoved) {
    RefPtr<Tremble> b = add<Tremble>();
    int faces = 0;
    // Counted by tag, so that other children are not taken for faces.
    for (const auto& child : b->getChildren())
        faces += child->getTag() == BaseButton::IMAGE_TAG;
    EXPECT_EQ(faces, 3);
    // The selected face lies above the normal one and the disabled face above both, so showing a
    // higher face covers the others without hiding them.
    EXPECT_LT(b->getButtonImage()->getLocalZOrder(), b->getSelectImage()->getLocalZOrder());
    EXPECT_LT(b->getSelectImage()->getLocalZOrder(), b->getDisableImage()->getLocalZOrder());
    EXPECT_FALSE(b->getSelectImage()->isVisible());
    EXPECT_FALSE(b->getDisableImage()->isVisible());
    EXPECT_EQ(b->getTouchSize(), Size(380, 124));
    // The hidden copy answers the content size for managers.
    ASSERT_NE(b->getContentImage(), nullptr);
    EXPECT_FALSE(b->getContentImage()->isVisible());
    EXPECT_EQ(b->getContentImageSize(), Size(380, 124));

    // Building again replaces the faces.
    b->createButton(kStart, kStart, kStart);
    faces = 0;
    for (const auto& child : b->getChildren())
        faces += child->getTag() == BaseButton::IMAGE_TAG;
    EXPECT_EQ(faces, 3);

    // With the disabled face pointing at the normal one, removal takes each face once.
    b->changeDisableButton(false);
    b->removeButton();
    EXPECT_EQ(b->getButtonImage(), nullptr);
    for (const auto& child : b->getChildren())
        EXPECT_NE(child->getTag(), BaseButton::IMAGE_TAG);

    // One sprite given for every face: it stays the normal face, shown, and the others are left out.
    const int said = logCount("the same sprite given for two faces");
    // Log lines add up over the test, so the count taken just before serves as the baseline.
    RefPtr<engine::Sprite> one = engine::Sprite::create(kStart);
    b->createButton(one.get(), one.get(), one.get());
    EXPECT_EQ(logCount("the same sprite given for two faces"), said + 1);
    EXPECT_EQ(b->getButtonImage(), one.get());
    EXPECT_TRUE(one->isVisible());
    EXPECT_EQ(b->getSelectImage(), nullptr);
    EXPECT_EQ(b->getDisableImage(), nullptr);
    // With no other faces to show, disabling and selecting must leave the single face visible.
    b->disableButton();
    b->selectButton();
    EXPECT_TRUE(one->isVisible());

    // A button of one face has no other faces; scaling and touching it is safe.
    RefPtr<Tremble> single = Tremble::create();
    single->setButtonPosition(kAt);
    single->createContentImage("button_title_goal.png");  // 264 x 100
    single->addEnableState(State::FLOW_TITLE_START);
    layer()->addChild(single.get(), State::VIEW_FRONT);
    dispatcher_->addTouch(single.get());
    EXPECT_EQ(single->getSelectImage(), nullptr);
    single->setButtonScale(1.1f);
    EXPECT_FLOAT_EQ(single->getButtonImage()->getScaleX(), 1.1f);
    // The touch area grows with the image here too: 264 times 1.1 is 290.4.
    EXPECT_FLOAT_EQ(single->getTouchSize().width(), 264 * 1.1f);
    tap(kAt.x, kAt.y);
    step();
    step(30);
    EXPECT_EQ(single->presses, 1);
}

// --- a picture of the faces -----------------------------------------------------------------------------

TEST_F(ButtonTest, ScreenshotOfTheNormalPressedAndDisabledFaces) {
    // A dimmed copy as the disabled face, so the picture shows it.
    auto build = [this](Vec2 at) {
        RefPtr<Tremble> b = Tremble::create();
        b->setButtonPosition(at);
        RefPtr<engine::Sprite> dim = engine::Sprite::create(kStart);
        dim->setColor(engine::Color3B(110, 110, 110));
        // The unnamed sprites lose their temporary references at the end of this statement, so the
        // button has to hold its own.
        b->createButton(engine::Sprite::create(kStart).get(), engine::Sprite::create(kStart).get(),
                        dim.get());
        b->addEnableState(State::FLOW_TITLE_START);
        layer()->addChild(b.get(), State::VIEW_FRONT);
        dispatcher_->addTouch(b.get());
        return b;
    };
    RefPtr<Tremble> normal = build(Vec2(320, 900));
    RefPtr<Tremble> pressed = build(Vec2(320, 600));
    RefPtr<Tremble> disabled = build(Vec2(320, 300));
    disabled->disableButton();
    // Without a release the button keeps its 1.1 scale, which the picture needs.
    send(TouchPhase::Began, Vec2(320, 600));  // the finger stays down

    const std::string shot = ::testing::TempDir() + "hoopstreak_button_faces.png";
    ASSERT_TRUE(host().screenshot(shot));
    RecordProperty("screenshot", shot);
    auto at = [this](float x, float y) { return host().readDesignPixel(Vec2(x, y)); };
    auto isWhite = [](engine::Color4B c) { return c.r > 245 && c.g > 245 && c.b > 245; };

    // Orange body near the left end (image x 20, mid-height) on each.
    const engine::Color4B body = at(150, 900);
    EXPECT_GT(body.r, 200);
    EXPECT_LT(body.b, 100);
    // Same x as the sample above, 20 units in from the left edge at 130, but on the dimmed button.
    const engine::Color4B dimmed = at(150, 300);
    EXPECT_LT(dimmed.r, body.r - 60);
    EXPECT_LT(dimmed.g, body.g - 30);
    // The pressed one is 1.1 times as wide: 418 instead of 380, so x 111..529.
    EXPECT_TRUE(isWhite(at(518, 900)));
    // x 518 lies between the normal right edge at 510 and the grown one at 529, so only the
    // pressed button covers it and the other two show the white background.
    EXPECT_FALSE(isWhite(at(518, 600)));
    EXPECT_TRUE(isWhite(at(518, 300)));
}

}  // namespace
}  // namespace framework_testing
