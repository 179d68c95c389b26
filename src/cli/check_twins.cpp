#include "check_twins.h"

#include "store.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace kestralo {

namespace {

// The item with accents, case and runs of blanks aside: what tells near twins. Blanks
// around a caret go too. Each byte gives at most a blank and its weight; zeros pad the
// text to whole words for the hash.
struct FoldedItem {
    char bytes[2 * sizeof(index_item::description) + sizeof(std::uint64_t)];
    size_t size = 0;
};

void foldItem(const char* item, FoldedItem& key) {
    constexpr size_t most = 2 * sizeof(index_item::description);
    key.size = 0;
    const char caret = static_cast<char>(orderKey('^'));
    bool blank = true; // leading blanks go
    for (const char* p = item; *p && key.size + 2 <= most; ++p) {
        if (*p == ' ') {
            blank = true;
            continue;
        }
        const char weight = static_cast<char>(orderKey(static_cast<unsigned char>(*p)));
        if (blank && key.size && key.bytes[key.size - 1] != caret && weight != caret)
            key.bytes[key.size++] = ' ';
        blank = false;
        key.bytes[key.size++] = weight;
    }
    std::memset(key.bytes + key.size, 0, sizeof(std::uint64_t));
}

std::uint64_t hashOf(const FoldedItem& key) {
    std::uint64_t h = key.size * 0x9E3779B97F4A7C15u;
    for (size_t i = 0; i < key.size; i += sizeof h) {
        std::uint64_t word;
        std::memcpy(&word, key.bytes + i, sizeof word);
        h = (h ^ word) * 0xBF58476D1CE4E5B9u;
        h ^= h >> 31;
    }
    return h;
}

// The first entry of each folded text, found by its hash and told by the text itself.
class FoldedLeaders {
  public:
    explicit FoldedLeaders(size_t entries)
        : slots_(std::bit_ceil(2 * entries + 16)), mask_(slots_.size() - 1), fold_at_(entries) {}

    // The first entry whose item folds to `key`; `place` becomes it when there is none yet.
    int leaderOf(const FoldedItem& key, int place) {
        const std::uint64_t h = hashOf(key);
        const auto tag = static_cast<std::uint32_t>(h >> 32);
        for (size_t slot = h & mask_;; slot = (slot + 1) & mask_) {
            const std::uint64_t held = slots_[slot];
            if (held == 0) {
                slots_[slot] = std::uint64_t{tag} << 32 | (static_cast<std::uint32_t>(place) + 1);
                fold_at_[place] = static_cast<std::uint32_t>(folds_.size());
                folds_.push_back(static_cast<char>(key.size));
                folds_.insert(folds_.end(), key.bytes, key.bytes + key.size);
                return place;
            }
            if (static_cast<std::uint32_t>(held >> 32) != tag) continue;
            const int leader = static_cast<int>(static_cast<std::uint32_t>(held) - 1);
            const char* text = folds_.data() + fold_at_[leader];
            if (static_cast<unsigned char>(text[0]) == key.size &&
                std::memcmp(text + 1, key.bytes, key.size) == 0)
                return leader;
        }
    }

  private:
    std::vector<std::uint64_t> slots_; // the hash's high half, and the leader + 1; 0: empty
    size_t mask_;
    std::vector<char> folds_;            // each leader's folded text behind its length
    std::vector<std::uint32_t> fold_at_; // where in folds_ a leader's text starts
};

} // namespace

std::vector<int> nearTwins(std::span<const index_item* const> entries,
                           const std::vector<bool>& twin_before) {
    std::vector<int> near(entries.size(), -1);
    FoldedLeaders leaders(entries.size());
    FoldedItem key;
    for (size_t i = 0; i < entries.size(); ++i) {
        // A twin folds as the entry before it and differs from the same leader, or not.
        if (twin_before[i]) {
            near[i] = near[i - 1];
            continue;
        }
        const char* item = entries[i]->description;
        foldItem(item, key);
        const int leader = leaders.leaderOf(key, static_cast<int>(i));
        const char* first = entries[leader]->description;
        if (leader != static_cast<int>(i) && std::strcmp(first, item) != 0 &&
            compareItems(first, item) != 0)
            near[i] = leader;
    }
    return near;
}

} // namespace kestralo
