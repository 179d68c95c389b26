// Sixteen bytes side by side, as the vector unit takes them: tests and masks of sixteen
// bytes at once. Every step of sixteen bytes in the program goes through Bytes16, which is
// the SSE2 form where the machine has SSE2 and the plain form everywhere else (or where
// KESTRALO_PLAIN_BYTES16 is defined). The plain form is compiled on every machine, so that
// the tests hold both forms to a loop over the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(KESTRALO_PLAIN_BYTES16)
#define KESTRALO_SSE2_BYTES16 1
#include <emmintrin.h>
#endif

namespace kestralo {

// A test of sixteen bytes gives marks: a byte of all ones where it holds, of zeros where not.
// Arithmetic wraps in each byte; comparisons take the bytes as unsigned.

// Byte by byte, in plain C++; compilers make vector code of the loops where they can.
class PlainBytes16 {
  public:
    // Sixteen zero bytes.
    PlainBytes16() = default;

    static PlainBytes16 load(const void* at) {
        PlainBytes16 v;
        std::memcpy(v.bytes_, at, sizeof v.bytes_);
        return v;
    }
    void store(void* at) const { std::memcpy(at, bytes_, sizeof bytes_); }
    // The eight bytes of `low` from its lowest, then those of `high`.
    static PlainBytes16 fromHalves(std::uint64_t low, std::uint64_t high) {
        PlainBytes16 v;
        for (int i = 0; i < 8; ++i) {
            v.bytes_[i] = static_cast<unsigned char>(low >> (8 * i));
            v.bytes_[8 + i] = static_cast<unsigned char>(high >> (8 * i));
        }
        return v;
    }
    // `byte` in every place.
    static PlainBytes16 every(unsigned char byte) {
        PlainBytes16 v;
        for (unsigned char& b : v.bytes_) b = byte;
        return v;
    }
    // The place of each byte, 0 to 15: against a place, masks of the bytes before it.
    static PlainBytes16 places() {
        PlainBytes16 v;
        for (int i = 0; i < 16; ++i) v.bytes_[i] = static_cast<unsigned char>(i);
        return v;
    }

    friend PlainBytes16 operator|(PlainBytes16 a, PlainBytes16 b) {
        return each(a, b, [](unsigned x, unsigned y) { return x | y; });
    }
    friend PlainBytes16 operator&(PlainBytes16 a, PlainBytes16 b) {
        return each(a, b, [](unsigned x, unsigned y) { return x & y; });
    }
    friend PlainBytes16 operator+(PlainBytes16 a, PlainBytes16 b) {
        return each(a, b, [](unsigned x, unsigned y) { return x + y; });
    }
    friend PlainBytes16 operator-(PlainBytes16 a, PlainBytes16 b) {
        return each(a, b, [](unsigned x, unsigned y) { return x - y; });
    }
    PlainBytes16 operator~() const {
        return each(*this, *this, [](unsigned x, unsigned) { return ~x; });
    }

    // Marks of the bytes equal to those of `b`.
    PlainBytes16 equal(PlainBytes16 b) const {
        return each(*this, b, [](unsigned x, unsigned y) { return x == y ? 0xFFu : 0u; });
    }
    // Marks of the bytes below those of `b`.
    PlainBytes16 below(PlainBytes16 b) const {
        return each(*this, b, [](unsigned x, unsigned y) { return x < y ? 0xFFu : 0u; });
    }
    // Marks of the bytes from `low` to `high`, both included.
    PlainBytes16 within(unsigned char low, unsigned char high) const {
        return each(*this, *this,
                    [=](unsigned x, unsigned) { return x >= low && x <= high ? 0xFFu : 0u; });
    }

    // The high bit of each byte, one bit a byte, the first byte lowest: of marks, the
    // bytes marked.
    unsigned mask() const {
        unsigned bits = 0;
        for (int i = 0; i < 16; ++i) bits |= static_cast<unsigned>(bytes_[i] >> 7) << i;
        return bits;
    }
    // The sixteen bytes added up.
    std::size_t sum() const {
        std::size_t total = 0;
        for (unsigned char b : bytes_) total += b;
        return total;
    }

