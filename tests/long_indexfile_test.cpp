// The long index file: its layout, round trips through a stream and through bytes, what
// the reader refuses, and the way to and from the classic file.
#include "case_names.h"
#include "cp437.h"
#include "file_bytes.h"
#include "harness.h"
#include "indexfile.h"
#include "long_indexfile.h"
#include "store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace kestralo;
using kestralo::test::caseName;

namespace {

// Only a view: the span points into the caller's string and copies nothing, so that string has to
// outlive it.
std::span<const unsigned char> asBytes(std::string_view bytes) {
    return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

// What the writer puts into a stream; the test fails on a write that does not succeed.
std::string writtenBytes(const StoredIndex& index) {
    // tmpfile opens for update, so the stream that is written can be read back and vanishes when
    // closed. It starts empty at position 0, which makes the ftell after the write the length of
    // what was written.
    std::FILE* fp = std::tmpfile();
    EXPECT_EQ(writeLongIndex(fp, index), LongWriteResult::done);
    std::string bytes(static_cast<std::size_t>(std::ftell(fp)), '\0');
    // Stdio asks for a reposition between writing and reading on one stream, and the read has to
    // start at the first byte in any case.
    std::rewind(fp);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), fp), bytes.size());
    std::fclose(fp);
    return bytes;
}

// The bytes read back through a stream, which must come to what the bytes themselves give.
LongRead readBoth(const std::string& bytes) {
    // Every malformed case and most round trips come through here, so a fault that the two readers
    // judge differently shows up without a test of its own. The settings and the recent entry are
    // not compared here; expectSame looks at those, in the direct result.
    LongRead direct = readLongIndex(asBytes(bytes));
    std::string copy = bytes;
    // fmemopen wants a writable buffer, hence the copy, and may refuse one of zero bytes, so the
    // empty case reads an empty temporary file instead. The copy must live until the stream is
    // closed.
    std::FILE* fp = copy.empty() ? std::tmpfile() : fmemopen(copy.data(), copy.size(), "rb");
    LongRead streamed = readLongIndex(fp);
    std::fclose(fp);
    EXPECT_EQ(streamed.result, direct.result);
    EXPECT_EQ(streamed.offset, direct.offset);
    EXPECT_EQ(streamed.index.entries, direct.index.entries);
    return direct;
}

std::string repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Compares part by part, so a failure tells which part of the index was lost.
void expectSame(const StoredIndex& read, const StoredIndex& written) {
    EXPECT_EQ(read.settings.sort_rule, written.settings.sort_rule);
    EXPECT_EQ(read.settings.language, written.settings.language);
    EXPECT_EQ(read.recent, written.recent);
    EXPECT_EQ(read.entries, written.entries);
    EXPECT_TRUE(read.references == written.references);
}

TEST(LongIndexFile, LayoutByteByByte) {
    // The members stand here as settings, recent entry, entries, references' settings. The file
    // has another order: the references' settings come right after the main ones, ahead of the
    // recent entry.
    StoredIndex index{
        {SortRule::letter_by_letter, "pl"},
        {"Łódź", "7"},
        {{"a^b", ""}},
        {{RangeStyle::whole, true, SeeAlsoPlacement::last_sub_entry}, Layout::run_in, 480}};
    // Pieces with zero bytes are given an explicit length, as a bare literal would end at its
    // first zero. Numbers have the low byte first: 480 is 0x01E0, so E0 01 00 00. Text lengths
    // count bytes, not letters: the four letters of "Łódź" take 2 + 2 + 1 + 2 = 7. The language
    // tag has a length of one byte, the other texts of two.
    const std::string expected = std::string("KESTIDX\x1A", 8) + std::string("\x01\x00", 2) +
                                 "\x01\x02pl" +                        // settings
                                 std::string("\x01\x01\x01\x01", 4) +  // the references'
                                 std::string("\xE0\x01\x00\x00", 4) +  // the last page: 480
                                 std::string("\x07\x00", 2) + "Łódź" + // recent item
                                 std::string("\x01\x00", 2) + "7" +    // recent pages
                                 std::string("\x01\x00\x00\x00", 4) +  // count
                                 std::string("\x03\x00", 2) + "a^b" + std::string(2, '\0');
    EXPECT_EQ(writtenBytes(index), expected);
}

