/*
 * Formats printf-style messages, echoes them to standard error while that is switched on, and
 * stores them in two bounded lists, one per log. Both writers follow the same path: format, echo,
 * trim, append. The lists and the echo switch live in one function-local static that the reading
 * and clearing functions share.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace engine {
namespace {

struct Capture {
    std::vector<std::string> lines;
    std::vector<DeviceLogEntry> device;
    bool toStderr = true;
};

Capture& capture() {
    static Capture c;
    return c;
}

// Measures first, then writes. The measuring pass uses up its argument list, so it works on a copy
// and leaves args for the second pass. If measuring fails, the raw format text is returned.
std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return format;
    std::string out(static_cast<size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Runs before each append, so a list never exceeds the limit: at 20000 entries the oldest 10000 go
// and the new one makes 10001.
template <class T>
void keepBounded(std::vector<T>& v) {
    // Drop the older half at once so trimming stays cheap per line.
    if (v.size() >= kLogCaptureLimit) v.erase(v.begin(), v.begin() + static_cast<long>(kLogCaptureLimit / 2));
}

const char* priorityLetter(LogPriority p) {
    switch (p) {
        case LogPriority::Verbose:
            return "V";
        case LogPriority::Debug:
            return "D";
        case LogPriority::Info:
            return "I";
        case LogPriority::Warn:
            return "W";
        case LogPriority::Error:
            return "E";
    }
    return "?";
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = vformat(format, args);
    va_end(args);
    Capture& c = capture();
    if (c.toStderr) std::fprintf(stderr, "%s\n", line.c_str());
    keepBounded(c.lines);
    c.lines.push_back(std::move(line));
}

void deviceLog(LogPriority priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    Capture& c = capture();
    if (c.toStderr) std::fprintf(stderr, "%s/%s: %s\n", priorityLetter(priority), tag, text.c_str());
    keepBounded(c.device);
    c.device.push_back({priority, tag, std::move(text)});
}

std::vector<std::string> takeLog() {
    return std::exchange(capture().lines, {});
}
// Refers to the live list, so later logging, taking or clearing changes what the caller sees.
const std::vector<std::string>& peekLog() {
    return capture().lines;
}
std::vector<DeviceLogEntry> takeDeviceLog() {
    return std::exchange(capture().device, {});
}
const std::vector<DeviceLogEntry>& peekDeviceLog() {
    return capture().device;
}

void clearLogs() {
    capture().lines.clear();
    capture().device.clear();
}

void setLogToStderr(bool on) {
    capture().toStderr = on;
}

// A line holding the needle twice counts once; lines already taken or trimmed are not seen.
int countLog(const std::string& needle) {
    int n = 0;
    for (const std::string& l : capture().lines)
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