  private:
    template <typename Op> static PlainBytes16 each(PlainBytes16 a, PlainBytes16 b, Op op) {
        PlainBytes16 v;
        for (int i = 0; i < 16; ++i)
            v.bytes_[i] = static_cast<unsigned char>(op(a.bytes_[i], b.bytes_[i]));
        return v;
    }

    unsigned char bytes_[16] = {};
};

#if defined(KESTRALO_SSE2_BYTES16)

// The same on one SSE2 register.
class Sse2Bytes16 {
  public:
    Sse2Bytes16() : v_(_mm_setzero_si128()) {}

    static Sse2Bytes16 load(const void* at) {
        return Sse2Bytes16(_mm_loadu_si128(static_cast<const __m128i*>(at)));
    }
    void store(void* at) const { _mm_storeu_si128(static_cast<__m128i*>(at), v_); }
    static Sse2Bytes16 fromHalves(std::uint64_t low, std::uint64_t high) {
        return Sse2Bytes16(
            _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)));
    }
    static Sse2Bytes16 every(unsigned char byte) {
        return Sse2Bytes16(_mm_set1_epi8(static_cast<char>(byte)));
    }
    static Sse2Bytes16 places() {
        return Sse2Bytes16(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    }

    friend Sse2Bytes16 operator|(Sse2Bytes16 a, Sse2Bytes16 b) {
        return Sse2Bytes16(_mm_or_si128(a.v_, b.v_));
    }
    friend Sse2Bytes16 operator&(Sse2Bytes16 a, Sse2Bytes16 b) {
        return Sse2Bytes16(_mm_and_si128(a.v_, b.v_));
    }
    friend Sse2Bytes16 operator+(Sse2Bytes16 a, Sse2Bytes16 b) {
        return Sse2Bytes16(_mm_add_epi8(a.v_, b.v_));
    }
    friend Sse2Bytes16 operator-(Sse2Bytes16 a, Sse2Bytes16 b) {
        return Sse2Bytes16(_mm_sub_epi8(a.v_, b.v_));
    }
    Sse2Bytes16 operator~() const { return Sse2Bytes16(_mm_xor_si128(v_, _mm_set1_epi8(-1))); }

    Sse2Bytes16 equal(Sse2Bytes16 b) const { return Sse2Bytes16(_mm_cmpeq_epi8(v_, b.v_)); }
    // SSE2 compares bytes as signed: with their high bits flipped, unsigned order is signed.
    Sse2Bytes16 below(Sse2Bytes16 b) const {
        const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
        return Sse2Bytes16(_mm_cmplt_epi8(_mm_xor_si128(v_, flip), _mm_xor_si128(b.v_, flip)));
    }
    // A byte is within when, less `low`, it is no more than high - low: what a saturating
    // subtraction of that leaves zero.
    Sse2Bytes16 within(unsigned char low, unsigned char high) const {
        const __m128i from_low = _mm_sub_epi8(v_, _mm_set1_epi8(static_cast<char>(low)));
        const __m128i beyond =
            _mm_subs_epu8(from_low, _mm_set1_epi8(static_cast<char>(high - low)));
        return Sse2Bytes16(_mm_cmpeq_epi8(beyond, _mm_setzero_si128()));
    }

    unsigned mask() const { return static_cast<unsigned>(_mm_movemask_epi8(v_)); }
    // Each half summed by the sum of absolute differences from zero, then the two halves.
    std::size_t sum() const {
        const __m128i halves = _mm_sad_epu8(v_, _mm_setzero_si128());
        return static_cast<std::size_t>(_mm_cvtsi128_si32(halves)) +
               static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
    }

  private:
    explicit Sse2Bytes16(__m128i v) : v_(v) {}

    __m128i v_;
};

using Bytes16 = Sse2Bytes16;
#else
using Bytes16 = PlainBytes16;
#endif

} // namespace kestralo
