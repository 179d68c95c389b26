// Eight bytes of a text in one 64-bit word, the first byte in memory lowest: tests on the
// word that stand for a test of each of its bytes, so that long runs of ordinary bytes are
// passed over a word at a time. The word tricks of the program live here. A test gives
// marks: the high bit of each byte it holds for.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace kestralo {

class Bytes8 {
  public:
    constexpr explicit Bytes8(std::uint64_t bits) : bits_(bits) {}

    static Bytes8 load(const void* at) {
        std::uint64_t bits;
        std::memcpy(&bits, at, sizeof bits);
        if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
        return Bytes8(bits);
    }
    // `byte` in every place.
    static constexpr Bytes8 every(unsigned char byte) { return Bytes8(every_byte * byte); }
    constexpr std::uint64_t bits() const { return bits_; }

    // Marks of the zero bytes, exact for every byte.
    constexpr std::uint64_t zeros() const {
        constexpr std::uint64_t low_bits = high_bits - every_byte; // 0x7F in every byte
        return ~(((bits_ & low_bits) + low_bits) | bits_ | low_bits);
    }
    // The same in fewer steps, exact for the first zero byte, the lowest mark: marks behind
    // it may be set wrongly.
    constexpr std::uint64_t firstZero() const { return (bits_ - every_byte) & ~bits_ & high_bits; }
    // Marks of the bytes equal to `byte`, exact; and quicker, exact for the first.
    constexpr std::uint64_t equal(unsigned char byte) const {
        return Bytes8(bits_ ^ every(byte).bits_).zeros();
    }
    constexpr std::uint64_t firstEqual(unsigned char byte) const {
        return Bytes8(bits_ ^ every(byte).bits_).firstZero();
    }
    // Marks of the bytes from 0x80 on.
    constexpr std::uint64_t high() const { return bits_ & high_bits; }
    // Marks of bytes that are not printable ASCII (0x20 to 0x7E), exact for the first.
    constexpr std::uint64_t firstUnprintable() const {
        return high() | ((bits_ - every_byte * 0x20) & ~bits_ & high_bits) | firstEqual(0x7F);
    }

    // Marks as one bit a byte, the first byte lowest (as Bytes16::mask gives them).
    static constexpr unsigned maskOf(std::uint64_t marks) {
        return static_cast<unsigned>(((marks >> 7) * 0x0102040810204080u) >> 56);
    }
    // The place of the first byte with a bit set in `marks`, 0 to 7; one is set at least.
    static constexpr unsigned firstPlace(std::uint64_t marks) {
        return static_cast<unsigned>(std::countr_zero(marks)) / 8;
    }

  private:
    static constexpr std::uint64_t every_byte = 0x0101010101010101u;
    static constexpr std::uint64_t high_bits = 0x8080808080808080u;

    std::uint64_t bits_;
};

} // namespace kestralo
