/*
 * Drives the game one fixed frame at a time and compares what it sees with a model of its own.
 * Each pass of the loop in run plans a touch gesture, may aim a shot, sends the touches that are
 * due, advances the game and then observes the result. Observing keeps state_ in step with the
 * game's flow state, and a change of state updates model_, which the settings store must then
 * match. The first broken rule fills failure_, which ends the loop and becomes the return value.
 * Gestures, plans and aiming draw from one generator, so adding, dropping or reordering a draw
 * changes what a seed plays.
 */
#include "monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "app/bot.h"
#include "app/flow_table.h"
#include "data/data_key.h"
#include "engine/director.h"
#include "engine/settings_store.h"
#include "game/game_tags.h"
#include "game/player.h"
#include "game/player_manager.h"
#include "game/run_display.h"
#include "gamedata/goal_keeper.h"
#include "goal/goal_tags.h"
#include "result/result_tags.h"
#include "scene/game_state.h"
#include "title/title_scene.h"
#include "widget/button.h"

namespace game_testing {
namespace {

using S = data::State;
using GT = data::GameTag;
using K = data::DataKey;
using C = data::GameConstData;
using engine::TouchPhase;
using engine::Vec2;

// Game time per frame. The time limits of flow states and of the walk back to the title are
// counted in these steps, not by a clock.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kWidth = 640.0f, kHeight = 1136.0f;
// Must equal the size of Records::achieved, and the three groups that onStateChange fills: 7 + 3 +
// 5.
constexpr int kConditions = 15;
constexpr size_t kRecentInputs = 50;
// Slack on every timed state: a state seen first at the end of a frame, an action that starts a frame
// after its state.
constexpr double kMargin = 0.15;

// A point from two random draws, its y drawn first. Written as one call's two arguments, the order of the
// draws was the compiler's (gcc took y first, clang x), so a seed played another game under clang; this
// keeps the order the recorded seeds were found in.
template <class X, class Y>
Vec2 pointOf(X x, Y y) {
    const float drawnY = y();
    return Vec2(x(), drawnY);
}

engine::Director* director() {
    return engine::Director::getInstance();
}

// The scene layer the game works in: the incoming one during a fade.
engine::Node* sceneLayer() {
    engine::Director* d = director();
    engine::Scene* s = d->isInTransition() ? d->getTransition()->getInScene() : d->getRunningScene();
    // Null with no scene or an empty one. Callers pass the result on to child and forEachNode,
    // which accept null.
    if (!s || s->getChildrenCount() == 0) return nullptr;
    return s->getChildren().front().get();
}

// Goes down one level per tag. A missing node at any level gives null, so a caller tests only the
// final result.
engine::Node* child(engine::Node* n, std::initializer_list<int> tags) {
    for (int t : tags) {
        if (!n) return nullptr;
        n = n->getChildByTag(t);
    }
    return n;
}

// Visits a node before its children. pickTarget builds its weighted list in this order, so the
// order is part of what a seed replays.
template <class F>
void forEachNode(engine::Node* n, F&& f) {
    if (!n) return;
    f(n);
    for (const auto& c : n->getChildren())
        forEachNode(c.get(), f);
}

// A position is relative to the parent, so the parent does the conversion; a node without one is
// already in world space.
Vec2 worldPosition(engine::Node* n) {
    return n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : n->getPosition();
}

bool onScreen(Vec2 p) {
    return p.x >= 0 && p.x <= kWidth && p.y >= 0 && p.y <= kHeight;
}

// Shown: the node and every node above it.
bool shown(engine::Node* n) {
    // A null node counts as shown, since the loop never runs, so test the pointer first as recover
    // does.
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

const char* phaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "begin";
        case TouchPhase::Moved:
            return "move";
        case TouchPhase::Ended:
            return "end";
        case TouchPhase::Cancelled:
            return "cancel";
    }
    return "?";
}

// Cuts the text at 511 characters, which is why fail builds its report from several calls. The
// arguments go to a C variadic function: pass a std::string by c_str().
std::string format(const char* fmt, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

struct Keys {
    std::array<std::string, kConditions> achieved, update;
    std::array<std::string, 3> medal;
};

// Built on the first call and kept for the life of the process. The keeper is created just to ask
// it for the key names, so the checks read the same keys the game uses.
const Keys& keys() {
    static const Keys k = [] {
        Keys out;
        engine::RefPtr<gamedata::GameDataGoalKeeper> keeper = gamedata::GameDataGoalKeeper::create();
        for (int i = 0; i < kConditions; ++i) {
            out.achieved[i] = keeper->getConditionSuccessKey(i);
            out.update[i] = keeper->getConditionUpdateKey(i);
        }
        for (int m = 0; m < 3; ++m)
            out.medal[m] = std::string(K::DATAKEY_BOOL_MULTI_PLAYERDATA_GOAL_MEDAL) + "_" + std::to_string(m);
        return out;
    }();
    return k;
}

int achievedCount(const Monkey::Records& r) {
    return static_cast<int>(std::count(r.achieved.begin(), r.achieved.end(), true));
}

}  // namespace

// The generator is seeded here and nowhere else: a restart of the game carries on with the same
// sequence.
Monkey::Monkey(Options options, std::function<void()> relaunch)
    : options_(options), relaunch_(std::move(relaunch)), rng_(options.seed) {}

// Records that bring goals and medals within a run or two, one profile per seed.
void Monkey::prepareRecords() {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    struct Profile {
        int runs, total, best;
        std::vector<int> achieved, pending;  // conditions achieved; of those, stamps not yet shown
        int medals;                          // medals already presented (bronze first)
    };
    // Each pending list must be a subset of its achieved list, because checkStore fails on a stamp
    // waiting for a goal that is not achieved.
    static const std::vector<Profile> profiles = {
        {0, 0, 0, {}, {}, 0},                                                    // a fresh install
        {9, 495, 15, {}, {}, 0},                                                 // the first goals are near
        {49, 600, 35, {0, 1, 7, 10}, {0, 10}, 0},                                // one goal from bronze
        {299, 1500, 55, {0, 1, 2, 3, 7, 8, 10, 11, 12}, {3, 8}, 1},              // one from silver
        {499, 3500, 70, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {}, 2},  // one from gold
        {500,
         3500,
         70,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},  // every stamp waits
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         3},
    };
    // Seeds cycle through the six profiles: seed 8 gives 8 % 6 = 2, the one with 49 runs.
    const Profile& p = profiles[options_.seed % profiles.size()];
    store->setIntegerForKey(K::DATAKEY_INT_PLAYERDATA_PLAY_NUM, p.runs);
    store->setIntegerForKey(K::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM, p.total);
    store->setIntegerForKey(K::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK, p.best);
    // Only true flags are written here and below. A goal or medal outside the profile keeps
    // whatever the store already holds.
    for (int i : p.achieved)
        store->setBoolForKey(keys().achieved[i], true);
    for (int i : p.pending)
        store->setBoolForKey(keys().update[i], true);
    for (int m = 0; m < p.medals; ++m)
        store->setBoolForKey(keys().medal[m], true);
    store->flush();
}

