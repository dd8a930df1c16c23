// The headless automation driver: one command a line, every answer ending with "ok" or "error: <why>".
// A bad command is answered with an error and changes nothing.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "engine/headless_host.h"

class GameApp;

namespace engine {
class Node;
namespace host {
class DesktopHost;
}
}  // namespace engine

namespace app {

class Driver {
  public:
    struct Hooks {
        std::function<void(int frames, float dt)> step;
        std::function<bool(const std::string& path)> screenshot;
        // What drawing cost and showed since the last call.
        std::function<engine::HeadlessHost::RenderTally()> render;
    };

    Driver(GameApp& game, engine::host::DesktopHost& host, Hooks hooks);

    // Runs one command line and writes its answer. False once the command was `quit`.
    bool execute(const std::string& line, std::ostream& out);
    // Reads commands until `quit` or the end of the input.
    void run(std::istream& in, std::ostream& out);

    // The fields of one node as the `node` command prints them.
    static std::string describeNode(const engine::Node* node);

  private:
    GameApp& game_;
    engine::host::DesktopHost& host_;
    Hooks hooks_;
};

}  // namespace app
