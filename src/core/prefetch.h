// Asking for memory before it is used: a pass over records that lie anywhere in memory
// names the one it will need a few steps on, so that it arrives while the steps between are
// worked. A hint only: where the compiler has no way to give it, nothing is asked.
#pragma once

#include <cstddef>

namespace kestralo {

// How many steps ahead a pass asks for what it will need: enough for the memory to come
// while the steps between are worked, few enough that it is still in the cache then.
inline constexpr std::size_t prefetch_ahead = 8;

// What the pass will do with the memory it asks for.
enum class PrefetchFor { reading, writing };

// Asks for the cache line that holds `at`.
template <PrefetchFor use = PrefetchFor::reading> inline void prefetch(const void* at) {
#if defined(__GNUC__)
    __builtin_prefetch(at, use == PrefetchFor::writing ? 1 : 0);
#else
    (void)at;
#endif
}

} // namespace kestralo
