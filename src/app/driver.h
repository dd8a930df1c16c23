// The headless automation driver: one command a line, every answer ending with "ok" or "error: <why>".
// A bad command is answered with an error and changes nothing.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "app/driver_command.h"

namespace app {

class Driver {
  public:
    using Hooks = DriverHooks;

    Driver(GameApp& game, engine::host::DesktopHost& host, Hooks hooks);

    // Runs one command line and writes its answer. False once the command was `quit`.
    bool execute(const std::string& line, std::ostream& out);
    // Reads commands until `quit` or the end of the input. A line longer than kMaxLineBytes is answered with
    // an error and skipped to its end without being kept.
    void run(std::istream& in, std::ostream& out);
    static constexpr size_t kMaxLineBytes = 64 * 1024;

    // The fields of one node as the `node` command prints them.
    static std::string describeNode(const engine::Node* node) { return describeDriverNode(node); }

  private:
    DriverTarget target_;
};

}  // namespace app