TEST(LongIndexFile, RoundTripOfLongTextsInManyScriptsAndSettings) {
    StoredIndex index;
    index.settings = {SortRule::letter_by_letter, "sr_Latn"};
    index.recent = {"Ἀθῆναι^Ἀκρόπολις", "12–14"};
    index.entries = {
        {"", ""},
        {"Mercator@Mercator, Gerardus", "101, 230n"},
        {"at@@@", "5"},
        {"Москва^Кремль^Успенский собор^иконостас", "3–7, 19"},
        {"Żółć^gęślą jaźń", std::string(1023, '9')},
        {repeat("ą", 127) + "^" + repeat("ω", 127), repeat("ж", 1023)},
        {"Straße@Strasse", "ii, xiv–xvi"},
    };
    // Guards the entry at both limits: 127 + 1 + 127 is 255 characters, but 254 + 1 + 254 bytes,
    // since each Greek or Polish letter here takes two. Its pages are 1,023 characters in 2,046
    // bytes. Inserting an entry before it shifts the index 5.
    ASSERT_EQ(index.entries[5].item.size(), 509u);
    for (int i = 0; i < 20000; ++i)
        index.entries.push_back({"Fruit^apples " + std::to_string(i), std::to_string(i)});
    const std::string bytes = writtenBytes(index);
    const LongRead read = readBoth(bytes); // the stream crosses many buffer ends
    ASSERT_EQ(read.result, LongReadResult::done);
    // The offset of a complete read is the end of the file, so no byte was left over.
    EXPECT_EQ(read.offset, bytes.size());
    expectSame(read.index, index);
}

TEST(LongIndexFile, StreamIsReadFromWhereItStands) {
    StoredIndex index{{}, {}, {{"a", "1"}}, {}};
    std::string bytes = "junk" + writtenBytes(index);
    std::FILE* fp = fmemopen(bytes.data(), bytes.size(), "rb");
    // Skips the four bytes of "junk". A reader that rewound the stream first would meet them
    // instead of the signature and fail.
    ASSERT_EQ(std::fseek(fp, 4, SEEK_SET), 0);
    const LongRead read = readLongIndex(fp);
    std::fclose(fp);
    EXPECT_EQ(read.result, LongReadResult::done);
    EXPECT_EQ(read.index.entries, index.entries);
}

// A long file built piece by piece, to make the faults the writer never makes.
struct Builder {
    std::string bytes = std::string("KESTIDX\x1A", 8);
    Builder& raw(std::string_view piece) {
        bytes += piece;
        return *this;
    }
    // Low byte first: 1021 is 0x03FD and becomes FD 03. Bits above the sixteenth are dropped
    // without notice.
    Builder& u16(unsigned value) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
        return *this;
    }
    Builder& u32(std::uint32_t value) {
        // The cast keeps the low eight bits of each shifted value, so the bytes go out lowest
        // first: 100000 is 0x000186A0 and becomes A0 86 01 00.
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(value >> shift);
        return *this;
    }
    // The length is the size in bytes and always matches the text. A case that needs a wrong
    // length writes it with u16 and adds the bytes with raw.
    Builder& text(std::string_view text) {
        return u16(static_cast<unsigned>(text.size())).raw(text);
    }
    Builder& entry(std::string_view item, std::string_view pages) { return text(item).text(pages); }
    // Version 1, the default settings, an empty recent entry.
    static Builder head() {
        Builder b;
        // After the signature and the version come two zeros for the sort rule and the tag's
        // length, four for the references' settings, four for the last page and four for the two
        // empty texts: 24 bytes in all. The count is left to the caller, so that a case can omit
        // it or make it wrong.
        b.u16(1).raw(std::string(2 + 4, '\0')).u32(0).entry("", "");
        return b;
    }
    static std::string one(std::string_view item, std::string_view pages) {
        // The calls return references to the temporary Builder; its bytes are copied into the
        // result before it goes away.
        return head().u32(1).entry(item, pages).bytes;
    }
};

