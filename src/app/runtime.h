// Everything the game needs around it: data and asset directories, the settings store, sound, the
// device host, and the application object. The program and the game tests both start the game this way.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/game_app.h"
#include "engine/desktop_host.h"

namespace app {

struct RuntimeOptions {
    std::string dataDir;   // empty: the XDG data directory
    std::string assetDir;  // empty: found beside the program or under the install prefix
    bool headless = false;
    bool audio = false;  // headless: mix through SDL_mixer on SDL_AUDIODRIVER's driver anyway
    std::optional<uint32_t> seed;
};

class Runtime {
  public:
    explicit Runtime(RuntimeOptions options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Opens the store and sound and installs the host. False (logged) when the data directory is unusable.
    bool open();
    // Headless frames.
    void step(int frames, float dt);

    GameApp& game() { return game_; }
    engine::host::DesktopHost& host() { return *host_; }
    const RuntimeOptions& options() const { return options_; }

    // The asset directory to use when none is given: next to the program (build tree) or the install's.
    static std::string findAssetDir(const std::string& programPath);

    // Back to a clean process state: scenes, singletons, caches, captures (tests).
    static void resetProcessState();

  private:
    RuntimeOptions options_;
    GameApp game_;
    std::unique_ptr<engine::host::DesktopHost> host_;
};

}  // namespace app
