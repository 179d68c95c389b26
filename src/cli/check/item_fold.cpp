#include "item_fold.h"

#include "folded_hash.h"
#include "store.h"

#include <cstring>

namespace kestralo {

namespace {

// Folded bytes gathered into words, each word stored and hashed once it is full: what
// hashPadded gives for the bytes and their padding.
class FoldWriter {
  public:
    explicit FoldWriter(char* out) : out_(out) {}
    void put(unsigned char weight) {
        word_ |= std::uint64_t{weight} << (8 * (size_ % sizeof word_));
        last_ = weight;
        if (++size_ % sizeof word_ == 0) flushWord();
    }
    size_t size() const { return size_; }
    unsigned char last() const { return last_; }
    // Stores the last word, zeros behind the bytes; the hash of them all.
    std::uint64_t finish() {
        if (size_ % sizeof word_ != 0) flushWord();
        return hashFinish(hash_, size_);
    }

  private:
    void flushWord() {
        std::memcpy(out_ + (size_ - 1) / sizeof word_ * sizeof word_, &word_, sizeof word_);
        hash_ = hashWord(hash_, word_);
        word_ = 0;
    }
    char* out_;
    size_t size_ = 0;
    std::uint64_t word_ = 0;
    std::uint64_t hash_ = hash_seed;
    unsigned char last_ = 0;
};

} // namespace

std::uint64_t foldItem(std::string_view text, FoldedItem& key, ItemShape& shape) {
    const unsigned char caret_weight = orderKey('^');
    FoldWriter fold(key.bytes);
    shape = {};
    size_t heading_size = std::string_view::npos;
    size_t part_start = 0;
    int levels = 1;
    bool blank = true; // leading blanks go
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c == ' ') {
            if (k == part_start || text[k - 1] == ' ') shape.bad_blanks = true;
            blank = true;
            continue;
        }
        const unsigned char weight = orderKey(static_cast<unsigned char>(c));
        if (weight == caret_weight) {
            if (shape.caret < 0) {
                shape.caret = static_cast<int>(k);
                heading_size = fold.size();
            }
            if (levels < 3) {
                if (k > part_start && text[k - 1] == ' ') shape.bad_blanks = true;
                ++levels;
                part_start = k + 1;
            }
        } else if (blank && fold.size() && fold.last() != caret_weight) {
            fold.put(' ');
        }
        blank = false;
        fold.put(weight);
    }
    if (text.size() > part_start && text.back() == ' ') shape.bad_blanks = true;
    const std::uint64_t hash = fold.finish();
    key.size = fold.size();
    key.heading_size = heading_size == std::string_view::npos ? key.size : heading_size;
    return hash;
}

// A heading's folded text is a prefix of its item's; its hash wants the zeros behind.
std::uint64_t hashOfFoldedPrefix(std::string_view fold) {
    char padded[sizeof(FoldedItem::bytes)] = {};
    if (!fold.empty()) std::memcpy(padded, fold.data(), fold.size());
    return hashPadded(padded, fold.size());
}

} // namespace kestralo