TEST(LongIndexFile, TextsNotInNfcAreReadNormalised) {
    // "e" and a combining acute; the Angstrom sign, whose NFC is "Å".
    const LongRead read = readBoth(Builder::one("Cafe\xCC\x81", "\xE2\x84\xAB"));
    ASSERT_EQ(read.result, LongReadResult::done);
    ASSERT_EQ(read.index.entries.size(), 1u);
    EXPECT_EQ(read.index.entries[0], (StoredEntry{"Café", "Å"}));
}

// A row that leaves out entries_read expects that no entry was kept.
struct MalformedCase {
    const char* name;
    std::string bytes;
    LongReadResult result;
    std::size_t entries_read = 0;
};

// Has to stay above malformed_cases, which cuts its rows from it: within one source file such
// globals are initialised in the order they are defined. Each entry takes 2 + 1 + 2 + 1 = 6 bytes,
// so the second starts at 34 and the whole is 40 bytes long.
const std::string good_two = Builder::head().u32(2).entry("a", "1").entry("b", "2").bytes;
// Where the second entry starts in good_two: the header, the count and the first entry.
const std::size_t second_entry = 8 + 2 + 2 + 8 + 4 + 4 + 6;

// Rows that add good_two.substr(10) swap the signature and version and keep the rest valid, so
// only the version can be at fault. A length beyond its limit is bad_content even when the bytes
// are missing, as with 0xFFFF for the pages; a permitted length without its bytes is short_file.
// An item may have 255 characters of at most four bytes, 1,020 in all, so 1,021 is already too
// long. Five levels are no fault, and that row expects done.
const MalformedCase malformed_cases[] = {
    {"empty", "", LongReadResult::short_file},
    {"signature_cut", "KESTI", LongReadResult::short_file},
    {"classic_file", std::string("ELORVAN\0", 8) + std::string(66, '\0'), LongReadResult::foreign},
    {"signature_eighth_byte", std::string("KESTIDX\0", 8) + good_two.substr(8),
     LongReadResult::foreign},
    {"version_cut", "KESTIDX\x1A\x01", LongReadResult::short_file},
    {"version_0", Builder().u16(0).bytes + good_two.substr(10), LongReadResult::bad_version},
    {"version_2", Builder().u16(2).bytes + good_two.substr(10), LongReadResult::bad_version},
    {"sort_rule_2", Builder().u16(1).raw(std::string("\x02\x00", 2)).entry("", "").u32(0).bytes,
     LongReadResult::bad_settings},
    {"tag_too_long",
     Builder().u16(1).raw(std::string("\x00\x41", 2)).raw(std::string(65, 'a')).bytes,
     LongReadResult::bad_settings},
    {"unknown_language", Builder().u16(1).raw(std::string("\x00\x05", 2)).raw("xx_YY").bytes,
     LongReadResult::bad_settings},
    {"language_in_other_case", Builder().u16(1).raw(std::string("\x00\x02", 2)).raw("DE").bytes,
     LongReadResult::bad_settings},
    {"tag_cut", Builder().u16(1).raw(std::string("\x00\x05", 2)).raw("sr_L").bytes,
     LongReadResult::short_file},
    {"range_style_2", Builder().u16(1).raw(std::string("\x00\x00\x02\x00\x00\x00", 6)).u32(0).bytes,
     LongReadResult::bad_settings},
    {"layout_2", Builder().u16(1).raw(std::string("\x00\x00\x00\x00\x00\x02", 6)).u32(0).bytes,
     LongReadResult::bad_settings},
    {"last_page_past_the_highest", Builder().u16(1).raw(std::string(6, '\0')).u32(100000).bytes,
     LongReadResult::bad_settings},
    {"references_settings_cut", Builder().u16(1).raw(std::string(5, '\0')).bytes,
     LongReadResult::short_file},
    {"count_missing", Builder::head().bytes, LongReadResult::short_file},
    {"count_beyond_the_bytes", Builder::head().u32(0xFFFFFFFF).entry("a", "1").bytes,
     LongReadResult::short_file, 1},
    {"cut_in_a_length", good_two.substr(0, second_entry + 1), LongReadResult::short_file, 1},
    {"cut_in_a_text", good_two.substr(0, good_two.size() - 1), LongReadResult::short_file, 1},
    {"byte_after_the_last_entry", good_two + '\0', LongReadResult::bad_content, 2},
    {"item_length_past_its_bytes",
     Builder::head().u32(1).u16(1021).raw(std::string(1021, 'a')).bytes,
     LongReadResult::bad_content},
    {"pages_length_past_its_bytes", Builder::head().u32(1).text("a").u16(0xFFFF).bytes,
     LongReadResult::bad_content},
    {"item_of_256_characters", Builder::one(std::string(256, 'a'), ""),
     LongReadResult::bad_content},
    {"item_of_256_two_byte_characters", Builder::one(repeat("é", 256), ""),
     LongReadResult::bad_content},
    {"pages_of_1024_characters", Builder::one("a", std::string(1024, '1')),
     LongReadResult::bad_content},
    {"item_of_5_levels", Builder::one("a^b^c^d^e", ""), LongReadResult::done, 1},
    {"stray_continuation_byte", Builder::one("a\x80", ""), LongReadResult::bad_content},
    {"truncated_sequence", Builder::one("\xE2\x82", ""), LongReadResult::bad_content},
    {"overlong_form", Builder::one("\xC0\xAF", ""), LongReadResult::bad_content},
    {"surrogate", Builder::one("\xED\xA0\x80", ""), LongReadResult::bad_content},
    {"past_10FFFF", Builder::one("\xF4\x90\x80\x80", ""), LongReadResult::bad_content},
    {"escape_in_pages", Builder::one("a", "1\x1B[2J"), LongReadResult::bad_content},
    {"zero_byte_in_item", Builder::one(std::string("a\0b", 3), ""), LongReadResult::bad_content},
    {"c1_control", Builder::one("a\xC2\x85", ""), LongReadResult::bad_content},
    {"bad_recent_entry",
     Builder().u16(1).raw(std::string(2 + 4, '\0')).u32(0).entry("\xFF", "").u32(0).bytes,
     LongReadResult::bad_content},
};

