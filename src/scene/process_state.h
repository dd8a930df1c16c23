// The process-wide state of the engine and the framework, for starting again in one process.
#pragma once

namespace lib {

// Back to a clean state: scenes, flow state, scene-change lock, sounds, caches, the store closed and the
// random generator free again (a launch after this starts like the first; tests start each case so).
void resetProcessState();

}  // namespace lib
