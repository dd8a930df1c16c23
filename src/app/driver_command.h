// Reading one driver command line into a command, without doing anything: a bad line is an error message.
#pragma once

#include <string>
#include <vector>

#include "engine/touch.h"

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
    std::string text;  // save-set string value, screenshot file
};

constexpr int kMaxStepFrames = 10000000;
constexpr float kMaxStepSeconds = 10.0f;
constexpr int kMaxTouchId = 1000;

// True and the command, or false and why the line is refused.
bool parseDriverCommand(const std::string& line, DriverCommand& command, std::string& error);

}  // namespace app