struct MalformedFile : ::testing::TestWithParam<MalformedCase> {};

// An entry takes at least four bytes, its two lengths, which is where the bound on the capacity
// comes from. The case count_beyond_the_bytes claims 4,294,967,295 entries in 34 bytes and may
// have room for 34 / 4 + 1 = 9 at most; reserving by the claimed count would break this.
TEST_P(MalformedFile, IsRefusedWithItsResultKeepingWhatCameBefore) {
    const MalformedCase& c = GetParam();
    const LongRead read = readBoth(c.bytes);
    EXPECT_EQ(read.result, c.result);
    EXPECT_EQ(read.index.entries.size(), c.entries_read);
    EXPECT_LE(read.offset, c.bytes.size());
    // Nothing is made ready for entries that are not there.
    EXPECT_LE(read.index.entries.capacity(), c.bytes.size() / 4 + 1);
}

// caseName gives each row its part of the test's name, and googletest requires these to be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Reader, MalformedFile, ::testing::ValuesIn(malformed_cases),
                         caseName<MalformedCase>);

TEST(LongIndexFile, TheOffsetOfAFaultIsWhereItsPieceStarts) {
    std::string bytes = good_two;
    bytes[second_entry] = 0x10; // the second item's length, 1,040 bytes
    bytes[second_entry + 1] = 0x04;
    const LongRead read = readBoth(bytes);
    EXPECT_EQ(read.result, LongReadResult::bad_content);
    // The offset is that of the length's first byte, 34, not 36, where the reader stands once it
    // has read the length.
    EXPECT_EQ(read.offset, second_entry);
    ASSERT_EQ(read.index.entries.size(), 1u);
    EXPECT_EQ(read.index.entries[0], (StoredEntry{"a", "1"}));
}

