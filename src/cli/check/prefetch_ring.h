// A pass over the entries in three stages a fixed distance apart, so that the memory one
// stage asks for has come by the next: the record of an entry is asked for, prefetch_ahead
// entries later it is read into the ring (and what it will look up asked for), and
// prefetch_ahead entries after that it is placed from the ring.
#pragma once

#include "prefetch.h"

#include <array>
#include <cstddef>

namespace kestralo {

// `Pending` is what the read of an entry leaves for its placing.
template <typename Pending> class PrefetchRing {
  public:
    // Runs the pass over entries 0 to count - 1: fetch(i) asks for the memory read(i) will
    // read; read(i, pending, before) fills the pending state of entry i, `before` that of
    // entry i - 1 (null for the first); place(i, pending) ends the work on entry i.
    template <typename Fetch, typename Read, typename Place>
    void run(std::size_t count, Fetch fetch, Read read, Place place) {
        for (std::size_t i = 0; i < count + distance; ++i) {
            if (i + 2 * distance < count) fetch(i + 2 * distance);
            if (i < count) read(i, at(i), i > 0 ? &at(i - 1) : nullptr);
            if (i >= distance) place(i - distance, at(i - distance));
        }
    }

  private:
    static constexpr std::size_t distance = prefetch_ahead;
    // The ring holds the entries read and not yet placed; its size, a power of two, makes
    // an entry's place in it a mask of its number.
    static_assert((2 * distance & (2 * distance - 1)) == 0);

    Pending& at(std::size_t i) { return ring_[i & (ring_.size() - 1)]; }

    std::array<Pending, 2 * distance> ring_;
};

} // namespace kestralo
