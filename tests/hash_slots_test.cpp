// Check's hash table: every value is found again by its hash and its key, through probes
// past other values, hashes that share a high half, and the table growing under them.
#include "hash_slots.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace kestralo;

namespace {

TEST(HashSlots, FindsEveryValueAgainAfterGrowing) {
    std::mt19937_64 random(3);
    std::vector<std::uint64_t> hashes; // of value v at v - 1
    HashSlots slots(16);
    auto find = [&](std::uint64_t hash, std::uint32_t wanted) {
        return slots.find(hash, [&](std::uint32_t value) { return value == wanted; });
    };
    for (std::uint32_t value = 1; value <= 5000; ++value) {
        // Some hashes share the high half of an earlier one, or pick the same first slot.
        std::uint64_t hash = random();
        if (value > 1 && value % 3 == 0) hash = hashes[random() % hashes.size()] ^ (random() >> 40);
        if (value > 1 && value % 7 == 0) hash = (random() << 32) | (hashes.back() & 0xFFFFFFFFu);
        const size_t slot = find(hash, value);
        ASSERT_EQ(slots.value(slot), 0u) << value;
        slots.set(slot, hash, value);
        hashes.push_back(hash);
        if (2 * hashes.size() > slots.size())
            slots.grow([&](std::uint32_t held) { return hashes[held - 1]; });
    }
    for (std::uint32_t value = 1; value <= hashes.size(); ++value)
        ASSERT_EQ(slots.value(find(hashes[value - 1], value)), value) << value;
    // A key the table does not hold leads to an empty slot.
    EXPECT_EQ(slots.value(find(hashes[0], 0)), 0u);
}

} // namespace