TEST(LongIndexFile, WriterRefusesWhatTheReaderWould) {
    // The place is 0 for a fault in the settings, the references' settings or the recent entry,
    // and otherwise the number of the entry counted from 1: the fourth case fails in its second
    // entry and gives 2.
    struct Case {
        StoredIndex index;
        std::size_t place;
    } cases[] = {
        {{{SortRule::word_by_word, "xx"}, {}, {}, {}}, 0},
        {{{}, {}, {}, {{}, Layout::indented, highest_page + 1}}, 0},
        {{{}, {std::string(256, 'x'), ""}, {}, {}}, 0},
        {{{}, {}, {{"a", "1"}, {"b", std::string(1024, '1')}}, {}}, 2},
        {{{}, {}, {{"Cafe\xCC\x81", ""}}, {}}, 1}, // not NFC
        {{{}, {}, {{"a\tb", ""}}, {}}, 1},
    };
    for (const Case& c : cases) {
        std::FILE* fp = std::tmpfile();
        // No case expects 99, so a writer that leaves the place unset fails the comparison.
        std::size_t place = 99;
        EXPECT_EQ(writeLongIndex(fp, c.index, &place), LongWriteResult::unstorable);
        EXPECT_EQ(place, c.place);
        std::fclose(fp);
    }
    // The limits count characters, not bytes: 255 letters of two bytes are 510 bytes and pass, one
    // letter more does not.
    EXPECT_TRUE(isStorableEntry({repeat("ω", 255), repeat("ж", 1023)}));
    EXPECT_FALSE(isStorableEntry({repeat("ω", 256), ""}));
    EXPECT_TRUE(isStorableEntry({"a^b^c^d^e", ""})); // as a classic file may hold it
}

TEST(LongIndexFile, AFailedWriteIsSaid) {
    // On Linux every write to this device fails for lack of space, though the open succeeds.
    std::FILE* fp = std::fopen("/dev/full", "wb");
    ASSERT_NE(fp, nullptr);
    StoredIndex index;
    // Stdio may hold a short file in its buffer and report the error only at the close, after the
    // result was checked. These entries take 20 bytes each, 400,000 in all, which should not fit a
    // usual buffer.
    index.entries.assign(20000, {"Fruit^apples", "1-10"});
    EXPECT_EQ(writeLongIndex(fp, index), LongWriteResult::failed);
    std::fclose(fp);
}

TEST(IndexFormat, IsToldByTheFirstBytes) {
    // All eight bytes must be there, even for the classic format, whose eighth may be anything:
    // "ELORVAN" alone is foreign. The long signature has to match in its eighth byte too.
    const struct {
        std::string bytes;
        IndexFormat format;
    } cases[] = {
        {std::string("ELORVAN\0", 8), IndexFormat::classic},
        {"ELORVANx", IndexFormat::classic}, // the classic reader compares the letters only
        {"KESTIDX\x1A", IndexFormat::long_format},
        {std::string("KESTIDX\0", 8), IndexFormat::foreign},
        {"elorvan!", IndexFormat::foreign},
        {"ELORVAN", IndexFormat::foreign},
        {"", IndexFormat::foreign},
    };
    for (const auto& c : cases) EXPECT_EQ(detectIndexFormat(asBytes(c.bytes)), c.format) << c.bytes;
    // The index reader knows the long signature; a file of nothing more is cut short.
    std::string bytes(reinterpret_cast<const char*>(long_signature), 8);
    std::FILE* fp = fmemopen(bytes.data(), bytes.size(), "rb");
    EXPECT_EQ(readSignature(fp), read_done);
    // The first call has used up the signature, so the second needs the stream back at its start.
    // With a head to fill, the reader needs more than these eight bytes.
    std::rewind(fp);
    IndexHead head;
    EXPECT_EQ(readSignature(fp, &head), read_short);
    std::fclose(fp);
}

struct FitCase {
    const char* name;
    StoredEntry entry;
    bool fits;
};

