// Feeds arbitrary bytes to the run record reader: it refuses with a reason or reads a record within the
// limits, and a record it read writes out to bytes that read back as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/run_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using engine::RunRecord;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    const std::optional<RunRecord> r = engine::decodeRunRecord(bytes, why);
    if (!r) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (!why.empty() || r->frameCount() > RunRecord::kMaxFrames || r->events.size() > RunRecord::kMaxEvents ||
        r->values.size() > RunRecord::kMaxValues)
        std::abort();
    for (const RunRecord::Event& e : r->events)
        if (e.frame >= r->frameCount()) std::abort();
    const std::optional<RunRecord> back = engine::decodeRunRecord(engine::encodeRunRecord(*r), why);
    if (!back || !(*back == *r)) std::abort();
    return 0;
}
