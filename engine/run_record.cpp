/*
 * Gathers what one run took in and turns the result into bytes and back. A run starts with begin,
 * which keeps a snapshot of the stored values; frames, events and reads then add to current_ until
 * keep picks out the values that were read and copies the record to last_. A limit passed on the
 * way ends the recording through fail, and the log line waits for a later call. encodeRunRecord
 * and decodeRunRecord walk the same fields in the same order, so a change to one needs the same
 * change in the other.
 */
#include "engine/run_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log.h"

namespace engine {

namespace {

// Four separate characters with no terminating zero, so sizeof gives exactly the bytes written and
// compared.
constexpr char kMagic[4] = {'H', 'S', 'R', 'R'};
constexpr float kMaxStepSeconds = 10.0f;

// A float's bits and back (the page build's library has no std::bit_cast).
uint32_t bitsOf(float v) {
    uint32_t w;
    std::memcpy(&w, &v, sizeof w);
    return w;
}
float floatOf(uint32_t w) {
    float v;
    std::memcpy(&v, &w, sizeof v);
    return v;
}

// Rests on the order of EventKind: the kinds up to Cancelled carry a finger and a position, those
// after it do not. A kind added in the middle would change both this test and the numbers in the
// file form.
bool isTouch(RunRecord::EventKind k) {
    return k <= RunRecord::EventKind::Cancelled;
}

// Appends each value in a byte order that does not depend on the machine. take moves the buffer
// out, so it comes last.
class Writer {
  public:
    // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
    void varint(uint32_t v) {
        while (v >= 0x80) {
            out_.push_back(static_cast<char>((v & 0x7f) | 0x80));
            v >>= 7;
        }
        out_.push_back(static_cast<char>(v));
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3.
    void zigzag(int32_t v) { varint((static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31)); }
    void word(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out_.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    void real(float v) { word(bitsOf(v)); }
    void bytes(std::string_view s) {
        varint(static_cast<uint32_t>(s.size()));
        out_.append(s);
    }
    void raw(const char* p, size_t n) { out_.append(p, n); }
    std::string take() { return std::move(out_); }

  private:
    std::string out_;
};

// Mirrors Writer over a view it does not own, so the bytes must outlive it. Each read returns
// false when the input runs out, and at_ never passes the end, which keeps the subtraction
// in_.size() - at_ from wrapping.
class Reader {
  public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool varint(uint32_t& v) {
        v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (at_ >= in_.size()) return false;
            const auto b = static_cast<uint8_t>(in_[at_++]);
            // The fifth byte has room for only the top four bits of the value. The test also
            // refuses a continuation bit there, so no number takes a sixth byte.
            if (shift == 28 && b > 0x0f) return false;  // past 32 bits
            v |= static_cast<uint32_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool zigzag(int32_t& v) {
        uint32_t u;
        if (!varint(u)) return false;
        // The right-hand term is 0 for an even u and all ones for an odd one, which flips the bits
        // back: 3 gives 1 ^ 0xffffffff, that is -2.
        v = static_cast<int32_t>((u >> 1) ^ (~(u & 1) + 1));
        return true;
    }
    bool word(uint32_t& v) {
        if (in_.size() - at_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(in_[at_ + i])) << (8 * i);
        at_ += 4;
        return true;
    }
    bool real(float& v) {
        uint32_t w;
        if (!word(w)) return false;
        v = floatOf(w);
        return true;
    }
    bool bytes(std::string& s, size_t max) {
        uint32_t n;
        // The length is held against max and against what is left before anything is copied.
        if (!varint(n) || n > max || in_.size() - at_ < n) return false;
        s.assign(in_.substr(at_, n));
        at_ += n;
        return true;
    }
    bool byte(uint8_t& b) {
        if (at_ >= in_.size()) return false;
        b = static_cast<uint8_t>(in_[at_++]);
        return true;
    }
    bool done() const { return at_ == in_.size(); }

  private:
    std::string_view in_;
    size_t at_ = 0;
};

std::nullopt_t refuse(std::string& why, const char* reason) {
    why = reason;
    return std::nullopt;
}

}  // namespace

uint32_t RunRecord::frameCount() const {
    uint64_t n = 0;
    for (const StepRun& r : steps)
        n += r.count;
    // Summed in 64 bits and capped, so a record filled by hand with huge counts gives UINT32_MAX
    // and not a small wrapped number.
    return static_cast<uint32_t>(std::min<uint64_t>(n, UINT32_MAX));
}

std::string encodeRunRecord(const RunRecord& r) {
    Writer w;
    w.raw(kMagic, sizeof kMagic);
    w.varint(RunRecord::kFormatVersion);
    w.varint(r.rulesVersion);
    w.zigzag(r.count);
    w.varint(static_cast<uint32_t>(r.generator.size()));
    for (uint32_t g : r.generator)
        w.word(g);
    w.varint(static_cast<uint32_t>(r.values.size()));
    for (const auto& [key, value] : r.values) {
        w.bytes(key);
        w.bytes(value);
    }
    w.varint(static_cast<uint32_t>(r.steps.size()));
    for (const RunRecord::StepRun& s : r.steps) {
        w.varint(s.count);
        w.real(s.dt);
    }
    w.varint(static_cast<uint32_t>(r.events.size()));
    uint32_t frame = 0;
    for (const RunRecord::Event& e : r.events) {
        // Frames are stored as the distance from the event before: 3, 3, 10 are written as 3, 0,
        // 7. This needs events in frame order, since the unsigned subtraction would wrap for one
        // that goes back.
        w.varint(e.frame - frame);
        frame = e.frame;
        w.varint(static_cast<uint32_t>(e.kind));
        // Background and foreground events end here; decoding leaves their finger and position at
        // zero.
        if (!isTouch(e.kind)) continue;
        w.zigzag(e.finger);
        w.real(e.x);
        w.real(e.y);
    }
    return w.take();
}

std::optional<RunRecord> decodeRunRecord(std::string_view bytes, std::string& why) {
    if (bytes.size() > RunRecord::kMaxBytes) return refuse(why, "the record is over the size limit");
    if (bytes.size() < sizeof kMagic || !std::equal(kMagic, kMagic + sizeof kMagic, bytes.begin()))
        return refuse(why, "not a run record");
    Reader in(bytes.substr(sizeof kMagic));
    RunRecord r;
    uint32_t format;
    if (!in.varint(format)) return refuse(why, "the record is cut short");
    if (format != RunRecord::kFormatVersion) return refuse(why, "unknown record format version");
    if (!in.varint(r.rulesVersion) || !in.zigzag(r.count)) return refuse(why, "the record is cut short");

    uint32_t n;
    if (!in.varint(n)) return refuse(why, "the record is cut short");
    // Each count is tested before its resize, so a few bytes cannot ask for more memory than the
    // limits allow.
    if (n > RunRecord::kMaxGeneratorWords) return refuse(why, "the generator state is over its limit");
    r.generator.resize(n);
    for (uint32_t& g : r.generator)
        if (!in.word(g)) return refuse(why, "the record is cut short");

    if (!in.varint(n)) return refuse(why, "the record is cut short");
    if (n > RunRecord::kMaxValues) return refuse(why, "more stored values than a record holds");
    r.values.resize(n);
    for (size_t i = 0; i < r.values.size(); ++i) {
        auto& [key, value] = r.values[i];
        if (!in.bytes(key, RunRecord::kMaxKeyBytes) || !in.bytes(value, RunRecord::kMaxValueBytes))
            return refuse(why, "a stored value is cut short or over its limit");
        // Strictly in key order: one key, one value.
        if (i > 0 && !(r.values[i - 1].first < key)) return refuse(why, "the stored values are out of order");
    }

    if (!in.varint(n)) return refuse(why, "the record is cut short");
    if (n > RunRecord::kMaxFrames) return refuse(why, "more frames than a record holds");
    r.steps.resize(n);
    uint64_t frames = 0;
    for (RunRecord::StepRun& s : r.steps) {
        if (!in.varint(s.count) || !in.real(s.dt)) return refuse(why, "the record is cut short");
        if (s.count == 0) return refuse(why, "an empty run of frames");
        // The finite test comes first because NaN would pass both comparisons. A step of -0 is
        // accepted and keeps its bits.
        if (!std::isfinite(s.dt) || s.dt < 0.0f || s.dt > kMaxStepSeconds)
            return refuse(why, "a time step out of range");
        frames += s.count;
        // Tested inside the loop as well, because one entry can stand for many frames: two runs of
        // 60000 pass the count of entries but make 120000 frames.
        if (frames > RunRecord::kMaxFrames) return refuse(why, "more frames than a record holds");
    }

    if (!in.varint(n)) return refuse(why, "the record is cut short");
    if (n > RunRecord::kMaxEvents) return refuse(why, "more touches than a record holds");
    r.events.resize(n);
    uint64_t frame = 0;
    for (RunRecord::Event& e : r.events) {
        uint32_t delta, kind;
        if (!in.varint(delta) || !in.varint(kind)) return refuse(why, "the record is cut short");
        frame += delta;
        // Frames count from 0, so with 5 frames the last valid one is 4, and a record without
        // frames can hold no events.
        if (frame >= frames) return refuse(why, "a touch after the last frame");
        if (kind > static_cast<uint32_t>(RunRecord::EventKind::Foreground))
            return refuse(why, "an unknown kind of touch");
        e.frame = static_cast<uint32_t>(frame);
        e.kind = static_cast<RunRecord::EventKind>(kind);
        if (!isTouch(e.kind)) continue;
        if (!in.zigzag(e.finger) || !in.real(e.x) || !in.real(e.y))
            return refuse(why, "the record is cut short");
        if (!std::isfinite(e.x) || !std::isfinite(e.y)) return refuse(why, "a touch at no place");
    }
    if (!in.done()) return refuse(why, "bytes after the end of the record");
    why.clear();
    return r;
}

// --- RunRecorder ------------------------------------------------------------------------------------

RunRecorder& RunRecorder::instance() {
    static RunRecorder recorder;
    return recorder;
}

// Expects values sorted by key, since markRead searches them by halves and keep copies them in
// that order, which decodeRunRecord demands.
void RunRecorder::begin(uint32_t rulesVersion, std::vector<uint32_t> generator,
                        std::vector<std::pair<std::string, std::string>> values) {
    // Must come before failure_ is reset, or the reason the previous run was dropped would never
    // reach the log.
    logFailure();
    recording_ = false;
    failure_ = "";
    if (!enabled_) return;
    current_.rulesVersion = rulesVersion;
    current_.count = 0;
    current_.generator = std::move(generator);
    current_.values.clear();
    current_.steps.clear();
    current_.events.clear();
    // Up front, so a drawn frame never grows them.
    current_.steps.reserve(RunRecord::kMaxFrames);
    current_.events.reserve(RunRecord::kMaxEvents);
    snapshot_ = std::move(values);
    read_.assign(snapshot_.size(), 0);
    frames_ = 0;
    recording_ = true;
}

// Steps of 1/60, 1/60, 1/30 become the entries {2, 1/60} and {1, 1/30}.
void RunRecorder::addFrame(float dt) {
    if (frames_ >= RunRecord::kMaxFrames) return fail("the run was longer than a record holds");
    ++frames_;
    // Same bits, same run: a time step that only compares equal (0 and -0) is not the same step.
    if (!current_.steps.empty() && bitsOf(current_.steps.back().dt) == bitsOf(dt)) {
        ++current_.steps.back().count;
        return;
    }
    current_.steps.push_back({1, dt});
}

void RunRecorder::addEvent(RunRecord::EventKind kind, int finger, float x, float y) {
    if (current_.events.size() >= RunRecord::kMaxEvents)
        return fail("the run had more touches than a record holds");
    // frames_ counts the frames already noted, so it is also the index of the next one: after 5
    // frames an event is stored with frame 5.
    current_.events.push_back({frames_, kind, finger, x, y});
}

void RunRecorder::markRead(std::string_view key) {
    auto it = std::lower_bound(snapshot_.begin(), snapshot_.end(), key,
                               [](const auto& entry, std::string_view k) { return entry.first < k; });
    // A key missing as the run began is missing from a replay's empty store as well.
    if (it != snapshot_.end() && it->first == key) read_[static_cast<size_t>(it - snapshot_.begin())] = 1;
}

// Keeps only the pointer, so why must be a string literal or live as long.
void RunRecorder::fail(const char* why) {
    failure_ = why;
    failureToLog_ = true;
    recording_ = false;
}

void RunRecorder::logFailure() {
    if (!failureToLog_) return;
    failureToLog_ = false;
    log("record: %s; this run keeps no record", failure_);
}

void RunRecorder::finish(int32_t count) {
    // Reports a failure from during the run; the second call below reports one that keep itself
    // finds.
    logFailure();
    if (!recording_) return;
    keep(count);
    logFailure();
}

void RunRecorder::keep(int32_t count) {
    recording_ = false;
    current_.count = count;
    for (size_t i = 0; i < snapshot_.size(); ++i) {
        if (!read_[i]) continue;
        if (current_.values.size() >= RunRecord::kMaxValues ||
            snapshot_[i].first.size() > RunRecord::kMaxKeyBytes ||
            snapshot_[i].second.size() > RunRecord::kMaxValueBytes)
            return fail("the run read more stored data than a record holds");
        current_.values.push_back(snapshot_[i]);
    }
    // Touches that came after the last frame ran belong to no frame of the run.
    while (!current_.events.empty() && current_.events.back().frame >= frames_)
        current_.events.pop_back();
    if (frames_ == 0) return fail("the run ended before a frame");
    // A copy and not a move, so current_ keeps its reserved buffers for the next run.
    last_ = current_;
    // The separate limits do not bound the whole: 256 values of 4096 bytes already fill the
    // 1048576 allowed. The encoding is made only to learn its size.
    if (encodeRunRecord(*last_).size() > RunRecord::kMaxBytes) {
        last_.reset();
        return fail("the run's record is over the size limit");
    }
    ++finished_;
}

// Leaves last_ and finished_ alone, so the record of an earlier finished run stays available.
void RunRecorder::abandon() {
    logFailure();
    recording_ = false;
}

// Drops a waiting failure without logging it. finished_ is not reset, so a host comparing counts
// does not see it go back.
void RunRecorder::clear() {
    recording_ = false;
    last_.reset();
    failure_ = "";
    failureToLog_ = false;
}

}  // namespace engine
