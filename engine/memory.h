// How the process keeps the memory it frees.
#pragma once

namespace engine {

// Pictures of a few megabytes come and go with every screen. The C library hands such blocks back to the
// kernel when they are freed, so the next picture faults every page of its memory in again, which costs
// more than decoding it on a virtual machine. After this call freed blocks stay in the process for reuse
// (its footprint stays at its peak). Does nothing where the C library has no such setting.
void keepFreedMemoryForReuse();

}  // namespace engine
