// Everything the game needs around it: data and asset directories, the settings store, sound, the
// device host, and the application object. The program and the game tests both start the game this way.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/game_app.h"
#include "engine/board_client.h"
#include "engine/desktop_host.h"

namespace app {

// The folder the saves live in under the user's data directory, and the window's title.
inline constexpr const char* kDataFolderName = "hoopstreak";
inline constexpr const char* kWindowTitle = "Hoop Streak";
// The headless screen unless told otherwise: the design area at one pixel a unit.
inline constexpr int kScreenWidth = static_cast<int>(GameApp::BASE_WIDTH);
inline constexpr int kScreenHeight = static_cast<int>(GameApp::BASE_HEIGHT);

struct RuntimeOptions {
    std::string dataDir;   // empty: the XDG data directory
    std::string assetDir;  // empty: found beside the program or under the install prefix
    bool headless = false;
    bool audio = false;  // headless: mix through SDL_mixer on SDL_AUDIODRIVER's driver anyway
    std::optional<uint32_t> seed;
    std::optional<engine::BoardEndpoint> board;  // --board: finished runs go to this leaderboard
};

class Runtime {
  public:
    explicit Runtime(RuntimeOptions options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Sets the directories up (the game opens its store in the data one as it launches), opens sound and
    // installs the host. A data directory that cannot be made is logged and kept: the game then plays
    // without saving, and says so.
    void open();
    // The leaderboard's sender, while --board is given.
    engine::BoardClient* board() { return board_.get(); }
    // Headless frames.
    void step(int frames, float dt);

    GameApp& game() { return game_; }
    engine::host::DesktopHost& host() { return *host_; }
    const RuntimeOptions& options() const { return options_; }

    // The asset directory to use when none is given: next to the program (build tree) or the install's.
    static std::string findAssetDir(const std::string& programPath);

  private:
    void startBoard();

    RuntimeOptions options_;
    GameApp game_;
    std::unique_ptr<engine::host::DesktopHost> host_;
    std::unique_ptr<engine::BoardClient> board_;
};

}  // namespace app
