// The debug log and the device log. Both go to standard error and to an in-process capture that tests
// and the automation driver read.
#pragma once

#include <string>
#include <vector>

namespace engine {

// Debug log: printf style, one line per call (a trailing newline is dropped).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Device log priorities, as a phone's system log has them.
enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

struct DeviceLogEntry {
    LogPriority priority;
    std::string tag;
    std::string text;
};

// Device log: a priority and a tag, printf style.
void deviceLog(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// What has been logged since the last take (oldest first). The capture keeps at most
// kLogCaptureLimit lines of each log so a long run cannot grow it without bound.
constexpr size_t kLogCaptureLimit = 20000;
std::vector<std::string> takeLog();
const std::vector<std::string>& peekLog();
std::vector<DeviceLogEntry> takeDeviceLog();
const std::vector<DeviceLogEntry>& peekDeviceLog();
void clearLogs();

// Whether log lines are echoed to standard error (on by default; tests may silence it).
void setLogToStderr(bool on);

// Counts captured debug lines containing `needle` (tests use it).
int countLog(const std::string& needle);

}  // namespace engine
