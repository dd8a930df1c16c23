// A run's record: what one run read from outside (the generator, the stored values, each frame's time step,
// each touch and the foreground / background calls), kept by the platform layer while the run plays, and
// its compact binary file form (docs/RECORDS.md). Replaying it on the game's own code plays the same run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct RunRecord {
    static constexpr uint32_t kFormatVersion = 1;
    // Limits a record keeps to, recording and reading alike.
    static constexpr size_t kMaxBytes = 1024 * 1024;
    static constexpr uint32_t kMaxFrames = 108000;  // 30 minutes at 60 frames a second
    static constexpr uint32_t kMaxEvents = 32768;
    static constexpr uint32_t kMaxValues = 256;
    static constexpr size_t kMaxKeyBytes = 256;
    static constexpr size_t kMaxValueBytes = 4096;
    static constexpr uint32_t kMaxGeneratorWords = 1024;

    enum class EventKind : uint8_t { Began, Moved, Ended, Cancelled, Background, Foreground };
    // Queued before frame `frame` (counted from 0, the first frame after the run's scene was made) ran.
    struct Event {
        uint32_t frame = 0;
        EventKind kind = EventKind::Began;
        int32_t finger = 0;
        float x = 0, y = 0;
        bool operator==(const Event&) const = default;
    };
    // `count` frames in a row with the same time step.
    struct StepRun {
        uint32_t count = 0;
        float dt = 0;
        bool operator==(const StepRun&) const = default;
    };

    uint32_t rulesVersion = 0;
    int32_t count = 0;  // the count the run stored at its result
    std::vector<uint32_t> generator;
    std::vector<std::pair<std::string, std::string>> values;  // sorted by key
    std::vector<StepRun> steps;
    std::vector<Event> events;

    uint32_t frameCount() const;
    bool operator==(const RunRecord&) const = default;
};

// The file form. Encoding a record within the limits never fails.
std::string encodeRunRecord(const RunRecord& record);
// The record, or nothing and why (a wrong magic, an unknown format version, a record cut short or over a
// limit, bytes after its end). Reads only what the limits allow.
std::optional<RunRecord> decodeRunRecord(std::string_view bytes, std::string& why);

// The recorder the frame loop, the touch queue, the generator and the store's reads report to. Idle until
// a run begins; while idle each report is one test of a flag. Buffers are reserved as a run begins, so a
// drawn frame allocates nothing, and a run past the limits stops being recorded (it keeps no record).
class RunRecorder {
  public:
    static RunRecorder& instance();

    // Off: nothing begins (a replay records nothing of its own).
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }

    // The run's scene is being made: takes the generator's state and every stored value (by key) as they
    // are now.
    void begin(uint32_t rulesVersion, std::vector<uint32_t> generator,
               std::vector<std::pair<std::string, std::string>> values);
    // The run reached its result with this count: the record becomes the last finished one.
    void finish(int32_t count);
    // The run ended without a result (left for the title, or started over).
    void abandon();
    bool isRecording() const { return recording_; }
    // Why the last run keeps no record ("" when it does or none ran).
    std::string_view lastFailure() const { return failure_; }
    const std::optional<RunRecord>& lastRecord() const { return last_; }
    // Runs that finished with a record since the process began: a host that sends records knows a new one.
    uint32_t finishedCount() const { return finished_; }
    void clear();

    // The reports.
    void noteFrame(float dt) {
        if (recording_) addFrame(dt);
    }
    // `phase` as the touch queue numbers it: began, moved, ended, cancelled.
    void noteTouch(int phase, int finger, float x, float y) {
        if (recording_) addEvent(static_cast<RunRecord::EventKind>(phase), finger, x, y);
    }
    void noteLifecycle(bool foreground) {
        if (recording_)
            addEvent(foreground ? RunRecord::EventKind::Foreground : RunRecord::EventKind::Background, 0, 0,
                     0);
    }
    void noteRead(std::string_view key) {
        if (recording_) markRead(key);
    }

  private:
    void addFrame(float dt);
    void addEvent(RunRecord::EventKind kind, int finger, float x, float y);
    void markRead(std::string_view key);
    void fail(const char* why);
    void logFailure();
    void keep(int32_t count);

    bool enabled_ = true;
    bool recording_ = false;
    uint32_t frames_ = 0;
    RunRecord current_;
    std::vector<std::pair<std::string, std::string>> snapshot_;  // every value as the run began, by key
    std::vector<char> read_;                                     // per snapshot entry: the run read it
    std::optional<RunRecord> last_;
    uint32_t finished_ = 0;
    // A literal: a run that stops being recorded mid-frame allocates nothing; the log line waits for the
    // run's end.
    const char* failure_ = "";
    bool failureToLog_ = false;
};

}  // namespace engine
