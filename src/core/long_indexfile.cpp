/*
 * Reads and writes a whole index in the long layout, and turns single entries into classic records
 * and back. Reading is one walk, readAll, over a source that hands out pieces: SpanSource for
 * bytes in memory, StreamSource for a stream behind a buffer. Writing puts its texts through the
 * same checkText and sends the pieces in the same order through BufferedOut, so a change of layout
 * must be made in readAll and writeLongIndex together. The classic side rests on cp437Form, which
 * is both the test of fit and the encoder.
 */
#include "long_indexfile.h"

#include "cp437.h"

#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

namespace kestralo {

namespace {

constexpr unsigned char classic_letters[7] = {'E', 'L', 'O', 'R', 'V', 'A', 'N'};
constexpr std::size_t signature_size = sizeof long_signature;
// A character takes at most four bytes of UTF-8.
constexpr std::size_t item_bytes = 4 * stored_item_characters;
// 4,092 bytes for pages and 1,020 for an item, both well within the 65,535 that the two-byte
// length field can hold.
constexpr std::size_t pages_bytes = 4 * stored_pages_characters;
// The least an entry takes: its two lengths.
constexpr std::size_t least_entry_bytes = 4;

// not_nfc stands apart from bad because readText can mend such a text by normalising it, while
// isStorableEntry accepts fine alone.
enum class TextState { fine, not_nfc, bad };

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// A failure of ICU counts as not NFC, so that a text is not passed as fine without having been
// checked.
bool isNfc(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return false;
    const bool normal = nfc->isNormalizedUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), status);
    return U_SUCCESS(status) && normal;
}

// Whether a text is UTF-8 without control characters, of at most `characters` of them and
// (with `levels` above zero) at most `levels` levels; and whether it is NFC. Text of
// printable ASCII, as most is, is told by its bytes alone.
TextState checkText(std::string_view text, std::size_t characters, std::size_t levels) {
    // More bytes than the longest encoding of `characters` characters can be refused before
    // anything is decoded. It also keeps the size far inside the 32-bit length that isNfc hands to
    // ICU.
    if (text.size() > 4 * characters) return TextState::bad;
    std::size_t count = 0, carets = 0;
    bool ascii = true;
    for (std::size_t at = 0; at < text.size(); ++count) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if (isControl(byte)) return TextState::bad;
            carets += byte == level_separator;
            ++at;
            continue;
        }
        char32_t c;
        const std::size_t taken = decodeUtf8(text.substr(at), c);
        // decodeUtf8 takes a malformed sequence as one byte of U+FFFD, which itself is three.
        if (taken == 1 || isControl(c)) return TextState::bad;
        ascii = false;
        at += taken;
    }
    // The count is of code points, not bytes: 255 letters of two bytes each are 510 bytes and
    // still within an item's limit.
    if (count > characters || (levels > 0 && carets >= levels)) return TextState::bad;
    // ASCII text is NFC by definition, so ICU is asked only about texts with a character beyond
    // it.
    return ascii || isNfc(text) ? TextState::fine : TextState::not_nfc;
}

// Items of more levels than data entry takes are stored too: a classic file may hold them,
// and saving such an index once it needs the long layout must not fail.
TextState checkItem(std::string_view item) {
    return checkText(item, stored_item_characters, 0);
}
TextState checkPages(std::string_view pages) {
    return checkText(pages, stored_pages_characters, 0);
}

// The code page 437 bytes of `text` into `out` (room for `limit` of them) and their count;
// -1 when the text has no such form of at most `limit` bytes.
long cp437Form(std::string_view text, std::size_t limit, unsigned char* out) {
    // Each character gives one byte, so `count` is both the characters read and the bytes made.
    // The limit is tested before the next character is decoded: with a limit of 35 a text of 35
    // characters passes, and a 36th gives -1.
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        if (count == limit) return -1;
        char32_t c;
        const std::size_t taken = decodeUtf8(text.substr(at), c);
        // A malformed byte is decoded as U+FFFD with one byte taken; it is refused here before the
        // table is asked. ASCII takes one byte too, hence the second test on the byte itself.
        const int byte =
            taken == 1 && static_cast<unsigned char>(text[at]) >= 0x80 ? -1 : cp437ByteOf(c);
        if (byte < 0) return -1;
        // With a null `out` this is a dry run. With a buffer, a text refused halfway has already
        // overwritten its start, which is why toClassicField measures first.
        if (out) out[count] = static_cast<unsigned char>(byte);
        at += taken;
    }
    return static_cast<long>(count);
}