// Fills both the starting model and the later snapshots it is compared with. Stamps still waiting
// are not part of Records; checkStore reads those itself.
void Monkey::readRecords(Records& r) const {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    r.runs = store->getIntegerForKey(K::DATAKEY_INT_PLAYERDATA_PLAY_NUM);
    r.total = store->getIntegerForKey(K::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM);
    r.best = store->getIntegerForKey(K::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_STREAK);
    for (int i = 0; i < kConditions; ++i)
        r.achieved[i] = store->getBoolForKey(keys().achieved[i]);
    for (int m = 0; m < 3; ++m)
        r.medals[m] = store->getBoolForKey(keys().medal[m]);
}

// Sends a touch at once and mirrors it in the report log and in fingers_. Scheduled gestures
// arrive here through stepFrame, while recover calls it directly.
void Monkey::queue(TouchPhase phase, int id, Vec2 at) {
    director()->getTouchDispatcher()->queue(phase, id, at);
    recent_.push_back({frame_, phase, id, at});
    if (recent_.size() > kRecentInputs) recent_.pop_front();
    // Only fingers 0 and 1 have a slot; a higher id would be sent and logged but not tracked.
    if (id < static_cast<int>(fingers_.size())) {
        fingers_[id].down = phase == TouchPhase::Began || phase == TouchPhase::Moved;
        // Kept after the finger lifts too. For a finger still down, this is where recover releases
        // it.
        fingers_[id].at = at;
    }
}

