// A fresh director with a portrait design area and empty log capture for every engine test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"

namespace engine::testing {

class EngineTest : public ::testing::Test {
  protected:
    // The engine has no design size of its own; these tests use a portrait one.
    static constexpr float kDesignWidth = 640.0f;
    static constexpr float kDesignHeight = 1136.0f;

    void SetUp() override {
        Director::resetInstance();
        director()->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::SHOW_ALL);
        setLogToStderr(false);
        clearLogs();
    }
    void TearDown() override {
        Director::resetInstance();
        setLogToStderr(true);
    }

    Director* director() { return Director::getInstance(); }

    // Runs a plain scene and returns it.
    Scene* runScene() {
        RefPtr<Scene> s = Scene::create();
        director()->runWithScene(s.get());
        return s.get();
    }

    void step(int frames = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i)
            director()->mainLoop(dt);
    }
};

// Appends to a shared journal when it updates or is drawn, so tests can see order.
class Probe : public Layer {
  public:
    static RefPtr<Probe> create(std::vector<std::string>* journal, std::string name) {
        RefPtr<Probe> p(new Probe());
        p->journal_ = journal;
        p->setName(std::move(name));
        return p;
    }
    void tick(float dt) {
        journal_->push_back(getName());
        lastDt = dt;
        ++ticks;
    }
    void draw(Renderer&, const AffineTransform&, float) override { journal_->push_back(getName()); }

    std::vector<std::string>* journal_ = nullptr;
    float lastDt = 0;
    int ticks = 0;
};

}  // namespace engine::testing
