/*
 * Counts heap allocations by defining malloc, calloc and realloc with C linkage in place of the C
 * library's own. Each call bumps one shared atomic counter, then passes on to glibc's internal
 * entry points; bench::allocations reads the total. free is not counted.
 */
#include "bench/allocations.h"

#include <atomic>
#include <cstddef>

// glibc's own entry points: the benchmark program puts a counter in front.
extern "C" void *__libc_malloc(std::size_t);
extern "C" void *__libc_calloc(std::size_t, std::size_t);
extern "C" void *__libc_realloc(void *, std::size_t);

namespace {
// Relaxed increments and loads are enough: the total must only be exact across threads, not
// ordered against other memory.
std::atomic<std::uint64_t> g_allocations{0};
}

extern "C" void *malloc(std::size_t n)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}

extern "C" void *calloc(std::size_t n, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}

extern "C" void *realloc(void *p, std::size_t n)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}

std::uint64_t bench::allocations() { return g_allocations.load(std::memory_order_relaxed); }
