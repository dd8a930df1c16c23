#include "app/driver_command.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace app {
namespace {

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

bool parseInt(const std::string& s, long long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && !s.empty();
}

bool parseFloat(const std::string& s, float& out) {
    if (s.empty() || s.size() > 64) return false;
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

// The line from its n-th word on (words counted from 0), inner spaces kept.
std::string restAfterWords(const std::string& line, int n) {
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos) return "";
        at = line.find_first_of(" \t", at);
        if (at == std::string::npos) return "";
    }
    at = line.find_first_not_of(" \t", at);
    return at == std::string::npos ? "" : line.substr(at);
}

bool simple(const std::vector<std::string>& w, DriverCommand::Kind kind, DriverCommand& c,
            std::string& error) {
    if (w.size() != 1) {
        error = "usage: " + w[0];
        return false;
    }
    c.kind = kind;
    return true;
}

}  // namespace

bool parseDriverCommand(const std::string& line, DriverCommand& c, std::string& error) {
    using K = DriverCommand::Kind;
    c = DriverCommand();
    const std::vector<std::string> w = split(line);
    if (w.empty()) {
        error = "empty command";
        return false;
    }
    const std::string& cmd = w[0];
    auto fail = [&error](std::string why) {
        error = std::move(why);
        return false;
    };

    if (cmd == "step") {
        c.kind = K::Step;
        if (w.size() > 3) return fail("usage: step [N] [DT]");
        long long frames = 1;
        if (w.size() > 1 && (!parseInt(w[1], frames) || frames < 0 || frames > kMaxStepFrames))
            return fail("step: N must be a whole number from 0 to " + std::to_string(kMaxStepFrames));
        if (w.size() > 2 && (!parseFloat(w[2], c.dt) || c.dt < 0.0f || c.dt > kMaxStepSeconds))
            return fail("step: DT must be seconds from 0 to 10");
        c.frames = static_cast<int>(frames);
        return true;
    }
    if (cmd == "touch") {
        c.kind = K::Touch;
        if (w.size() < 4 || w.size() > 5) return fail("usage: touch begin|move|end|cancel X Y [ID]");
        if (w[1] == "begin")
            c.phase = engine::TouchPhase::Began;
        else if (w[1] == "move")
            c.phase = engine::TouchPhase::Moved;
        else if (w[1] == "end")
            c.phase = engine::TouchPhase::Ended;
        else if (w[1] == "cancel")
            c.phase = engine::TouchPhase::Cancelled;
        else
            return fail("touch: phase must be begin, move, end or cancel");
        if (!parseFloat(w[2], c.x) || !parseFloat(w[3], c.y)) return fail("touch: X and Y must be numbers");
        long long id = 0;
        if (w.size() == 5 && (!parseInt(w[4], id) || id < 0 || id > kMaxTouchId))
            return fail("touch: ID must be a whole number from 0 to " + std::to_string(kMaxTouchId));
        c.id = static_cast<int>(id);
        return true;
    }
    if (cmd == "state") return simple(w, K::State, c, error);
    if (cmd == "scene") return simple(w, K::Scene, c, error);
    if (cmd == "tree") return simple(w, K::Tree, c, error);
    if (cmd == "log") return simple(w, K::Log, c, error);
    if (cmd == "host") return simple(w, K::Host, c, error);
    if (cmd == "audio") return simple(w, K::Audio, c, error);
    if (cmd == "render") return simple(w, K::Render, c, error);
    if (cmd == "background") return simple(w, K::Background, c, error);
    if (cmd == "foreground") return simple(w, K::Foreground, c, error);
    if (cmd == "quit") return simple(w, K::Quit, c, error);
    if (cmd == "node") {
        c.kind = K::Node;
        if (w.size() != 2) return fail("usage: node T1/T2/...");
        const std::string& path = w[1];
        size_t start = 0;
        while (true) {
            size_t slash = path.find('/', start);
            std::string part =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            long long tag;
            if (!parseInt(part, tag) || tag < INT_MIN || tag > INT_MAX)
                return fail("node: tags must be whole numbers");
            c.tags.push_back(static_cast<int>(tag));
            if (c.tags.size() > 64) return fail("node: too many tags");
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return true;
    }
    if (cmd == "save") {
        c.kind = K::Save;
        if (w.size() != 2) return fail("usage: save KEY");
        c.key = w[1];
        return true;
    }
    if (cmd == "save-set") {
        c.kind = K::SaveSet;
        if (w.size() < 4) return fail("usage: save-set KEY int|float|string|bool VALUE");
        c.key = w[1];
        const std::string& type = w[2];
        if (type == "string") {
            c.type = DriverCommand::ValueType::String;
            c.text = restAfterWords(line, 3);  // the rest of the line, inner spaces kept
            return true;
        }
        if (w.size() != 4) return fail("save-set: one value expected");
        const std::string& value = w[3];
        if (type == "int") {
            long long v;
            if (!parseInt(value, v) || v < INT32_MIN || v > INT32_MAX)
                return fail("save-set: not a 32-bit integer");
            c.type = DriverCommand::ValueType::Int;
            c.intValue = static_cast<int>(v);
        } else if (type == "float") {
            if (!parseFloat(value, c.floatValue)) return fail("save-set: not a number");
            c.type = DriverCommand::ValueType::Float;
        } else if (type == "bool") {
            if (value != "true" && value != "false") return fail("save-set: bool must be true or false");
            c.type = DriverCommand::ValueType::Bool;
            c.boolValue = value == "true";
        } else {
            return fail("save-set: type must be int, float, string or bool");
        }
        return true;
    }
    if (cmd == "screenshot") {
        c.kind = K::Screenshot;
        if (w.size() != 2) return fail("usage: screenshot FILE");
        c.text = w[1];
        return true;
    }
    return fail("unknown command: " + cmd.substr(0, 64));
}

}  // namespace app
