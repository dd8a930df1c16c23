#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace engine {
namespace {

using testing::EngineTest;
using testing::Probe;

class SchedulerTest : public EngineTest {};

// A base that registers its update in init, and a derived class that registers its own after.
class BaseActor : public Layer {
  public:
    std::vector<std::string>* journal = nullptr;
    bool init() override {
        schedule(&BaseActor::updateGame);
        return true;
    }
    void updateGame(float) { journal->push_back(getName() + ".base"); }
};

class DerivedActor : public BaseActor {
  public:
    bool init() override {
        BaseActor::init();
        schedule(&DerivedActor::updateGame);
        return true;
    }
    void updateGame(float) { journal->push_back(getName() + ".derived"); }
};

TEST_F(SchedulerTest, BaseRunsBeforeDerivedAndTargetsRunInFirstRegistrationOrder) {
    Scene* scene = runScene();
    std::vector<std::string> journal;
    auto make = [&](const char* name) {
        RefPtr<DerivedActor> a(new DerivedActor());
        a->journal = &journal;
        a->setName(name);
        a->init();
        scene->addChild(a.get());
        return a;
    };
    auto first = make("first");
    auto second = make("second");
    step();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"first.base", "first.derived", "second.base", "second.derived"}));

    // A target whose callbacks all went away loses its place; registering again puts it last.
    first->unschedule(&BaseActor::updateGame);
    first->unschedule(&DerivedActor::updateGame);
    first->schedule(&DerivedActor::updateGame);
    journal.clear();
    step(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"second.base", "second.derived", "first.derived",
                                                 "second.base", "second.derived", "first.derived"}));
}

TEST_F(SchedulerTest, RegisteredDuringAFrameRunsFromTheNextAndUnscheduledDoesNotRunAgain) {
    Scene* scene = runScene();
    std::vector<std::string> journal;
    RefPtr<Probe> late = Probe::create(&journal, "late");
    RefPtr<Probe> early = Probe::create(&journal, "early");
    RefPtr<Probe> victim = Probe::create(&journal, "victim");
    for (Probe* p : {early.get(), victim.get(), late.get()})
        scene->addChild(p);

    int frame = 0;
    early->schedule(
        [&](float) {
            ++frame;
            journal.push_back("early");
            if (frame == 1) {
                late->schedule(&Probe::tick);      // registered during frame 1
                victim->unschedule(&Probe::tick);  // not run in frame 1 even though it comes later
            }
        },
        "early");
    victim->schedule(&Probe::tick);
    step();
    EXPECT_EQ(journal, (std::vector<std::string>{"early"}));
    step();
    EXPECT_EQ(journal, (std::vector<std::string>{"early", "early", "late"}));
}

TEST_F(SchedulerTest, TimedCallbackFiresOnceInTheFirstFrameReachingItsDelay) {
    Scene* scene = runScene();
    std::vector<std::string> journal;
    RefPtr<Probe> p = Probe::create(&journal, "once");
    scene->addChild(p.get());
    struct Case {
        float delay;
        int expectedFrame;  // frames of 1/60 s after the frame it was scheduled in
    } cases[] = {{0.0f, 1}, {0.005f, 1}, {1.0f / 60.0f, 1}, {0.02f, 2}, {0.5f, 30}, {1.0f, 60}};
    for (const Case& c : cases) {
        journal.clear();
        p->scheduleOnce(&Probe::tick, c.delay);
        int firedAt = -1;
        for (int f = 1; f <= 80; ++f) {
            step();
            if (!journal.empty() && firedAt < 0) firedAt = f;
        }
        EXPECT_EQ(firedAt, c.expectedFrame) << "delay " << c.delay;
        EXPECT_EQ(journal.size(), 1u) << "delay " << c.delay;
        EXPECT_FALSE(p->isScheduled(&Probe::tick));
    }
    // Scheduled from inside a frame's callbacks: never in that same frame, even with delay 0.
    journal.clear();
    p->schedule(
        [&](float) {
            p->scheduleOnce(&Probe::tick, 0.0f);
            p->unschedule("kick");
        },
        "kick");
    step();
    EXPECT_TRUE(journal.empty());
    step();
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(SchedulerTest, CallbacksPauseWhileTheNodeIsNotRunningAndResumeWhereTheyWere) {
    Scene* scene = runScene();
    std::vector<std::string> journal;
    RefPtr<Probe> p = Probe::create(&journal, "p");
    p->schedule(&Probe::tick);  // before it runs: waits
    p->scheduleOnce([&](float) { journal.push_back("timer"); }, "timer", 0.1f);
    step(3);
    EXPECT_TRUE(journal.empty());

    scene->addChild(p.get());
    step(3);  // 0.05 s of the timer's 0.1 s
    EXPECT_EQ(p->ticks, 3);
    p->removeFromParent();  // removal unschedules: a removed node is done
    EXPECT_FALSE(p->isScheduled(&Probe::tick));

    // Pausing keeps the accumulated time: leave the tree without cleanup.
    RefPtr<Probe> q = Probe::create(&journal, "q");
    scene->addChild(q.get());
    q->scheduleOnce([&](float) { journal.push_back("q-timer"); }, "q-timer", 0.1f);
    step(4);  // registered between frames: 4/60 accumulated
    scene->removeChild(q.get(), false);
    step(100);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "q-timer"), 0);
    scene->addChild(q.get());
    step(1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "q-timer"), 0);
    step(1);  // 6/60 = 0.1 s
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "q-timer"), 1);
}

// Removes itself from its parent inside its own update; nothing after it may break.
class SelfRemover : public Layer {
  public:
    int calls = 0;
    void updateGame(float) {
        ++calls;
        removeFromParent();
    }
};

TEST_F(SchedulerTest, NodeRemovingItselfInsideItsOwnUpdate) {
    Scene* scene = runScene();
    std::vector<std::string> journal;
    {
        RefPtr<SelfRemover> r(new SelfRemover());
        r->schedule(&SelfRemover::updateGame);
        scene->addChild(r.get());
    }  // only the scene holds it now
    RefPtr<Probe> after = Probe::create(&journal, "after");
    after->schedule(&Probe::tick);
    scene->addChild(after.get());
    step(3);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(after->ticks, 3);
}

}  // namespace
}  // namespace engine
