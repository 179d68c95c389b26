// The bytes of an export, written through a raw cursor: a writer makes room for the most a
// piece of its output can take, then writes the piece with no test per byte. Appending to
// a std::string byte by byte costs several times more than the rest of an export.
#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace kestralo {

class ExportBytes {
  public:
    // `expected` bytes are set aside at once; pages never written cost nothing.
    explicit ExportBytes(std::size_t expected);

    // Where writing starts.
    char* start() { return data_.get(); }
    // The cursor `at` (from start or from the last room), with room for `n` more bytes
    // behind it: the bytes before it move when the buffer has to grow.
    char* room(char* at, std::size_t n) {
        return static_cast<std::size_t>(end_ - at) < n ? grow(at, n) : at;
    }
    // The end of the export: the cursor behind its last byte.
    void finish(const char* at) { size_ = static_cast<std::size_t>(at - data_.get()); }
    std::string_view bytes() const { return {data_.get(), size_}; }

  private:
    char* grow(char* at, std::size_t n);
    std::unique_ptr<char[]> data_;
    char* end_;
    std::size_t size_ = 0;
};

inline char* put(char* at, char c) {
    *at = c;
    return at + 1;
}
inline char* put(char* at, std::string_view bytes) {
    if (bytes.empty()) return at; // an empty view may hold no pointer
    std::memcpy(at, bytes.data(), bytes.size());
    return at + bytes.size();
}
// The decimal digits of `value`; at most 20 bytes.
inline constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
char* putLongDecimal(char* at, unsigned long value);
inline char* putDecimal(char* at, unsigned long value) {
    // Most numbers written are pages of one or two digits.
    if (value < 10) return put(at, static_cast<char>('0' + value));
    if (value >= 100) return putLongDecimal(at, value);
    std::memcpy(at, digit_pairs + 2 * value, 2);
    return at + 2;
}

// What each byte of a UTF-8 text becomes in one format, at most `Width` bytes: a byte
// goes as one copy of a fixed size and a step of its real length, so writing `n` bytes
// needs room(n) behind the cursor.
template <std::size_t width> struct ByteMap {
    struct alignas(width) Piece {
        char bytes[width];
    };
    std::array<Piece, 256> pieces{};
    std::array<unsigned char, 256> sizes{};

    static constexpr std::size_t room(std::size_t n) { return n * width; }

    // The map of what `replace` (byte -> std::string) gives; a replacement longer than
    // Width is a fault of the writer's table and stops the program.
    template <typename Replace> static ByteMap of(Replace replace) {
        ByteMap map;
        for (int byte = 0; byte < 256; ++byte) {
            const auto text = replace(static_cast<unsigned char>(byte));
            if (text.size() > width) std::abort();
            std::memcpy(map.pieces[byte].bytes, text.data(), text.size());
            map.sizes[byte] = static_cast<unsigned char>(text.size());
        }
        return map;
    }

    char* put(char* at, unsigned char byte) const {
        // Most bytes stand for a few: a wide map copies its second half only for the
        // long replacements.
        constexpr std::size_t head = width < 8 ? width : 8;
        std::memcpy(at, pieces[byte].bytes, head);
        if constexpr (width > head)
            if (sizes[byte] > head) std::memcpy(at + head, pieces[byte].bytes + head, width - head);
        return at + sizes[byte];
    }
    char* put(char* at, std::string_view bytes) const {
        for (unsigned char byte : bytes) at = put(at, byte);
        return at;
    }
};

} // namespace kestralo
