#pragma once
// Heap allocations counted through a replaced global operator new, for the benchmarks that show a
// steady-state frame makes none. Include it in one file of a benchmark program only.
#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long long> g_allocations{0};

// The deletes pair with the operator new below, which takes its memory from malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
