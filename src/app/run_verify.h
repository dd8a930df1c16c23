// Verification of a run's record by the game's own code: a headless game on an in-memory store, the
// generator and the stored values restored, the recorded frames and touches played, and the count the
// run stored at its result. It writes no file and opens no window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/run_record.h"

namespace app::record {

struct Verdict {
    bool ok = false;
    int32_t count = 0;    // the count the replayed run stored at its result
    std::string reason;   // why the record was refused
    uint32_t frames = 0;  // frames played
    // FNV-1a over every stored value at the result (keys in order) and the flow state: what the run left.
    uint64_t endStateHash = 0;
};

// Replays in this process. The process's game (its director, store and other singletons) is reset before
// and after: nothing of a game running here survives it.
Verdict verify(const engine::RunRecord& record, const std::string& assetDir);
Verdict verify(std::string_view bytes, const std::string& assetDir);
// Reads a record file (refused when it is not a readable file within the size limit).
Verdict verifyFile(const std::string& path, const std::string& assetDir);

}  // namespace app::record
