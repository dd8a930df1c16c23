// The driver's commands as one table (name, parse, run): reading a line into a command changes nothing, and a
// bad line is an error message; running a command answers on the output.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/headless_host.h"
#include "engine/touch.h"

class GameApp;

namespace engine::host {
class DesktopHost;
}

namespace app {

struct DriverCommand {
    enum class Kind {
        Step,
        Touch,
        State,
        Scene,
        Tree,
        Node,
        Save,
        SaveSet,
        Log,
        Host,
        Audio,
        Screenshot,
        Render,
        Background,
        Foreground,
        RecordSave,
        RecordVerify,
        Quit
    };
    enum class ValueType { Int, Float, String, Bool };

    Kind kind = Kind::State;
    int frames = 1;                                        // step
    float dt = 1.0f / 60.0f;                               // step
    engine::TouchPhase phase = engine::TouchPhase::Began;  // touch
    float x = 0, y = 0;                                    // touch
    int id = 0;                                            // touch
    std::vector<int> tags;                                 // node
    std::string key;                                       // save, save-set
    ValueType type = ValueType::Int;                       // save-set
    int intValue = 0;
    float floatValue = 0;
    bool boolValue = false;
    std::string text;  // save-set string value, screenshot file, record file
};

constexpr int kMaxStepFrames = 10000000;
constexpr float kMaxStepSeconds = 10.0f;
constexpr int kMaxTouchId = 1000;

// True and the command, or false and why the line is refused.
bool parseDriverCommand(const std::string& line, DriverCommand& command, std::string& error);

// What the program around the driver does for it.
struct DriverHooks {
    std::function<void(int frames, float dt)> step;
    std::function<bool(const std::string& path)> screenshot;
    // What drawing cost and showed since the last call.
    std::function<engine::HeadlessHost::RenderTally()> render;
};

// How `record verify` replays a record file away from the game being driven: the count, or false and why
// it was refused. The program sets it; where none is set (the page) the command says it is not available.
using RecordVerifier = std::function<bool(const std::string& path, int& count, std::string& why)>;
void setDriverRecordVerifier(RecordVerifier verifier);

// What running a command works on.
struct DriverTarget {
    GameApp& game;
    engine::host::DesktopHost& host;
    DriverHooks hooks;
};

// Runs a parsed command, writing its answer lines (not the closing "ok"). Empty, or why it could not.
std::string runDriverCommand(const DriverCommand& command, DriverTarget& target, std::ostream& out);

// The fields of one node as the `node` command prints them.
std::string describeDriverNode(const engine::Node* node);

}  // namespace app