// The limits are 35 and 29 bytes of code page 437, not of UTF-8, with one byte more in each field
// for the terminator. Besides the length, each character must have a place in that code page, and
// control characters have none, although the glyphs shown for them do.
const FitCase fit_cases[] = {
    {"item_of_35", {std::string(35, 'a'), ""}, true},
    {"item_of_36", {std::string(36, 'a'), ""}, false},
    {"pages_of_29", {"a", std::string(29, '1')}, true},
    {"pages_of_30", {"a", std::string(30, '1')}, false},
    {"item_of_35_accented", {repeat("é", 35), ""}, true}, // 70 bytes of UTF-8, 35 of 437
    {"item_of_36_accented", {repeat("é", 36), ""}, false},
    {"greek_of_437", {"αßΓπΣσµτΦΘΩδ", "½"}, true},
    {"box_and_control_glyphs", {"☺♪╬⌂", "\xC2\xA0"}, true},
    {"euro_sign", {"5 €", ""}, false},
    {"polish_letter", {"Łódź", ""}, false},
    {"en_dash_in_pages", {"a", "12–14"}, false}, // typing folds it, saving must not
    {"curly_quote", {"‘a’", ""}, false},
    {"control_character", {"a\x01", ""}, false},
    {"zero_byte", {std::string("a\0", 2), ""}, false},
    {"not_utf8", {"caf\x82", ""}, false},
};

struct ClassicFit : ::testing::TestWithParam<FitCase> {};

TEST_P(ClassicFit, IsWhetherTheRecordReadsBackTheSame) {
    const FitCase& c = GetParam();
    EXPECT_EQ(fitsClassic(c.entry), c.fits);
    unsigned char record[classic_record_bytes];
    // A mark to tell by: a refused entry must leave the record as it was, and 0x55 still in the
    // first byte shows it.
    std::memset(record, 0x55, sizeof record);
    ASSERT_EQ(toClassicRecord(c.entry, record), c.fits);
    if (c.fits) {
        EXPECT_EQ(fromClassicRecord(record), c.entry);
    } else {
        EXPECT_EQ(record[0], 0x55); // untouched
    }
    // The entry under test comes third after two that fit, so the answer is 3 when it does not fit
    // and 0, meaning none, when it does.
    StoredIndex index{{}, {}, {{"a", "1"}, {"b", "2"}, c.entry}, {}};
    EXPECT_EQ(fitsClassic(index), c.fits);
    EXPECT_EQ(firstEntryNotClassic(index), c.fits ? 0u : 3u);
}

INSTANTIATE_TEST_SUITE_P(Entries, ClassicFit, ::testing::ValuesIn(fit_cases), caseName<FitCase>);

TEST(ClassicFit, NeedsTheDefaultSettingsAndAFittingRecentEntry) {
    StoredIndex index{{}, {"a", "1"}, {{"b", "2"}}, {}};
    EXPECT_TRUE(fitsClassic(index));
    index.settings.sort_rule = SortRule::letter_by_letter;
    EXPECT_FALSE(fitsClassic(index));
    // Replaces both settings, which puts the sort rule back to its default and leaves the language
    // as the only obstacle. The next step likewise clears the settings before it spoils the recent
    // entry.
    index.settings = {SortRule::word_by_word, "de"};
    EXPECT_FALSE(fitsClassic(index));
    index.settings = {};
    index.recent.item = std::string(36, 'a');
    EXPECT_FALSE(fitsClassic(index));
    // So a 0 from firstEntryNotClassic does not by itself mean that the index fits the classic
    // file; fitsClassic also looks at the settings and the recent entry.
    EXPECT_EQ(firstEntryNotClassic(index), 0u); // the list itself fits
}

TEST(ClassicRecord, EveryByteComesBackAndTheTailIsZeros) {
    // Starts at 1 because a zero byte ends the text. The item begins at byte 0 and the pages at
    // byte 36, with two bytes there to see a value next to itself as well.
    for (int byte = 1; byte < 256; ++byte) {
        unsigned char record[classic_record_bytes] = {};
        record[0] = static_cast<unsigned char>(byte);
        record[36] = static_cast<unsigned char>(byte);
        record[37] = static_cast<unsigned char>(byte);
        const StoredEntry entry = fromClassicRecord(record);
        // Left unset on purpose of the comparison below: it covers the whole record, so
        // toClassicRecord has to write the zeros of the tail itself.
        unsigned char back[classic_record_bytes];
        ASSERT_TRUE(toClassicRecord(entry, back)) << byte;
        EXPECT_EQ(std::memcmp(back, record, sizeof record), 0) << byte;
        // Each character that a classic record yields is in NFC already, so the long writer, which
        // refuses other forms, can take it.
        EXPECT_EQ(normalizeNfc(entry.item), entry.item) << byte;
    }
    // Another program's record: bytes after each terminator, a field without one.
    unsigned char record[classic_record_bytes];
    // The item ends at the zero in byte 3 and what follows is dropped. The pages have no
    // terminator in their 30 bytes, so the last byte gives way to it and 29 are kept.
    std::memset(record, 'x', sizeof record);
    record[3] = '\0';
    const StoredEntry entry = fromClassicRecord(record);
    EXPECT_EQ(entry, (StoredEntry{"xxx", std::string(29, 'x')}));
}

