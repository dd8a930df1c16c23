// Touch areas and managers that only take part: the touches they get do nothing of their own.
#pragma once

#include "actor/manager.h"
#include "actor/touch_area.h"
#include "engine/geometry.h"

namespace framework_testing {

class Area : public TouchArea {
  public:
    static engine::RefPtr<Area> create() { return engine::createWithInit<Area>(); }
    void touchBeginInfo(engine::Vec2, int) override {}
    void touchMoveInfo(engine::Vec2, int) override {}
    void touchEndInfo(engine::Vec2, int) override {}
};

class Manager : public BaseManager {
  public:
    static engine::RefPtr<Manager> create() { return engine::createWithInit<Manager>(); }
    void touchBeginInfo(engine::Vec2, int) override {}
    void touchMoveInfo(engine::Vec2, int) override {}
    void touchEndInfo(engine::Vec2, int) override {}
};

}  // namespace framework_testing