bool textFitsClassic(std::string_view text, std::size_t limit) {
    return cp437Form(text, limit, nullptr) >= 0;
}

bool isDefault(const OrderSettings& settings) {
    return settings.sort_rule == SortRule::word_by_word && settings.language.empty();
}

// The tag must match an entry of collationLanguages() letter for letter; the empty tag is the root
// order and needs no entry there.
bool isKnownLanguage(std::string_view tag) {
    if (tag.empty()) return true;
    const std::vector<std::string>& languages = collationLanguages();
    return std::find(languages.begin(), languages.end(), tag) != languages.end();
}

std::string classicText(const unsigned char* field, std::size_t limit) {
    const std::size_t length = strnlen(reinterpret_cast<const char*>(field), limit);
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i) appendUtf8(text, cp437_to_unicode[field[i]]);
    return text;
}

// The bytes of a span, each piece handed out once it is all there.
class SpanSource {
  public:
    explicit SpanSource(std::span<const unsigned char> bytes) : bytes_(bytes) {}
    // The next `n` bytes; null, and nothing taken, when fewer are left.
    const unsigned char* take(std::size_t n) {
        // The bytes left are compared with `n` rather than `at_ + n` with the size: `at_` is at
        // most the size, so the subtraction cannot wrap, whatever `n` is.
        if (bytes_.size() - at_ < n) return nullptr;
        const unsigned char* piece = bytes_.data() + at_;
        at_ += n;
        return piece;
    }
    bool atEnd() { return at_ == bytes_.size(); }
    std::uint64_t offset() const { return at_; }
    // Bytes known to be there, which bounds what a count may be trusted for.
    std::size_t bytesAhead() { return bytes_.size() - at_; }

  private:
    std::span<const unsigned char> bytes_;
    std::size_t at_ = 0;
};

// The bytes of a stream, read a buffer at a time; a piece is at most a text's length.
class StreamSource {
  public:
    explicit StreamSource(std::FILE* fp) : fp_(fp), buffer_(new unsigned char[capacity]) {}
    // The pointer is good until the next take or atEnd that has to refill, since refill moves the
    // bytes inside the buffer. Whatever must last longer has to be copied, as readText does.
    const unsigned char* take(std::size_t n) {
        if (end_ - at_ < n && !refill(n)) return nullptr;
        const unsigned char* piece = buffer_.get() + at_;
        at_ += n;
        return piece;
    }
    // An empty buffer does not yet mean the end of the stream, so one more byte is asked for
    // before saying so.
    bool atEnd() { return at_ == end_ && !refill(1); }
    std::uint64_t offset() const { return before_ + at_; }
    std::size_t bytesAhead() { return end_ - at_; }

  private:
    static constexpr std::size_t capacity = std::size_t{64} << 10;
    static_assert(capacity >= pages_bytes + 2);

    // Keeps the bytes not yet taken and reads on behind them; false when fewer than `n` are
    // there at the end of the stream.
    bool refill(std::size_t n) {
        // `before_` grows by what `at_` loses, so offset() is the same before and after. With one
        // byte left at 65,535 and two wanted, that byte moves to the front, `before_` rises by
        // 65,535, and up to 65,535 more bytes are read behind it.
        const std::size_t kept = end_ - at_;
        std::memmove(buffer_.get(), buffer_.get() + at_, kept);
        before_ += at_;
        at_ = 0;
        end_ = kept;
        if (!at_eof_) {
            end_ += std::fread(buffer_.get() + kept, 1, capacity - kept, fp_);
            // fread falls short only at the end of the stream or on an error, and both end the
            // reading here. A stream of exactly 65,536 bytes fills the buffer without showing its
            // end; the next refill then reads nothing and sets the flag.
            at_eof_ = end_ < capacity;
        }
        return end_ >= n;
    }

    std::FILE* fp_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t at_ = 0, end_ = 0;
    std::uint64_t before_ = 0; // bytes of the stream before the buffer's first
    bool at_eof_ = false;
};

