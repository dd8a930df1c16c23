// The title screen.
#pragma once

#include "scene/base_scene.h"

namespace title {

class TitleScene : public BaseScene {
  public:
    static engine::RefPtr<engine::Scene> createScene();
    bool init() override;
    std::string getDescription() const override { return "TitleScene"; }
    void createClasses() override {}
};

}  // namespace title
