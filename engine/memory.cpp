#include "engine/memory.h"

#include <cstdlib>  // names the C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/log.h"

namespace engine {

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Blocks up to the largest a 4K screen's picture needs come from the heap instead of their own
    // mapping, and the heap is not trimmed below what a scene's pictures take.
    constexpr int kLargestPooledBlock = 32 << 20;  // the C library's upper bound for this setting
    constexpr int kKeptFree = 256 << 20;
    if (mallopt(M_MMAP_THRESHOLD, kLargestPooledBlock) != 1 || mallopt(M_TRIM_THRESHOLD, kKeptFree) != 1)
        log("memory: the C library kept its own settings for freed memory");
#endif
}

}  // namespace engine