// Packs test entries into a list and writes them with the classic writer.
void writeClassic(const std::string& path, const Entry& recent,
                  const std::vector<std::pair<const char*, const char*>>& texts) {
    EntryList list;
    for (const auto& [item, pages] : texts) {
        // The list takes the record over, and freeList releases it with the others. The recent
        // entry stays outside the list and belongs to the caller.
        Entry* rec = newRecord();
        // The texts are given as the classic file holds them.
        rec->description = cp437ToUtf8(item);
        rec->references = cp437ToUtf8(pages);
        appendRecord(list, rec);
    }
    // A failed ASSERT leaves only this helper, not the test that called it, which goes on and then
    // fails on the file it reads.
    ASSERT_EQ(writeIndexPath(path, list.first, &recent), write_done);
    freeList(list);
}

TEST(ClassicRecord, AClassicFileComesBackByteForByte) {
    // Must exist before the write: the file is written under a bare name and then found in this
    // directory.
    kestralo::test::TempDir dir;
    const Entry recent{cp437ToUtf8("Caf\x82"), "12", nullptr, nullptr};
    // Two literals are split because a hex escape takes in every hex digit after it: "\xE1e" and
    // "\xFF2" would each be read as one escape. The last row fills both fields, with 35 and 29
    // characters.
    writeClassic("A.IDX", recent,
                 {{"Aesop", "3"},
                  {"Caf\x82 au lait", "4, 9"},
                  {"Fruit^apples", "ii"},
                  {"Mercator@Mercator, Gerardus", "101"},
                  {"Stra\xE1"
                   "e",
                   "1\xFF"
                   "2"},
                  {"\x01 smile \x0D", "\xAB"},
                  {"abcdefghijklmnopqrstuvwxyz012345678", "abcdefghijklmnopqrstuvwxyz012"}});
    const std::string file = kestralo::test::readFile(dir.path / "A.IDX");
    // The signature, then eight records of equal size: the recent entry and the seven entries.
    ASSERT_EQ(file.size(), 8 + 8 * classic_record_bytes);
    ASSERT_EQ(detectIndexFormat(asBytes(file)), IndexFormat::classic);

    StoredIndex index;
    // Place 0 is the recent entry, 1 to 7 are the entries. The result points into `file`, which
    // has to stay unchanged while it is used.
    auto record = [&](std::size_t place) {
        return ClassicRecordBytes(
            asBytes(file).subspan(8 + place * classic_record_bytes).first<classic_record_bytes>());
    };
    index.recent = fromClassicRecord(record(0));
    for (std::size_t place = 1; place < 8; ++place)
        index.entries.push_back(fromClassicRecord(record(place)));
    EXPECT_EQ(index.recent, (StoredEntry{"Café", "12"}));
    EXPECT_EQ(index.entries[4], (StoredEntry{"Straße", "1\u00A02"}));
    EXPECT_EQ(index.entries[5].item, "☺ smile ♪");
    ASSERT_TRUE(fitsClassic(index));

    std::string back = file.substr(0, 8);
    // A failed ASSERT here leaves only the lambda; the record is then missing from `back`, and the
    // comparison with the file fails too.
    auto append = [&back](const StoredEntry& entry) {
        unsigned char bytes[classic_record_bytes];
        ASSERT_TRUE(toClassicRecord(entry, bytes));
        back.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    };
    append(index.recent);
    for (const StoredEntry& entry : index.entries) append(entry);
    EXPECT_EQ(back, file);

    // And through the long file and back again.
    const LongRead read = readBoth(writtenBytes(index));
    ASSERT_EQ(read.result, LongReadResult::done);
    expectSame(read.index, index);
}

} // namespace