// frame_ goes up after the main loop and before the hook, so an input logged at frame 10 shows its
// effect when observe runs at frame 11.
void Monkey::stepFrame() {
    // Send what is due, in the order it was planned.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Input& a, const Input& b) { return a.frame < b.frame; });
    // After the sort the due inputs are at the front, so n counts them and one erase removes them.
    // The stable sort matters with a hold of 1 frame: a slide and the release then fall on the
    // same frame, and the slide must go first.
    size_t n = 0;
    while (n < pending_.size() && pending_[n].frame <= frame_) {
        queue(pending_[n].phase, pending_[n].id, pending_[n].at);
        ++n;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    director()->mainLoop(kDt);
    ++frame_;
    if (options_.afterFrame) options_.afterFrame();
}

// A point on one of the screen's buttons (now and then just beside it), in the shot area, or anywhere.
Vec2 Monkey::pickTarget() {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    engine::Node* layer = sceneLayer();
    struct Candidate {
        BaseButton* button;
        float weight;
    };
    std::vector<Candidate> buttons;
    float sum = 0.0f;
    forEachNode(layer, [&](engine::Node* n) {
        // Only the position is tested, not visibility, so a hidden button within the screen is a
        // candidate as well.
        auto* b = dynamic_cast<BaseButton*>(n);
        if (!b || !onScreen(worldPosition(b))) return;
        float w = 1.0f;
        const int tag = b->getTag();
        if (tag == data::TitleTag::TITLE_CLASS_BUTTON_KORVELL) w = 0.05f;  // it ends the program
        // Leans towards continuing a paused long run. Against two other buttons of weight 1, this
        // one takes 8 of every 10 weighted picks.
        if (state_ == S::FLOW_GAME_PAUSE && plan_ == Plan::Long && tag == GT::GAME_CLASS_BUTTON_MENU_CONTINUE)
            w = 8.0f;
        if (newGoals_ && tag == data::ResultTag::RESULT_CLASS_BUTTON_GOAL) w = 6.0f;
        if (tag == data::TitleTag::TITLE_CLASS_BUTTON_START ||
            tag == data::ResultTag::RESULT_CLASS_BUTTON_RETRY)
            w = 2.0f;
        buttons.push_back({b, w});
        sum += w;
    });
    // One draw splits the cases. With buttons present, 60% aim at one, and in the game scene the
    // next 20% go to the shot area. Without buttons, the shot area gets the whole 80% there.
    const float r = u(rng_);
    const bool game = layer && layer->getDescription() == "GameScene";
    if (!buttons.empty() && r < 0.6f) {
        // Takes weights off a random share of the sum until it runs out. With weights 1, 2, 1 and
        // a draw of 0.5, pick starts at 2, drops to 1, then to -1, and the second button is
        // chosen. The last button is the default in case rounding leaves a remainder.
        float pick = u(rng_) * sum;
        BaseButton* b = buttons.back().button;
        for (const Candidate& c : buttons) {
            if ((pick -= c.weight) <= 0.0f) {
                b = c.button;
                break;
            }
        }
        const engine::Size size = b->getTouchSize();
        const Vec2 centre = worldPosition(b);
        // The offset reaches 0.6 of the size either way, while the edge is at 0.5. A button 100
        // wide is aimed at from 60 left to 60 right of its centre, so the outer 10 on each side
        // miss.
        return pointOf([&] { return centre.x + (u(rng_) - 0.5f) * 1.2f * size.x; },
                       [&] { return centre.y + (u(rng_) - 0.5f) * 1.2f * size.y; });
    }
    if (game && r < 0.8f)
        return pointOf([&] { return 40.0f + u(rng_) * 560.0f; }, [&] { return 120.0f + u(rng_) * 780.0f; });
    return pointOf([&] { return u(rng_) * kWidth; }, [&] { return u(rng_) * kHeight; });
}

// Schedules at most one gesture per call, as a press, up to two moves and a release in pending_.
// The press is due this very frame; stepFrame sends the rest later.
void Monkey::planGesture() {
    if (frame_ < nextGesture_) return;
    std::uniform_int_distribution<int> percent(0, 99);
    // Gaps: mostly quick, sometimes a long look.
    const int g = percent(rng_);
    // Gives 1 to 8 frames in 40% of cases, 8 to 59 in another 40% and 60 to 199 in the rest. The
    // gap runs from the start of the gesture, so a long hold can overlap the next one, which then
    // needs the second finger. It is set before the early returns, so a skipped turn waits as
    // well.
    nextGesture_ = frame_ + (g < 40 ? 1 + rng_() % 8 : g < 80 ? 8 + rng_() % 52 : 60 + rng_() % 140);
    // A long streak under way is left alone but for a pause now and then.
    const bool running = state_ == S::FLOW_GAME_PLAY || state_ == S::FLOW_GAME_EYECATCH_NUM;
    if (running && plan_ == Plan::Long && percent(rng_) < 90) return;
    if (running && plan_ == Plan::Short && percent(rng_) < 60) return;

    // A finger is free when it is up and has nothing scheduled. Finger 1 is tried only while
    // finger 0 is busy, and then half the time. Its draw happens only if it is free, so the order
    // of these conditions affects the replay.
    int id = -1;
    if (!fingers_[0].down &&
        std::none_of(pending_.begin(), pending_.end(), [](auto& p) { return p.id == 0; }))
        id = 0;
    else if (!fingers_[1].down &&
             std::none_of(pending_.begin(), pending_.end(), [](auto& p) { return p.id == 1; }) &&
             percent(rng_) < 50)
        id = 1;
    if (id < 0) return;
    if (id == 1) ++coverage_.secondFingers;

    Vec2 at;
    // The touches let through during a long run go to the pause button, as a stray one could spoil
    // the streak.
    if (running && plan_ == Plan::Long) {
        engine::Node* pause = child(sceneLayer(), {GT::GAME_CLASS_BUTTON_PAUSE});
        if (!pause) return;
        at = worldPosition(pause);
    } else {
        at = pickTarget();
    }
    // At least one frame, so the press and the release are handled by different frames.
    const uint64_t hold = 1 + rng_() % 40;
    pending_.push_back({frame_, TouchPhase::Began, id, at});
    Vec2 end = at;
    if (percent(rng_) < 30) {
        // Slide off (or onto something else), maybe back again.
        const uint64_t when = frame_ + 1 + rng_() % hold;
        // The near slide moves each axis by -150 to +147 in steps of 3.
        const Vec2 to = percent(rng_) < 50 ? pickTarget()
                                           : pointOf([&] { return at.x + (percent(rng_) - 50) * 3.0f; },
                                                     [&] { return at.y + (percent(rng_) - 50) * 3.0f; });
        // The slide comes 1 to hold frames after the press. If it lands on the frame of the
        // release, it is still sent first because it is pushed first.
        pending_.push_back({std::min(when, frame_ + hold), TouchPhase::Moved, id, to});
        end = to;
        // Returning needs a slide that came before the last frame of the hold; otherwise both
        // moves would fall together and the slide would have no time to count.
        if (percent(rng_) < 40 && when < frame_ + hold) {
            pending_.push_back({frame_ + hold, TouchPhase::Moved, id, at});
            end = at;
        }
    }
    // With cancels turned off no number is drawn, so the same seed then plays a different
    // sequence.
    const bool cancel = options_.cancels && percent(rng_) < 5;
    if (cancel) ++coverage_.cancels;
    // Released where the last move left the finger, so there is no jump at the end.
    pending_.push_back({frame_ + hold, cancel ? TouchPhase::Cancelled : TouchPhase::Ended, id, end});
}

// Aims now and then during a planned run: hits up to the plan's streak, then a miss.
void Monkey::steer() {
    if (plan_ == Plan::Wild || state_ != S::FLOW_GAME_PLAY) return;
    // Tries to aim in about 30% of the frames in play. The draw comes after the plan and state
    // test, so wild runs use up no numbers here.
    if (std::uniform_int_distribution<int>(0, 99)(rng_) >= 30) return;
    engine::Node* layer = sceneLayer();
    auto* counter = dynamic_cast<game::GameTimeText*>(child(layer, {GT::GAME_CLASS_TEXT_TIME}));
    if (!counter) return;
    // Kept apart from fingers 0 and 1, so an aimed shot cannot end or move a gesture that is under
    // way.
    constexpr int kAimFinger = 2;
    // With a target of 5, it asks for a hit while the counter shows 0 to 4 and for a miss from 5
    // on.
    if (app::Bot::aim(layer, counter->getCount() < target_, kAimFinger)) {
        const Vec2 at(320, 300);
        // These touches do not pass through queue, so they are added to the report log here, under
        // the same size cap.
        recent_.push_back({frame_, TouchPhase::Began, kAimFinger, at});
        recent_.push_back({frame_, TouchPhase::Ended, kAimFinger, at});
        while (recent_.size() > kRecentInputs)
            recent_.pop_front();
    }
}

// Called by observe once state_ holds the new state and before checkStore runs, so the model is
// already up to date when the two are compared. It returns nothing: observe reads failure_ to
// learn of a failure.
void Monkey::onStateChange(int from, int to) {
    ++coverage_.stateEntries[to];
    history_.push_back(format("frame %llu: %d -> %d", static_cast<unsigned long long>(frame_), from, to));
    if (history_.size() > 12) history_.pop_front();
    engine::Node* layer = sceneLayer();
    if (to == S::FLOW_GAME_CREATE_CLASS) {
        // Each new run draws its plan: 35% wild, 40% short, 25% long. A short run aims for 1 to 14
        // hits and a long one for 20 to 75. A wild run draws a target too, though steer leaves it
        // alone.
        const int r = static_cast<int>(rng_() % 100);
        plan_ = r < 35 ? Plan::Wild : r < 75 ? Plan::Short : Plan::Long;
        target_ =
            plan_ == Plan::Short ? 1 + static_cast<int>(rng_() % 14) : 20 + static_cast<int>(rng_() % 56);
    }
    if (from == S::FLOW_GAME_CLEAR && to == S::FLOW_GAME_RESULT) {
        // A finished run: the store must now count it.
        auto* counter = dynamic_cast<game::GameTimeText*>(child(layer, {GT::GAME_CLASS_TEXT_TIME}));
        const int run = counter ? counter->getCount() : 0;
        // Taken before the model changes, so newGoals_ can tell whether this run added a goal.
        const int before = achievedCount(model_);
        // Runs, total and best go up before the goals are judged, because the run just finished
        // counts towards them.
        model_.runs += 1;
        model_.total += run;
        model_.best = std::max(model_.best, run);
        // Conditions 0 to 6 depend on the streak of this run, 7 to 9 on the total of shots and 10
        // to 14 on the number of runs. The or keeps a goal once achieved, whatever later runs
        // bring.
        for (int i = 0; i < 7; ++i)
            model_.achieved[i] = model_.achieved[i] || run >= C::ARRAY_GOAL_SHOT_SUCCESS_STREAK[i];
        for (int i = 0; i < 3; ++i)
            model_.achieved[7 + i] =
                model_.achieved[7 + i] || model_.total >= C::ARRAY_GOAL_SHOT_SUCCESS_NUM[i];
        for (int i = 0; i < 5; ++i)
            model_.achieved[10 + i] = model_.achieved[10 + i] || model_.runs >= C::ARRAY_GOAL_PLAY_NUM[i];
        // Raises the weight of the goal button in pickTarget until the goal screen is entered or
        // another run finishes.
        newGoals_ = achievedCount(model_) > before;
        finishedAt_ = frame_;
        ++coverage_.runsFinished;
        coverage_.longRuns += run >= 20;
        // The number handed to the result screen must match the counter. Without a counter the run
        // counts as 0, so any other number here fails.
        const int bridge =
            engine::SettingsStore::getInstance()->getIntegerForKey(K::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK);
        if (bridge != run)
            fail(format("the run ended with %d on the counter but %d was handed to the result", run, bridge));
    }
    if (to == S::FLOW_GOAL_CREATE_CLASS) {
        ++coverage_.goalVisits;
        newGoals_ = false;
    }
    if (to == S::FLOW_GOAL_MEDAL_ACTION) {
        const int m =
            engine::SettingsStore::getInstance()->getIntegerForKey(K::DATAKEY_INT_BRIDGE_GOAL_MEDAL_MESSAGE);
        // Also guards the indexing below, which is why it returns at once.
        if (m < 0 || m >= 3) {
            fail(format("a medal zoom began for medal %d", m));
            return;
        }
        // For example, 12 achieved goals of 15 make 80 percent, which must reach the share this
        // medal asks for.
        const float percent = 100.0f * static_cast<float>(achievedCount(model_)) / kConditions;
        if (percent < static_cast<float>(C::ARRAY_GOAL_MEDAL_PER[m]))
            fail(format("medal %d presented with only %d goals achieved", m, achievedCount(model_)));
        // The model starts from the medals of the profile, so one presented before the first frame
        // counts as a repeat too.
        if (model_.medals[m]) fail(format("medal %d presented a second time", m));
        model_.medals[m] = true;
        medalAt_ = frame_;
        ++coverage_.medalsShown;
    }
}

// Compares the store with the model. The counts must agree in the very frame the run ends; goals
// and medals get a short grace period.
bool Monkey::checkStore() {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    Records now;
    readRecords(now);
    if (now.runs != model_.runs || now.total != model_.total || now.best != model_.best)
        return fail(
            format("the store holds %d runs, %d shots, best %d; the runs finished make %d, %d, best %d",
                   now.runs, now.total, now.best, model_.runs, model_.total, model_.best));
    // The goal update and the medal's flag come a frame after the state that causes them.
    const bool settled = frame_ > finishedAt_ + 2 && frame_ > medalAt_ + 2;
    // A run that finished at frame 100 has its goals compared from frame 103 on.
    for (int i = 0; i < kConditions; ++i) {
        if (settled && now.achieved[i] != model_.achieved[i])
            return fail(format("goal %d is %s in the store but %s by the runs finished", i,
                               now.achieved[i] ? "achieved" : "open",
                               model_.achieved[i] ? "achieved" : "open"));
        // Needs no grace period: it compares two flags of the store with each other, so a stamp
        // may not appear before its goal.
        if (store->getBoolForKey(keys().update[i]) && !now.achieved[i])
            return fail(format("goal %d waits for its stamp but is not achieved", i));
    }
    for (int m = 0; m < 3; ++m) {
        if (settled && now.medals[m] != model_.medals[m])
            return fail(format("medal %d is %s in the store but was %s", m,
                               now.medals[m] ? "presented" : "not presented",
                               model_.medals[m] ? "presented" : "never presented"));
    }
    return true;
}

// With no finger down, no button may look pressed or hold a press.
bool Monkey::checkButtons() {
    engine::TouchDispatcher* touches = director()->getTouchDispatcher();
    // The dispatcher's own counts also cover the aiming finger, which fingers_ does not track.
    if (touches->activeTouchCount() > 0 || touches->queuedCount() > 0) return true;
    bool ok = true;
    forEachNode(sceneLayer(), [&](engine::Node* n) {
        auto* b = dynamic_cast<TrembleButton*>(n);
        // The walk over the nodes cannot be stopped, so once ok is false the remaining ones are
        // skipped here. A button in mid-tremble is left out because its scale is still changing.
        if (!ok || !b || !b->getButtonImage() || b->isTrembleRunning()) return;
        const float scale = b->getButtonImage()->getScaleX(), base = b->getBaseScale().x;
        if (std::fabs(scale - base) > 1e-3f)
            ok = fail(format("%s (tag %d) stays pressed in at scale %.2f with no finger down",
                             b->getDescription().c_str(), b->getTag(), scale));
        else if (b->isExecutePending())
            ok = fail(format("%s (tag %d) holds a press with no tremble running", b->getDescription().c_str(),
                             b->getTag()));
    });
    return ok;
}

// Runs once after each frame and returns false on the first broken rule. It sees only the state at
// the end of a frame, so two changes within one frame look like a single jump, and isAllowedChange
// has to accept that jump.
bool Monkey::observe() {
    const int now = lib::SingletonGameState::getInstance()->state();
    engine::Node* layer = sceneLayer();
    const std::string scene = layer ? layer->getDescription() : "(none)";
    if (!app::flow::ownsState(scene, now))
        return fail(format("flow state %d is not one %s owns", now, scene.c_str()));

    const bool changed = now != state_;
    if (changed) {
        if (!app::flow::isAllowedChange(state_, now))
            return fail(format("flow state %d changed to %d, which the flow never does", state_, now));
        // state_ and its timer are set before the call, so a failure raised in onStateChange is
        // reported under the new state at 0.00 s.
        const int from = state_;
        state_ = now;
        stateTime_ = 0.0;
        stateFrames_ = 0;
        onStateChange(from, now);
        if (!failure_.empty()) return false;
    } else {
        stateTime_ += kDt;
        ++stateFrames_;
    }
    // A negative limit means the state may last indefinitely. With a limit of 1.00 s, the failure
    // comes once the state has lasted over 1.15 s.
    const double limit = app::flow::longestStay(now);
    if (limit >= 0.0 && stateTime_ > limit + kMargin)
        return fail(
            format("flow state %d held for %.2f s; it ends by itself within %.2f s", now, stateTime_, limit));

    if (scene == "GameScene") {
        engine::Node* menu = child(layer, {GT::GAME_CLASS_CONTENT_MENU_BACK});
        // Checked both ways: the menu must be visible while paused and hidden in the other states.
        if (menu && menu->isVisible() != (now == S::FLOW_GAME_PAUSE))
            return fail(
                format("the pause menu is %s in flow state %d", menu->isVisible() ? "shown" : "hidden", now));
        if (now == S::FLOW_GAME_PAUSE) {
            // Nothing of the run moves under the menu.
            engine::Node* ball =
                child(layer, {GT::GAME_CLASS_UI_POWER_GAUGE, GT::GAME_CLASS_UI_GAUGE_BALL_CONTENT});
            auto* player =
                dynamic_cast<game::GamePlayerManager*>(child(layer, {GT::GAME_CLASS_MANAGER_PLAYER}));
            auto* counter = dynamic_cast<game::GameTimeText*>(child(layer, {GT::GAME_CLASS_TEXT_TIME}));
            // Missing nodes read as 0 or -1. A counter that disappears during a pause therefore
            // shows up as a change.
            const float ballY = ball ? ball->getPositionY() : 0.0f;
            const int image =
                player && player->getImageDelegate() ? player->getImageDelegate()->getIndex() : -1;
            const int count = counter ? counter->getCount() : -1;
            // The first paused frame only records the values; comparison starts with the second.
            // The test is exact because nothing may move at all.
            if (!changed && (ballY != pausedBallY_ || image != pausedImage_ || count != pausedCount_))
                return fail(
                    format("play ran under the pause menu: marker %.1f -> %.1f, player frame %d -> %d, count "
                           "%d -> %d",
                           pausedBallY_, ballY, pausedImage_, image, pausedCount_, count));
            pausedBallY_ = ballY;
            pausedImage_ = image;
            pausedCount_ = count;
        }
    }

    const uint64_t commits = engine::SettingsStore::getInstance()->getCommitCount();
    // The store is read after a state change, after a commit and otherwise every 30 frames. The
    // last case makes sure goals are compared once the grace period is over, even if nothing else
    // happens.
    if (changed || commits != lastCommit_ || frame_ % 30 == 0) {
        lastCommit_ = commits;
        if (!checkStore()) return false;
    }
    return checkButtons();
}

// Walks to the title by tapping one visible button at a time, with each frame still checked by
// observe. It plans no gestures, and its frames count in frame_.
bool Monkey::recover() {
    recovering_ = true;
    ++coverage_.recoveries;
    pending_.clear();
    // The scheduled releases were just cleared, so a finger still down would never lift unless it
    // is ended here.
    for (int id = 0; id < static_cast<int>(fingers_.size()); ++id)
        if (fingers_[id].down) queue(TouchPhase::Ended, id, fingers_[id].at);
    constexpr double kLimit = 10.0;
    int wait = 0;
    for (double t = 0.0; t <= kLimit; t += kDt) {
        if (director()->isEnded()) restart();
        engine::Node* layer = sceneLayer();
        const std::string scene = layer ? layer->getDescription() : "";
        // The title must be settled: while a fade runs, sceneLayer already returns the incoming
        // layer.
        if (scene == "TitleScene" && state_ == S::FLOW_TITLE_START && !director()->isInTransition()) {
            recovering_ = false;
            return true;
        }
        // Gives the last tap time to act. Without the wait, the same button would be tapped again
        // on the next frame.
        if (wait > 0) {
            --wait;
        } else if (!director()->isInTransition()) {
            engine::Node* button = nullptr;
            std::optional<Vec2> at;  // where to tap, when it is not a button's centre
            using R = data::ResultTag;
            // Each state names the one button that leads on, so leaving a running game takes two
            // taps: pause, then the menu's way to the title. States not listed get no tap and must
            // move on by themselves within the limit.
            switch (state_) {
                case S::FLOW_GAME_PLAY:
                    button = child(layer, {GT::GAME_CLASS_BUTTON_PAUSE});
                    break;
                case S::FLOW_GAME_PAUSE:
                    button =
                        child(layer, {GT::GAME_CLASS_CONTENT_MENU_BACK, GT::GAME_CLASS_BUTTON_MENU_TOTITLE});
                    break;
                case S::FLOW_GAME_RESULT:
                    button = child(layer, {GT::GAME_CLASS_SCENE_RESULT, R::RESULT_CLASS_BUTTON_TOTITLE});
                    break;
                case S::FLOW_GAME_REVIEW:
                    button = child(layer, {GT::GAME_CLASS_SCENE_RESULT, R::RESULT_CLASS_MANAGER_REVIEW,
                                           R::RESULT_CLASS_BUTTON_REVIEW_CLOSE});
                    break;
                case S::FLOW_GOAL_START:
                    button = child(layer, {data::GoalTag::GOAL_CLASS_BUTTON_CLOSE});
                    break;
                case S::FLOW_GOAL_MEDAL_MESSAGE:
                    // The whole screen closes it. There is a message a medal, all with one tag, and the
                    // first may not be the one shown: tap whether or not a message is found, so a screen
                    // showing none still fails here.
                    at = Vec2(kWidth * 0.5f, kHeight * 0.5f);
                    break;
                default:
                    break;
            }
            // A hidden button is never tapped. The walk waits for it to appear, and the time limit
            // turns a button that stays hidden into a failure.
            if (!at && button && shown(button)) at = worldPosition(button);
            if (at) {
                queue(TouchPhase::Began, 0, *at);
                queue(TouchPhase::Ended, 0, *at);
                wait = 24;  // the tremble
            }
        }
        stepFrame();
        if (!observe()) return false;
    }
    engine::Node* layer = sceneLayer();
    return fail(
        format("the way back to the title through its buttons took over %.0f s (in %s, flow state %d)",
               kLimit, layer ? layer->getDescription().c_str() : "no scene", state_));
}

// Clears what belonged to the ended game: touches, fingers and flow state. model_ is kept, so the
// store must still hold the same records after the relaunch. frame_ and the generator carry on
// too, which lets a replay pass through the same restart.
void Monkey::restart() {
    relaunch_();
    ++coverage_.launches;
    pending_.clear();
    fingers_ = {};
    // The first state seen after the relaunch is then judged as a change from 0.
    state_ = 0;
    stateTime_ = 0.0;
    stateFrames_ = 0;
    lastCommit_ = 0;
    history_.push_back(format("frame %llu: the program ended and was started again",
                              static_cast<unsigned long long>(frame_)));
}

// Writes the report for the first failure and ignores later ones, which may only follow from it.
// It returns false in both cases, so a check can end with return fail(...).
bool Monkey::fail(const std::string& what) {
    if (!failure_.empty()) return false;
    engine::Node* layer = sceneLayer();
    std::string r = format("monkey seed %u, frame %llu: %s\n", options_.seed,
                           static_cast<unsigned long long>(frame_), what.c_str());
    r += format("  in %s, flow state %d for %.2f s\n", layer ? layer->getDescription().c_str() : "no scene",
                state_, stateTime_);
    r += "  recent flow changes:\n";
    for (const std::string& h : history_)
        r += "    " + h + "\n";
    r += "  last inputs (frame: phase x y finger):\n";
    for (const Input& in : recent_)
        r += format("    %llu: %s %.1f %.1f %d\n", static_cast<unsigned long long>(in.frame),
                    phaseName(in.phase), in.at.x, in.at.y, in.id);
    // frame_ serves as the frame count because the failing step has already been counted: the loop
    // in run goes on while frame_ is below it, so a replay gets as far as that step.
    r += format(
        "  replay: HOOPSTREAK_MONKEY_SEED_FIRST=%u HOOPSTREAK_MONKEY_SEEDS=1 HOOPSTREAK_MONKEY_FRAMES=%llu "
        "build/tests/game/game_tests --gtest_filter='MonkeyTest.RandomSeeds'\n",
        options_.seed, static_cast<unsigned long long>(frame_));
    failure_ = r;
    return false;
}

std::string Monkey::run() {
    keys();
    ++coverage_.launches;
    stepFrame();  // the boot frame writes the store's defaults
    // Comes after the boot frame, whose defaults could otherwise replace the profile. The model is
    // then read back from the store, so both start out equal.
    prepareRecords();
    readRecords(model_);
    // Taken from the game, so the changes made during the boot frame are not judged.
    state_ = lib::SingletonGameState::getInstance()->state();
    while (frame_ < options_.frames && failure_.empty()) {
        // Tested before a gesture is planned, because planning looks through the scene of a
        // running game.
        if (director()->isEnded()) restart();
        planGesture();
        steer();
        stepFrame();
        if (!observe()) break;
        // A recoveryEvery of 0 turns the walks off; the test for it must come first, as it also
        // prevents a division by zero. A walk moves frame_ forward: one that starts at 10000 and
        // ends at 10150 is followed by the next at 20000.
        if (options_.recoveryEvery && frame_ % options_.recoveryEvery == 0 && !recover()) break;
    }
    coverage_.frames = frame_;
    return failure_;
}

}  // namespace game_testing
