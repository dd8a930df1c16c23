// Where a run's record begins and ends: as the game scene is made, and at the run's result (or when the
// flow leaves the run without one). The recording itself is the engine's (engine/run_record.h).
#pragma once

#include <cstdint>

#include "engine/node.h"
#include "engine/ref.h"

namespace app::record {

// Bump it with any change that would alter a run's outcome from the same record: the rules, the timings,
// the generator's use, the flow of the game scene, what the scene reads from the store. Records made under
// another number are refused, not replayed into a different run.
inline constexpr uint32_t kRulesVersion = 1;

// The game scene's factory in the flow table: begins the record, then makes the scene.
engine::RefPtr<engine::Scene> makeGameScene();
// Installs the end-of-frame check that ends the record at the result.
void install();

}  // namespace app::record
