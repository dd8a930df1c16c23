/*
 * Replaces the plain, array and nothrow forms of new, and the plain and sized forms of delete,
 * with ones that count and then use malloc and free. The news meet in one helper, the deletes in
 * another. A watch shares a budget with the counting helper, which spends it on backtraces; with
 * no budget left it only counts.
 */
#include "alloc_counter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

// Every allocation of the program is counted; the benchmarks read the difference over their loop. The
// replacements pair malloc with free themselves, which GCC cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long long> g_news{0};
std::atomic<long long> g_deletes{0};
std::atomic<int> g_tracesLeft{0};
thread_local bool t_tracing = false;  // backtrace() may allocate itself

void traceAllocation(std::size_t size) {
    if (g_tracesLeft.load(std::memory_order_relaxed) <= 0 || t_tracing) return;
    // The load above is a cheap filter that several threads may pass together, so the value
    // fetch_sub returns decides. With a budget of 1 and two threads, one gets 1 and prints, the
    // other gets 0 and returns.
    if (g_tracesLeft.fetch_sub(1, std::memory_order_relaxed) <= 0) return;
    // An allocation made by this thread while it reports is still counted, but does not start a
    // second report inside the first.
    t_tracing = true;
    void* frames[32];
    const int n = backtrace(frames, 32);
    char line[64];
    const int len = std::snprintf(line, sizeof line, "allocation of %zu bytes:\n", size);
    if (len > 0) (void)!write(STDERR_FILENO, line, static_cast<size_t>(len));
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    t_tracing = false;
}

void* counted(std::size_t size) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    traceAllocation(size);
    // malloc(0) may return null, which operator new would take for a failure and throw, so an
    // empty request asks for one byte.
    return std::malloc(size ? size : 1);
}
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return counted(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
void operator delete(void* p) noexcept {
    // Null matches no allocation; counting it would make news minus deletes too low.
    if (!p) return;
    g_deletes.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}
void operator delete[](void* p) noexcept {
    ::operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    ::operator delete(p);
}

namespace bench {

long long allocations() {
    return g_news.load(std::memory_order_relaxed);
}
long long deallocations() {
    return g_deletes.load(std::memory_order_relaxed);
}

AllocationWatch::AllocationWatch() {
    const char* env = std::getenv("HOOPSTREAK_ALLOC_BACKTRACES");
    const int n = env ? std::atoi(env) : 0;
    if (n <= 0) return;
    void* warm[1];
    backtrace(warm, 1);  // loads the unwinder now, not inside the first traced allocation
    // Stored last, so allocations made by the warm-up call do not use up the budget.
    g_tracesLeft.store(n, std::memory_order_relaxed);
}

AllocationWatch::~AllocationWatch() {
    g_tracesLeft.store(0, std::memory_order_relaxed);
}

}  // namespace bench
