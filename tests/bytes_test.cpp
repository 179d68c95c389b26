// The steps of eight and sixteen bytes at once, held to loops over the bytes: both forms of
// Bytes16 (the plain one is what machines without SSE2 run), the word tests of Bytes8, and
// the scans built on them.
#include "bytes16.h"
#include "bytes8.h"
#include "bytewords.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace kestralo;

namespace {

using Block = std::array<unsigned char, 16>;

// Bytes where the tests turn: zero, the ends of printable ASCII and of the small letters,
// the signed boundary, the bytes the scans look for; and any byte at all.
class ByteSource {
  public:
    // Each test passes a fixed seed, so a failing round comes up again on the next run.
    explicit ByteSource(unsigned seed) : random_(seed) {}
    unsigned char next() {
        static constexpr unsigned char edges[] = {0,   1,    0x1F, ' ',  '!',  '@',  'A',
                                                  'Z', '[',  '`',  'a',  'z',  '{',  '\\',
                                                  '^', 0x7E, 0x7F, 0x80, 0x81, 0xFE, 0xFF};
        // About half the bytes come from the table, since even draws over 256 values would seldom
        // put two edges side by side. sizeof gives the number of entries because each is one byte.
        if (random_() % 2) return edges[random_() % sizeof edges];
        return static_cast<unsigned char>(random_());
    }
    Block block() {
        Block b;
        for (unsigned char& byte : b) byte = next();
        return b;
    }
    // Gives 0 to n - 1, so n must not be 0.
    unsigned below(unsigned n) { return static_cast<unsigned>(random_() % n); }

