// The two ways check folds an item agree: the quick one on the item read as words and the
// plain one byte by byte, in the folded bytes, their hash and the item's shape.
#include "entry.h"
#include "folded_hash.h"
#include "harness.h"
#include "item_fold.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>

using namespace kestralo;

namespace {

// Items of words parted by one blank, carets between words, as most items are (what the
// quick way folds itself), or of any bytes of the alphabet, blanks anywhere (what it hands
// to the plain way).
std::string randomItem(std::mt19937& random) {
    static const std::string letters = test::cp437("aAbBeEzZ1-'éÉßæÆ");
    static const std::string any = letters + "   ^^";
    std::string item;
    const size_t length = random() % 36;
    if (random() % 2) {
        while (item.size() < length) item += any[random() % any.size()];
    } else {
        while (item.size() < length) {
            if (!item.empty()) item += random() % 3 ? ' ' : '^';
            for (int n = 1 + random() % 6; n > 0; --n) item += letters[random() % letters.size()];
        }
    }
    item.resize(std::min<size_t>(item.size(), 35));
    return item;
}

TEST(ItemFold, QuickAndPlainFoldAgree) {
    std::mt19937 random(17);
    for (int round = 0; round < 50000; ++round) {
        const std::string item = randomItem(random);
        // The words read run on behind the item into the references: any bytes there.
        Entry rec;
        for (char& byte : rec.description) byte = static_cast<char>(random());
        for (char& byte : rec.references) byte = static_cast<char>(random());
        std::memcpy(rec.description, item.c_str(), item.size() + 1);

        ItemWords words;
        const size_t size = readItemWords(rec.description, words);
        ASSERT_EQ(size, item.size()) << item;
        char read[sizeof words];
        std::memcpy(read, words.data(), sizeof read);
        ASSERT_EQ(std::string_view(read, size), item);
        for (size_t k = size; k < sizeof read; ++k) ASSERT_EQ(read[k], 0) << item << " at " << k;

        FoldedItem quick, plain;
        ItemShape quick_shape, plain_shape;
        const std::uint64_t quick_hash =
            foldItemWords(words, rec.description, size, quick, quick_shape);
        const std::uint64_t plain_hash = foldItem(item, plain, plain_shape);
        const std::string_view folded(plain.bytes, plain.size);
        ASSERT_EQ(std::string_view(quick.bytes, quick.size), folded) << item;
        ASSERT_EQ(quick.heading_size, plain.heading_size) << item;
        ASSERT_EQ(quick_hash, plain_hash) << item;
        ASSERT_EQ(quick_shape.caret, plain_shape.caret) << item;
        ASSERT_EQ(quick_shape.bad_blanks, plain_shape.bad_blanks) << item;
        // The hash is that of the folded bytes padded with zeros; a heading's, that of the
        // front of the item's folded bytes, is as the heading alone folds.
        ASSERT_EQ(plain_hash, hashOfFoldedPrefix(folded)) << item;
        if (plain_shape.caret >= 0) {
            FoldedItem heading;
            ItemShape heading_shape;
            const std::uint64_t heading_hash =
                foldItem(std::string_view(item).substr(0, static_cast<size_t>(plain_shape.caret)),
                         heading, heading_shape);
            ASSERT_EQ(std::string_view(heading.bytes, heading.size),
                      folded.substr(0, plain.heading_size))
                << item;
            ASSERT_EQ(heading_hash, hashOfFoldedPrefix(folded.substr(0, plain.heading_size)))
                << item;
        }
    }
}

} // namespace
