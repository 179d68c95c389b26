// The hash table of check's lookups: open addressing, one probe after another from the slot
// a 64-bit hash picks. A slot holds the high half of a hash beside a value from 1 on (0 is
// an empty slot), so that a probe looks at what a value stands for only when the halves
// agree. Whoever fills the table leaves slots empty, so that every probe ends; the fewer
// slots are taken, the shorter the probes.
#pragma once

#include "folded_hash.h"
#include "prefetch.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestralo {

class HashSlots {
  public:
    // `size` empty slots, a power of two.
    explicit HashSlots(std::size_t size) : slots_(size, 0), mask_(size - 1) {}

    // The slot of the value for `hash` that `matches(value)` accepts, or the empty slot
    // where such a value would go.
    template <typename Matches> std::size_t find(std::uint64_t hash, Matches matches) const {
        for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
            const std::uint64_t held = slots_[slot];
            if (held == 0) return slot;
            if (hashTag(held) == hashTag(hash) && matches(static_cast<std::uint32_t>(held)))
                return slot;
        }
    }
    // The value in `slot`, 0 when it is empty.
    std::uint32_t value(std::size_t slot) const { return static_cast<std::uint32_t>(slots_[slot]); }
    // Puts `value` (not 0) for `hash` into `slot`, as find gave it for that hash.
    void set(std::size_t slot, std::uint64_t hash, std::uint32_t value) {
        slots_[slot] = std::uint64_t{hashTag(hash)} << 32 | value;
    }
    // Asks for the memory of the slot where a probe for `hash` starts.
    void prefetchFor(std::uint64_t hash) const { prefetch(&slots_[hash & mask_]); }
    std::size_t size() const { return slots_.size(); }

    // Twice the slots, each value put back where its hash, `hash_of(value)`, leads.
    template <typename HashOf> void grow(HashOf hash_of) {
        std::vector<std::uint64_t> old(2 * slots_.size(), 0);
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const std::uint64_t held : old) {
            if (held == 0) continue;
            const auto value = static_cast<std::uint32_t>(held);
            const std::uint64_t hash = hash_of(value);
            std::size_t slot = hash & mask_;
            while (slots_[slot] != 0) slot = (slot + 1) & mask_;
            set(slot, hash, value);
        }
    }

  private:
    std::vector<std::uint64_t> slots_;
    std::size_t mask_;
};

} // namespace kestralo