  private:
    std::mt19937 random_;
};

// Brings a vector of either form back to plain bytes, which the assertions can compare with the
// result of a loop.
template <typename V> Block bytesOf(V v) {
    Block b;
    v.store(b.data());
    return b;
}

// The cast keeps the low byte of each result, so the loop wraps as a byte lane does: 0xFF + 1
// gives 0.
template <typename Op> Block each(const Block& a, const Block& b, Op op) {
    Block out;
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<unsigned char>(op(a[i], b[i]));
    return out;
}

// A byte that passes becomes 0xFF and the others 0. `holds` is a plain function pointer, so only
// lambdas without captures fit here.
Block marks(const Block& a, const Block& b, bool (*holds)(unsigned, unsigned)) {
    return each(a, b, [&](unsigned x, unsigned y) { return holds(x, y) ? 0xFF : 0; });
}

// Every test of this suite runs once for each type in Forms, so a build with SSE2 checks the plain
// form as well.
template <typename V> class Bytes16Form : public ::testing::Test {};
using Forms = ::testing::Types<PlainBytes16
#if defined(KESTRALO_SSE2_BYTES16)
                               ,
                               Sse2Bytes16
#endif
                               >;
TYPED_TEST_SUITE(Bytes16Form, Forms);

TYPED_TEST(Bytes16Form, MadeBytesAreThoseOfALoop) {
    using V = TypeParam;
    // A value-initialised vector has to be all zero bytes.
    EXPECT_EQ(bytesOf(V{}), Block{});
    Block places;
    for (size_t i = 0; i < places.size(); ++i) places[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(bytesOf(V::places()), places);
    for (int c = 0; c < 256; ++c) {
        Block every;
        every.fill(static_cast<unsigned char>(c));
        ASSERT_EQ(bytesOf(V::every(static_cast<unsigned char>(c))), every) << c;
    }
    // Loads and stores at any alignment.
    ByteSource source(3);
    unsigned char buffer[48];
    for (unsigned char& byte : buffer) byte = source.next();
    // The last load starts at 32 and ends with the buffer's 48th byte. The store goes to 32 - at,
    // so it also meets every alignment and stays inside `out`.
    for (int at = 0; at <= 32; ++at) {
        Block expected;
        std::copy(buffer + at, buffer + at + 16, expected.begin());
        ASSERT_EQ(bytesOf(V::load(buffer + at)), expected) << at;
        unsigned char out[48] = {};
        V::load(buffer + at).store(out + 32 - at);
        ASSERT_TRUE(std::equal(out + 32 - at, out + 48 - at, expected.begin())) << at;
    }
    // Two words, the lowest byte of each first.
    Block halves;
    for (size_t i = 0; i < halves.size(); ++i) halves[i] = static_cast<unsigned char>(0xA0 + i);
    // The low byte of the first word, 0xA0, lands in place 0, and that of the second, 0xA8, in
    // place 8.
    EXPECT_EQ(bytesOf(V::fromHalves(0xA7A6A5A4A3A2A1A0u, 0xAFAEADACABAAA9A8u)), halves);
}

TYPED_TEST(Bytes16Form, EachOperationIsThatOfALoopOverTheBytes) {
    using V = TypeParam;
    ByteSource source(11);
    for (int round = 0; round < 20000; ++round) {
        const Block a = source.block(), b = source.block();
        const V x = V::load(a.data()), y = V::load(b.data());
        ASSERT_EQ(bytesOf(x | y), each(a, b, [](unsigned p, unsigned q) { return p | q; }));
        ASSERT_EQ(bytesOf(x & y), each(a, b, [](unsigned p, unsigned q) { return p & q; }));
        ASSERT_EQ(bytesOf(x + y), each(a, b, [](unsigned p, unsigned q) { return p + q; }));
        ASSERT_EQ(bytesOf(x - y), each(a, b, [](unsigned p, unsigned q) { return p - q; }));
        ASSERT_EQ(bytesOf(~x), each(a, b, [](unsigned p, unsigned) { return ~p; }));
        ASSERT_EQ(bytesOf(x.equal(y)), marks(a, b, [](unsigned p, unsigned q) { return p == q; }));
        // The order is that of unsigned bytes: 0x7F is below 0x80, which a signed comparison would
        // turn round.
        ASSERT_EQ(bytesOf(x.below(y)), marks(a, b, [](unsigned p, unsigned q) { return p < q; }));
        unsigned char low = source.next(), high = source.next();
        // Puts the bounds in order so that the range holds at least one value; both ends belong to
        // it. The loop below is written out because the bounds would have to be captured, which
        // marks does not allow.
        if (low > high) std::swap(low, high);
        Block within;
        for (size_t i = 0; i < within.size(); ++i)
            within[i] = a[i] >= low && a[i] <= high ? 0xFF : 0;
        ASSERT_EQ(bytesOf(x.within(low, high)), within) << int(low) << ".." << int(high);
        unsigned mask = 0;
        size_t sum = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            // Bit i of the mask is the top bit of byte i.
            mask |= unsigned{a[i] >= 0x80} << i;
            // The sum can reach 16 * 255 = 4080, so it is gathered in a size_t and not in a byte.
            sum += a[i];
        }
        ASSERT_EQ(x.mask(), mask);
        ASSERT_EQ(x.sum(), sum);
    }
}

// The eight bytes of a word, the first lowest.
std::array<unsigned char, 8> bytesOf(std::uint64_t word) {
    std::array<unsigned char, 8> b;
    // Shifting gives the lowest byte first whatever the byte order of the machine.
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<unsigned char>(word >> 8 * i);
    return b;
}

// The marks of the bytes for which `holds` is true.
template <typename Holds>
std::uint64_t marksOf(const std::array<unsigned char, 8>& b, Holds holds) {
    std::uint64_t m = 0;
    for (size_t i = 0; i < b.size(); ++i)
        if (holds(b[i])) m |= std::uint64_t{0x80} << 8 * i;
    return m;
}

// A test exact for its first mark only: the lowest mark is that of the loop, and there is
// none when the loop has none.
std::uint64_t lowest(std::uint64_t marks) {
    // Adding 1 to the complement gives the two's complement negative, which shares only the lowest
    // set bit with the word: 0x80008000 leaves 0x8000, and 0 stays 0.
    return marks & (~marks + 1);
}

TEST(Bytes8, WordTestsAreThoseOfALoopOverTheBytes) {
    ByteSource source(5);
    for (int round = 0; round < 50000; ++round) {
        unsigned char raw[8];
        for (unsigned char& byte : raw) byte = source.next();
        const Bytes8 word = Bytes8::load(raw);
        const auto b = bytesOf(word.bits());
        // Settles the byte order first, because every expected value below is worked out from `b`.
        ASSERT_TRUE(std::equal(b.begin(), b.end(), raw)) << "the first byte lowest";
        const unsigned char c = source.next();

        ASSERT_EQ(word.zeros(), marksOf(b, [](unsigned x) { return x == 0; }));
        ASSERT_EQ(lowest(word.firstZero()), lowest(word.zeros()));
        ASSERT_EQ(word.equal(c), marksOf(b, [&](unsigned x) { return x == c; }));
        ASSERT_EQ(lowest(word.firstEqual(c)), lowest(word.equal(c)));
        ASSERT_EQ(word.high(), marksOf(b, [](unsigned x) { return x >= 0x80; }));
        // Printable means 0x20 to 0x7E, so 0x7F and all bytes from 0x80 up count as unprintable.
        ASSERT_EQ(lowest(word.firstUnprintable()),
                  lowest(marksOf(b, [](unsigned x) { return x < 0x20 || x > 0x7E; })));
        // The multiplication copies c into all eight bytes without a carry: 0x41 gives
        // 0x4141414141414141.
        ASSERT_EQ(Bytes8::every(c).bits(), 0x0101010101010101u * c);

        const std::uint64_t some = word.equal(c);
        unsigned bits = 0;
        // Moves the mark at bit 8 * i + 7 down to bit i, so marks in bytes 0 and 2 (0x800080) give
        // 5.
        for (size_t i = 0; i < 8; ++i) bits |= unsigned((some >> (8 * i + 7)) & 1) << i;
        ASSERT_EQ(Bytes8::maskOf(some), bits);
        // A place is asked for only when there is a mark, as c often matches none of the eight
        // bytes.
        if (some) {
            ASSERT_EQ(Bytes8::firstPlace(some), std::find(b.begin(), b.end(), c) - b.begin());
        }
    }
}

TEST(ByteScans, FindAnyAndCountByteAreThoseOfALoop) {
    ByteSource source(9);
    for (int round = 0; round < 5000; ++round) {
        // Lengths of 0 to 69 take in the empty text, texts shorter than a block and several blocks
        // with bytes left over.
        std::string text(source.below(70), ' ');
        for (char& c : text) c = static_cast<char>(source.next());
        // May equal the length, where nothing is left to search.
        const size_t from = source.below(static_cast<unsigned>(text.size()) + 1);
        const size_t found = findAny<'\\', '^', '\0'>(text, from);
        // findAny reports a miss as the length of the text, so npos is translated. The explicit
        // length of 3 keeps the zero byte in the set, which would otherwise end at it.
        ASSERT_EQ(found, text.find_first_of(std::string("\\^\0", 3), from) == std::string::npos
                             ? text.size()
                             : text.find_first_of(std::string("\\^\0", 3), from));
        const char c = static_cast<char>(source.next());
        ASSERT_EQ(countByte(text, c), static_cast<size_t>(std::count(text.begin(), text.end(), c)));
    }
    // Past the 255 blocks a lane counts before it is summed.
    for (size_t size : {255 * 16 - 1, 255 * 16, 255 * 16 + 17, 3 * 255 * 16 + 5}) {
        const std::string same(size, '\n');
        EXPECT_EQ(countByte(same, '\n'), size);
        EXPECT_EQ(countByte(same, 'x'), 0u);
    }
}

} // namespace
