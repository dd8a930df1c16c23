// Counts every allocation of the benchmark program, so a benchmark can report what its loop allocates.
#pragma once

namespace bench {

long long allocations();
long long deallocations();

}  // namespace bench
