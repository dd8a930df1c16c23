// The application object the engine calls at start, on entering the background and on coming back.
#pragma once

#include <string>
#include <vector>

#include "actor/singleton_function.h"
#include "engine/application.h"
#include "engine/node.h"
#include "save/read_save_data.h"

class GameApp : public engine::Application, public lib::WriteSaveData {
  public:
    static constexpr float BASE_WIDTH = 640.0f;
    static constexpr float BASE_HEIGHT = 1136.0f;

    // Frame interval, design resolution, the boot images' decoding, the store (in the data directory), and
    // the boot scene. True.
    bool applicationDidFinishLaunching() override;
    // The images the logo and the title show first, in the order they are needed.
    static const std::vector<std::string>& bootImages();
    // The images a run's count-down and its play show, made ready while the player is on the title
    // (engine::TextureCache::prepare), so the run's first frames neither decode nor upload them.
    static const std::vector<std::string>& runImages();
    // Stops the frame loop, then pauses the music.
    void applicationDidEnterBackground() override;
    // Restarts the frame loop, resumes the music, then every effect.
    void applicationWillEnterForeground() override;
    // Space shoots like a tap at the display centre.
    void onKeyDown(engine::Key key) override;
};

// The only child of the first scene: one frame of preloading and save upgrading, then the logo.
class BootLayer : public engine::Layer, public SingletonFunction, public lib::WriteSaveData {
  public:
    static engine::RefPtr<BootLayer> create() { return engine::createWithInit<BootLayer>(); }
    bool init() override;
    std::string getDescription() const override { return "BootLayer"; }
    void updateGame(float dt);
};
