// Counts every allocation of the benchmark program, so a benchmark can report what its loop allocates.
#pragma once

namespace bench {

long long allocations();
long long deallocations();

// While a watch is open, the first allocations print a backtrace to standard error, as many as
// HOOPSTREAK_ALLOC_BACKTRACES says (none when it is unset): the way to find what a loop that should not
// allocate still does. Symbolize the frames with addr2line -f -C -e build/bench/hoopstreak_bench.
class AllocationWatch {
  public:
    AllocationWatch();
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;
};

}  // namespace bench
