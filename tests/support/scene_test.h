// What the game's and the framework's fixtures share: touches into the director, and reads of the running
// screen, the flow state, the store and the captured log.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/touch.h"
#include "scene/game_state.h"

namespace testing_support {

class SceneTest : public ::testing::Test {
  protected:
    // Frames counted by a test end with their writes committed, however slow the machine's disk: a
    // result's goal update waits for the totals' commit, and it must not move to a later frame here.
    SceneTest() { store()->setFrameWait(3600); }
    ~SceneTest() override { store()->setFrameWait(engine::SettingsStore::kFrameWaitSeconds); }

    void touch(engine::TouchPhase phase, float x, float y, int id = 0) {
        director()->getTouchDispatcher()->queue(phase, id, engine::Vec2(x, y));
    }
    void tap(float x, float y, int id = 0) {
        touch(engine::TouchPhase::Began, x, y, id);
        touch(engine::TouchPhase::Ended, x, y, id);
    }

    int state() const { return lib::SingletonGameState::getInstance()->state(); }
    engine::Director* director() const { return engine::Director::getInstance(); }
    // The running screen's layer (the incoming one during a fade).
    engine::Node* layer() const {
        engine::Director* d = director();
        engine::Scene* s = d->isInTransition() ? d->getTransition()->getInScene() : d->getRunningScene();
        if (!s || s->getChildrenCount() == 0) return nullptr;
        return s->getChildren().front().get();
    }
    // A node by tags from the layer.
    engine::Node* node(std::initializer_list<int> tags) const {
        engine::Node* n = layer();
        for (int t : tags) {
            if (!n) return nullptr;
            n = n->getChildByTag(t);
        }
        return n;
    }

    engine::SettingsStore* store() const { return engine::SettingsStore::getInstance(); }
    bool stored(const std::string& key) const {
        std::string text;
        return store()->getStoredText(key, text);
    }
    // Log lines captured so far that contain `needle`.
    int logCount(const std::string& needle) const { return engine::countLog(needle); }
    // Log lines captured so far that are exactly `line`.
    int logLineCount(const std::string& line) const {
        int n = 0;
        for (const std::string& l : engine::peekLog())
            n += l == line;
        return n;
    }
};

}  // namespace testing_support
