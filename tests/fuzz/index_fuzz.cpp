// Fuzz target for the readers of the program's inputs. Most inputs go to the index file
// reader: whatever the bytes, loading them gives a consistent list in the entry order (the
// records sorted stably) with every text within the entry's limits, a piece after the last
// whole record is named as such, and merging them gives the list that linking them one by
// one gives, also when memory runs out part-way. An input whose first byte is 't', 'x',
// 'c' or 'm' hands the rest to the import reader of tsv, tsv restored exactly, csv or
// makeindex: whatever the bytes, every entry it gives has an item and texts within the
// entry's limits, and linking them gives a consistent list in the entry order. An input that
// begins with the long file's signature, or the rest of one whose first byte is 'l' behind
// that signature, goes to the long file reader: the bytes and a stream of them read the same,
// every text read is one the writer takes, and what was read written and read again is the
// same. Each classic record converted to an entry and back is the record as the classic
// writer packs it.
#include "indexfile.h"
#include "item_text.h"
#include "long_indexfile.h"
#include "merge.h"
#include "readers.h"
#include "store.h"
#include "store_testing.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

using namespace kestralo;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Whether an entry's texts are within the entry's limits of characters (a classic record
// may hold more carets than an entry has levels).
bool withinLimits(const Entry& e) {
    return charCount(e.description) <= static_cast<size_t>(item_max_chars) &&
           charCount(e.references) <= static_cast<size_t>(pages_max_chars);
}

// The list is whole: links both ways, the tail, the count, and the texts within limits.
void checkList(const EntryList& list, int total) {
    const Entry* previous = nullptr;
    int count = 0;
    for (const Entry* e = list.first; e; e = e->next) {
        check(e->prior == previous);
        check(withinLimits(*e));
        previous = e;
        ++count;
    }
    check(previous == list.last);
    check(count == total && count == list.size);
}

std::vector<std::string> texts(const EntryList& list) {
    std::vector<std::string> out;
    for (const Entry* e = list.first; e; e = e->next)
        out.push_back(e->description + '\0' + e->references);
    return out;
}

void checkSorted(const Entry* first) {
    for (const Entry* e = first; e && e->next; e = e->next)
        check(compareItems(e->description, e->next->description) <= 0);
}

// Packing what was read gives the bytes of the file up to each terminator, zeros after.
void checkPacked(const Entry* rec, const uint8_t* bytes) {
    unsigned char packed[record_bytes];
    check(packRecord(rec, packed));
    const int fields[2][2] = {{0, 36}, {36, 30}};
    for (const auto& f : fields) {
        size_t length = strnlen(reinterpret_cast<const char*>(packed + f[0]), f[1]);
        check(length < static_cast<size_t>(f[1]));
        check(std::memcmp(packed + f[0], bytes + f[0], length) == 0);
        for (int i = f[0] + static_cast<int>(length); i < f[0] + f[1]; ++i) check(packed[i] == 0);
    }
}

struct Input {
    std::FILE* fp;
    explicit Input(std::vector<uint8_t>& bytes)
        : fp(bytes.empty() ? nullptr : fmemopen(bytes.data(), bytes.size(), "rb")) {}
    ~Input() {
        if (fp) std::fclose(fp);
    }
};

// One import reader over `bytes`, its messages dropped. `exact` puts the entries straight
// onto a list in the order of the input, as import --exact does.
void readImport(void (*reader)(std::string_view, const ImportSource&), std::string_view bytes,
                bool exact) {
    static std::FILE* const messages = std::fopen("/dev/null", "w");
    EntryList list;
    int total = 0;
    {
        ImportResult result;
        if (exact) result.in_order = &list;
        reader(bytes, {"input", messages, result});
        check(result.errors > 0 || !result.out_of_memory);
        for (const Entry* rec : result.entries) {
            check(rec != nullptr);
            check(!rec->description.empty());
            check(withinLimits(*rec) && levelCount(rec->description) <= max_levels);
        }
        if (exact) {
            total = list.size;
        } else {
            // As import adds them: linking takes the records, and may free some into others.
            total = linkAll(list, result.entries);
            result.entries.clear();
            checkSorted(list.first);
        }
    }
    checkList(list, total);
    freeList(list);
}

bool sameIndex(const StoredIndex& a, const StoredIndex& b) {
    return a.settings.sort_rule == b.settings.sort_rule &&
           a.settings.language == b.settings.language && a.references == b.references &&
           a.recent == b.recent && a.entries == b.entries;
}

// The bytes of a long file written from `index`.
std::vector<unsigned char> writeLong(const StoredIndex& index) {
    char* buffer = nullptr;
    size_t length = 0;
    std::FILE* fp = open_memstream(&buffer, &length);
    check(fp != nullptr);
    check(writeLongIndex(fp, index) == LongWriteResult::done);
    std::fclose(fp);
    std::vector<unsigned char> bytes(buffer, buffer + length);
    std::free(buffer);
    return bytes;
}

void readLong(std::vector<uint8_t>& bytes) {
    const LongRead read = readLongIndex(std::span<const unsigned char>(bytes));
    check(read.offset <= bytes.size());
    check(read.index.entries.capacity() <= bytes.size() / 4 + 1);
    for (const StoredEntry& entry : read.index.entries) check(isStorableEntry(entry));
    {
        Input in(bytes);
        const LongRead streamed = readLongIndex(in.fp);
        check(streamed.result == read.result && streamed.offset == read.offset);
        check(sameIndex(streamed.index, read.index));
    }
    if (read.result != LongReadResult::done) return;
    check(read.offset == bytes.size());
    check(isStorableEntry(read.index.recent));
    // Written and read again, the index is the same, and so are its bytes written again.
    std::vector<unsigned char> written = writeLong(read.index);
    const LongRead again = readLongIndex(std::span<const unsigned char>(written));
    check(again.result == LongReadResult::done && sameIndex(again.index, read.index));
    check(writeLong(again.index) == written);
    // An index that fits the classic file goes there and back unchanged.
    check(fitsClassic(read.index) ==
          (read.index.settings.sort_rule == SortRule::word_by_word &&
           read.index.settings.language.empty() && read.index.references == ReferenceSettings{} &&
           fitsClassic(read.index.recent) && firstEntryNotClassic(read.index) == 0));
    for (const StoredEntry& entry : read.index.entries) {
        unsigned char record[classic_record_bytes];
        check(toClassicRecord(entry, record) == fitsClassic(entry));
        if (fitsClassic(entry)) check(fromClassicRecord(record) == entry);
    }
}

// The record's bytes taken as an entry and made a record again: the record as packRecord
// makes it of what the classic reader read.
void checkClassicRecord(const uint8_t* bytes) {
    const StoredEntry entry = fromClassicRecord(ClassicRecordBytes(bytes, classic_record_bytes));
    check(fitsClassic(entry));
    unsigned char back[classic_record_bytes];
    check(toClassicRecord(entry, back));
    Entry rec{};
    unpackRecord(bytes, rec);
    unsigned char packed[record_bytes];
    packRecord(&rec, packed);
    check(std::memcmp(back, packed, record_bytes) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0) {
        const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
        switch (data[0]) {
        case 't': readImport(readTsv, rest, false); return 0;
        case 'x': readImport(readTsv, rest, true); return 0;
        case 'c': readImport(readCsv, rest, false); return 0;
        case 'm': readImport(readMakeindex, rest, false); return 0;
        case 'l': {
            std::vector<uint8_t> bytes(std::begin(long_signature), std::end(long_signature));
            bytes.insert(bytes.end(), rest.begin(), rest.end());
            readLong(bytes);
            return 0;
        }
        default: break;
        }
    }
    std::vector<uint8_t> bytes(data, data + size);
    const IndexFormat format = detectIndexFormat(std::span<const unsigned char>(data, size));
    if (format == IndexFormat::long_format) {
        readLong(bytes);
        return 0;
    }
    Input in(bytes);
    if (!in.fp) return 0;
    ReadResult signature = readSignature(in.fp);
    check(signature != read_short || size < signature_bytes);
    if (signature != read_done) return 0;
    Entry recent{};
    if (!readRecord(in.fp, &recent)) {
        check(size < header_bytes);
        return 0;
    }
    checkPacked(&recent, data + signature_bytes);
    check(format == IndexFormat::classic);
    const int records = static_cast<int>((size - header_bytes) / record_bytes);
    // A piece shorter than a record after the last whole one is named, never read.
    const ReadResult whole = (size - header_bytes) % record_bytes ? read_cut_short : read_done;

    // Loading: every whole record, sorted stably.
    EntryList loaded;
    int total = 0;
    check(appendRecords(in.fp, loaded, &total) == whole);
    checkList(loaded, total);
    check(total == records);
    // The same records read one by one, as the most recent entry is read.
    std::fseek(in.fp, header_bytes, SEEK_SET);
    std::vector<Entry> read(records);
    for (Entry& r : read) check(readRecord(in.fp, &r));
    Entry beyond{};
    check(!readRecord(in.fp, &beyond)); // a trailing piece shorter than a record is none
    std::vector<int> order(records);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compareItems(read[a].description, read[b].description) < 0;
    });
    int n = 0;
    for (const Entry* e = loaded.first; e; e = e->next, ++n)
        checkPacked(e, data + header_bytes + order[n] * record_bytes);
    for (int i = -1; i < records; ++i) checkClassicRecord(data + header_bytes + i * record_bytes);

    // Merging, against linking the records one by one in file order.
    EntryList one_by_one;
    int linked = 0;
    for (const Entry& r : read) {
        Entry* rec = newRecord();
        *rec = r;
        linked += link(one_by_one, rec);
    }

    // Merging the same records into the loaded list and into an empty one.
    std::fseek(in.fp, header_bytes, SEEK_SET);
    EntryList sorted;
    int merged = 0;
    check(linkRecords(in.fp, sorted, &merged) == whole);
    checkList(sorted, merged);
    checkSorted(sorted.first);
    check(merged == linked && texts(sorted) == texts(one_by_one));

    // Memory running out part-way keeps a whole list of what was read before.
    int allowed = records > 0 ? static_cast<int>(data[size - 1]) % (records + 1) : 0;
    std::fseek(in.fp, header_bytes, SEEK_SET);
    failAllocationAfter(allowed);
    EntryList part;
    int partial = 0;
    ReadResult cut = linkRecords(in.fp, part, &partial);
    failAllocationAfter(-1);
    check(cut == (allowed < records ? read_no_memory : whole));
    checkList(part, partial);
    checkSorted(part.first);

    freeList(loaded);
    freeList(one_by_one);
    freeList(sorted);
    freeList(part);
    return 0;
}
