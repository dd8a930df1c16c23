// The first visible screen: the logo for one second after loading, then the title.
#pragma once

#include "scene/base_scene.h"

namespace logo {

class LogoScene : public BaseScene {
  public:
    static constexpr const char* IMAGE_LOGO = "logo_1136.jpg";

    static engine::RefPtr<engine::Scene> createScene();
    bool init() override;
    std::string getDescription() const override { return "LogoScene"; }
    void createContents() override;
    void createClasses() override {}
    void updateGame(float dt);

  private:
    float elapsed_ = 0.0f;
};

}  // namespace logo