unsigned readU16(const unsigned char* p) {
    return p[0] | (unsigned{p[1]} << 8);
}
// Each byte is widened to an unsigned type before its shift; as a plain int, a top byte of 0x80 or
// more would be shifted into the sign bit. Putting the number together from bytes also makes it
// independent of the machine's byte order.
std::uint32_t readU32(const unsigned char* p) {
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

// Reads one text: its length, its bytes, normalised to NFC when they are not.
template <class Source>
LongReadResult readText(Source& in, std::string& text, std::size_t most_bytes,
                        TextState (*check)(std::string_view), std::uint64_t& at) {
    // Set once, before the length is taken, so a fault in the length, the bytes or the characters
    // is reported at the start of the text's length field.
    at = in.offset();
    const unsigned char* length_bytes = in.take(2);
    if (!length_bytes) return LongReadResult::short_file;
    const std::size_t length = readU16(length_bytes);
    // Tested before the bytes are asked for: an impossible length is bad_content even where the
    // file also ends too soon, and take is not asked for more than the buffer is sized for.
    if (length > most_bytes) return LongReadResult::bad_content;
    const unsigned char* bytes = in.take(length);
    if (!bytes) return LongReadResult::short_file;
    text.assign(reinterpret_cast<const char*>(bytes), length);
    TextState state = check(text);
    // The second check is needed because the limits hold for the normalised form. U+0958, for one,
    // becomes two characters in NFC, so 255 of them pass the first check as not_nfc, grow to 510
    // and are then refused.
    if (state == TextState::not_nfc) {
        text = normalizeNfc(text);
        state = check(text); // NFC may make a text longer
    }
    return state == TextState::fine ? LongReadResult::done : LongReadResult::bad_content;
}

template <class Source>
LongReadResult readEntry(Source& in, StoredEntry& entry, std::uint64_t& at) {
    const LongReadResult item = readText(in, entry.item, item_bytes, checkItem, at);
    if (item != LongReadResult::done) return item;
    return readText(in, entry.pages, pages_bytes, checkPages, at);
}

// Takes the pieces in file order and sets `at` before each, so a return at any point leaves the
// offset of the piece at fault. `index` is filled as the walk goes and keeps what was read before
// a fault.
template <class Source> LongReadResult readAll(Source& in, StoredIndex& index, std::uint64_t& at) {
    at = in.offset();
    const unsigned char* signature = in.take(signature_size);
    if (!signature) return LongReadResult::short_file;
    if (std::memcmp(signature, long_signature, signature_size) != 0) return LongReadResult::foreign;

    at = in.offset();
    const unsigned char* version = in.take(2);
    if (!version) return LongReadResult::short_file;
    // Checked before anything further is read, since the meaning of all later bytes depends on the
    // version.
    if (readU16(version) != long_version) return LongReadResult::bad_version;

    at = in.offset();
    const unsigned char* settings = in.take(2);
    if (!settings) return LongReadResult::short_file;
    if (settings[0] > 1 || settings[1] > long_language_tag_bytes)
        return LongReadResult::bad_settings;
    // `settings` is still read after this take. That holds for a stream because its first refill
    // brings 64 KiB, or all there is, and signature, version, settings and tag lie within it, so a
    // take that succeeds here moves nothing. `at` stays on the sort rule, so an unknown tag is
    // reported there.
    const unsigned char* tag = in.take(settings[1]);
    if (!tag) return LongReadResult::short_file;
    const std::string_view language(reinterpret_cast<const char*>(tag), settings[1]);
    if (!isKnownLanguage(language)) return LongReadResult::bad_settings;
    index.settings.sort_rule =
        settings[0] == 0 ? SortRule::word_by_word : SortRule::letter_by_letter;
    index.settings.language = language;

    at = in.offset();
    // Four style bytes and the last page behind them. With the tag "de" they start at offset 14,
    // and the page number at 18.
    const unsigned char* style = in.take(8);
    if (!style) return LongReadResult::short_file;
    if (style[0] > 1 || style[1] > 1 || style[2] > 1 || style[3] > 1)
        return LongReadResult::bad_settings;
    const std::uint32_t last_page = readU32(style + 4);
    // Compared while still unsigned: 0xFFFFFFFF would turn into a negative int and slip under the
    // upper limit.
    if (last_page > static_cast<std::uint32_t>(highest_page)) return LongReadResult::bad_settings;
    ReferenceSettings& references = index.references;
    references.writing.range_style = style[0] == 0 ? RangeStyle::shortened : RangeStyle::whole;
    references.writing.join_runs = style[1] == 1;
    references.writing.see_also =
        style[2] == 0 ? SeeAlsoPlacement::after_pages : SeeAlsoPlacement::last_sub_entry;
    references.layout = style[3] == 0 ? Layout::indented : Layout::run_in;
    references.last_page = static_cast<int>(last_page);

    const LongReadResult recent = readEntry(in, index.recent, at);
    if (recent != LongReadResult::done) return recent;

    at = in.offset();
    const unsigned char* count_bytes = in.take(4);
    if (!count_bytes) return LongReadResult::short_file;
    // For a stream bytesAhead counts the buffered bytes only, so at most 16,384 entries are
    // reserved at first; the vector grows by itself beyond that.
    const std::uint32_t count = readU32(count_bytes);
    // Room for as many entries as the bytes at hand can hold, never more: the count may lie.
    index.entries.reserve(std::min<std::size_t>(count, in.bytesAhead() / least_entry_bytes));
    for (std::uint32_t i = 0; i < count; ++i) {
        // Read into a local first, so the list receives whole entries only; one that fails in its
        // pages is dropped along with its item.
        StoredEntry entry;
        const LongReadResult read = readEntry(in, entry, at);
        if (read != LongReadResult::done) return read;
        index.entries.push_back(std::move(entry));
    }
    at = in.offset();
    return in.atEnd() ? LongReadResult::done : LongReadResult::bad_content;
}

template <class Source> LongRead readFrom(Source& in) {
    LongRead read;
    read.result = readAll(in, read.index, read.offset);
    return read;
}

// Bytes on their way to a stream, written a buffer at a time.
class BufferedOut {
  public:
    explicit BufferedOut(std::FILE* fp) : fp_(fp), buffer_(new unsigned char[capacity]) {}
    void put(const void* bytes, std::size_t n) {
        // Flushing first keeps the order of the bytes when a piece larger than the buffer then
        // goes straight to the stream.
        if (capacity - used_ < n) flush();
        if (n > capacity) {
            failed_ |= std::fwrite(bytes, 1, n, fp_) != n;
            return;
        }
        std::memcpy(buffer_.get() + used_, bytes, n);
        used_ += n;
    }
    // Keeps the low 16 bits only. The texts written have passed isStorableEntry and so are at most
    // 4,092 bytes long; a caller with longer ones would write a wrong length.
    void putU16(std::size_t value) {
        const unsigned char bytes[2] = {static_cast<unsigned char>(value),
                                        static_cast<unsigned char>(value >> 8)};
        put(bytes, 2);
    }
    void putU32(std::uint32_t value) {
        const unsigned char bytes[4] = {
            static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
        put(bytes, 4);
    }
    void putText(std::string_view text) {
        putU16(text.size());
        put(text.data(), text.size());
    }
    // Writes what the buffer holds; false once any write failed.
    bool flush() {
        // A failure stays in `failed_`, and the buffer is emptied regardless so that later puts
        // have room. Callers can therefore write on and ask once at the end.
        if (used_ > 0) failed_ |= std::fwrite(buffer_.get(), 1, used_, fp_) != used_;
        used_ = 0;
        return !failed_;
    }

  private:
    static constexpr std::size_t capacity = std::size_t{64} << 10;
    std::FILE* fp_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
};

} // namespace

IndexFormat detectIndexFormat(std::span<const unsigned char> first_bytes) {
    // Guards both comparisons below, which read seven and eight bytes.
    if (first_bytes.size() < signature_size) return IndexFormat::foreign;
    if (std::memcmp(first_bytes.data(), classic_letters, sizeof classic_letters) == 0)
        return IndexFormat::classic;
    if (std::memcmp(first_bytes.data(), long_signature, signature_size) == 0)
        return IndexFormat::long_format;
    return IndexFormat::foreign;
}

LongRead readLongIndex(std::span<const unsigned char> bytes) {
    SpanSource in(bytes);
    return readFrom(in);
}

LongRead readLongIndex(std::FILE* fp) {
    StreamSource in(fp);
    return readFrom(in);
}

// Stricter than the reader, which mends a text that is not NFC: here it is refused, so what is
// written reads back unchanged.
bool isStorableEntry(const StoredEntry& entry) {
    return checkItem(entry.item) == TextState::fine && checkPages(entry.pages) == TextState::fine;
}

// The settings, the recent entry and the size of the list are checked before the first byte goes
// out, so those faults leave the stream untouched. The entries are checked as they are written: a
// fault there leaves the header, with the full count, and the entries before it in the stream.
LongWriteResult writeLongIndex(std::FILE* fp, const StoredIndex& index,
                               std::size_t* unstorable_place) {
    auto unstorable = [unstorable_place](std::size_t place) {
        if (unstorable_place) *unstorable_place = place;
        return LongWriteResult::unstorable;
    };
    const std::string& language = index.settings.language;
    if (language.size() > long_language_tag_bytes || !isKnownLanguage(language))
        return unstorable(0);
    if (!isStorableEntry(index.recent)) return unstorable(0);
    if (index.references.last_page < 0 || index.references.last_page > highest_page)
        return unstorable(0);
    if (index.entries.size() > UINT32_MAX) return unstorable(UINT32_MAX + std::size_t{1});

    BufferedOut out(fp);
    out.put(long_signature, signature_size);
    out.putU16(long_version);
    const unsigned char settings[2] = {
        static_cast<unsigned char>(index.settings.sort_rule == SortRule::word_by_word ? 0 : 1),
        static_cast<unsigned char>(language.size())};
    out.put(settings, 2);
    out.put(language.data(), language.size());
    const ReferenceSettings& references = index.references;
    // Each comparison gives 0 or 1, and these must be the values that readAll turns back into the
    // same settings.
    const unsigned char style[4] = {
        static_cast<unsigned char>(references.writing.range_style == RangeStyle::whole),
        static_cast<unsigned char>(references.writing.join_runs),
        static_cast<unsigned char>(references.writing.see_also == SeeAlsoPlacement::last_sub_entry),
        static_cast<unsigned char>(references.layout == Layout::run_in)};
    out.put(style, 4);
    out.putU32(static_cast<std::uint32_t>(references.last_page));
    out.putText(index.recent.item);
    out.putText(index.recent.pages);
    out.putU32(static_cast<std::uint32_t>(index.entries.size()));
    std::size_t place = 0;
    for (const StoredEntry& entry : index.entries) {
        // Counted up before the check, so the first entry of the list is place 1 and 0 stays free
        // for the recent entry and the settings.
        ++place;
        if (!isStorableEntry(entry)) {
            out.flush();
            return unstorable(place);
        }
        out.putText(entry.item);
        out.putText(entry.pages);
    }
    return out.flush() ? LongWriteResult::done : LongWriteResult::failed;
}

// The limits count code page 437 bytes, one for each character, not UTF-8 bytes: an item of 35
// letters "é" is 70 bytes of UTF-8 and still fits.
bool fitsClassic(const StoredEntry& entry) {
    return textFitsClassic(entry.item, classic_item_bytes) &&
           textFitsClassic(entry.pages, classic_pages_bytes);
}

bool fitsClassic(const StoredIndex& index) {
    // The whole list is walked last, only when the settings and the recent entry have passed.
    return isDefault(index.settings) && index.references == ReferenceSettings{} &&
           fitsClassic(index.recent) && firstEntryNotClassic(index) == 0;
}

std::size_t firstEntryNotClassic(const StoredIndex& index) {
    const auto unfit = std::find_if(index.entries.begin(), index.entries.end(),
                                    [](const StoredEntry& entry) { return !fitsClassic(entry); });
    return unfit == index.entries.end()
               ? 0
               : static_cast<std::size_t>(unfit - index.entries.begin()) + 1;
}

bool toClassicField(std::string_view text, std::span<unsigned char> field) {
    // An empty field is turned away first, as its size less one would wrap round to a huge limit.
    // The dry run then settles that the text fits before the field is touched; the byte held back
    // stays zero and closes the text.
    if (field.empty() || cp437Form(text, field.size() - 1, nullptr) < 0) return false;
    std::fill(field.begin(), field.end(), 0);
    cp437Form(text, field.size() - 1, field.data());
    return true;
}

std::string fromClassicField(std::span<const unsigned char> field) {
    return field.empty() ? std::string() : classicText(field.data(), field.size() - 1);
}

bool toClassicRecord(const StoredEntry& entry, ClassicRecord out) {
    // Built in a local record, because the item may fit and the pages not; `out` is written once
    // both have succeeded.
    std::array<unsigned char, classic_record_bytes> record{};
    const std::span<unsigned char> fields(record);
    if (!toClassicField(entry.item, fields.first(classic_item_bytes + 1)) ||
        !toClassicField(entry.pages, fields.subspan(classic_item_bytes + 1)))
        return false;
    std::copy(record.begin(), record.end(), out.begin());
    return true;
}

StoredEntry fromClassicRecord(ClassicRecordBytes record) {
    // The first 36 bytes are the item's field and the 30 behind them the pages'.
    return {fromClassicField(record.first(classic_item_bytes + 1)),
            fromClassicField(record.subspan(classic_item_bytes + 1))};
}

} // namespace kestralo
