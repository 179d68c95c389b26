#include "indexfile.h"

#include "dosfs.h"
#include "merge.h"
#include "store.h"

#include "cp437.h"
#include "long_indexfile.h"

#include <cstring>
#include <vector>

namespace kestralo {

namespace {

constexpr int item_bytes = classic_item_bytes + 1;
constexpr int refs_bytes = classic_pages_bytes + 1;
static_assert(item_bytes + refs_bytes == record_bytes);

// The whole records left in a stream, read a chunk at a time.
struct RecordChunks {
    static constexpr size_t capacity = 992 * record_bytes; // about 64 KiB
    std::FILE* fp;
    unsigned char buffer[capacity];
    size_t pos = 0, end = 0;
    bool at_end = false;

    explicit RecordChunks(std::FILE* stream) : fp(stream) {}

    // The bytes of the whole records in the buffer, `count` of them, all taken at once;
    // null when no whole record is left.
    const unsigned char* nextRun(size_t& count) {
        if (end - pos < record_bytes && !refill()) return nullptr;
        const unsigned char* run = buffer + pos;
        count = (end - pos) / record_bytes;
        pos += count * record_bytes;
        return run;
    }
    // Once nextRun found no whole record: whether a piece of one was left.
    bool pieceLeft() const { return end > pos; }

  private:
    // Reads on behind the bytes of a record cut by the last read; false at the end.
    bool refill() {
        if (at_end) return false;
        size_t kept = end - pos;
        std::memmove(buffer, buffer + pos, kept);
        size_t got = std::fread(buffer + kept, 1, capacity - kept, fp);
        at_end = got < capacity - kept;
        pos = 0;
        end = kept + got;
        return end >= record_bytes;
    }
};

} // namespace

bool packRecord(const Entry* rec, unsigned char* out) {
    const std::span<unsigned char, record_bytes> record(out, record_bytes);
    return toClassicField(rec->description, record.first<item_bytes>()) &&
           toClassicField(rec->references, record.subspan<item_bytes>());
}

bool fitsRecord(const Entry& rec) {
    unsigned char bytes[record_bytes];
    return packRecord(&rec, bytes);
}

void unpackRecord(const unsigned char* packed, Entry& rec) {
    const std::span<const unsigned char, record_bytes> record(packed, record_bytes);
    rec.description = fromClassicField(record.first<item_bytes>());
    rec.references = fromClassicField(record.subspan<item_bytes>());
}

FilePtr openIndex(const char* dosname) {
    FilePtr fp(dosOpen(dosname, "rb"));
    // Records are read a chunk at a time, which an unbuffered stream reads straight into
    // the chunk instead of through a buffer of its own.
    if (fp) std::setvbuf(fp.get(), nullptr, _IONBF, 0);
    return fp;
}

// What was read of a long file, until it is taken.
struct LongEntries {
    StoredIndex index;
    bool recent_taken = false;
};

namespace {

bool isLong(const IndexHead* head) {
    return head && head->format == IndexFormat::long_format;
}

void fill(Entry& rec, StoredEntry&& stored) {
    rec.description = std::move(stored.item);
    rec.references = std::move(stored.pages);
}

// The entries of a long file not yet taken, as records side by side; read_no_memory when
// records could not be had.
template <class Take> ReadResult takeLongEntries(IndexHead& head, Take take) {
    if (!head.entries) return read_done;
    std::vector<StoredEntry> entries = std::move(head.entries->index.entries);
    head.entries.reset();
    for (size_t at = 0; at < entries.size();) {
        const std::span<Entry> run = newRecords(static_cast<int>(entries.size() - at));
        if (run.empty()) return read_no_memory;
        for (Entry& rec : run) fill(rec, std::move(entries[at++]));
        take(run);
    }
    return read_done;
}

} // namespace

ReadResult readSignature(std::FILE* fp, IndexHead* head) {
    unsigned char buffer[signature_bytes];
    if (std::fread(buffer, 1, signature_bytes, fp) != signature_bytes) return read_short;
    if (head) *head = IndexHead{};
    switch (detectIndexFormat(buffer)) {
    case IndexFormat::classic: return read_done;
    case IndexFormat::foreign: return read_foreign;
    case IndexFormat::long_format: break;
    }
    if (!head) return read_done;
    if (std::fseek(fp, -signature_bytes, SEEK_CUR) != 0) return read_short;
    LongRead read = readLongIndex(fp);
    if (read.result == LongReadResult::short_file) return read_short;
    if (read.result != LongReadResult::done) return read_foreign;
    head->format = IndexFormat::long_format;
    head->settings = read.index.settings;
    head->references = read.index.references;
    head->entries = std::make_shared<LongEntries>(LongEntries{std::move(read.index), false});
    return read_done;
}

bool readRecord(std::FILE* fp, Entry* rec, IndexHead* head) {
    if (isLong(head)) {
        if (!head->entries || head->entries->recent_taken) return false;
        fill(*rec, std::move(head->entries->index.recent));
        head->entries->recent_taken = true;
        return true;
    }
    unsigned char bytes[record_bytes];
    if (std::fread(bytes, 1, record_bytes, fp) != record_bytes) return false;
    unpackRecord(bytes, *rec);
    return true;
}

namespace {

// Hands the whole records left in a stream to `take` a run at a time: new records side by
// side, taken from the slabs together, with the packed bytes of their texts, which `take`
// fills them from. read_no_memory when records could not be had.
template <class Take> ReadResult readRuns(std::FILE* fp, Take take) {
    RecordChunks chunks(fp);
    size_t count;
    while (const unsigned char* bytes = chunks.nextRun(count)) {
        while (count > 0) {
            const std::span<Entry> run = newRecords(static_cast<int>(count));
            if (run.empty()) return read_no_memory;
            take(run, bytes);
            bytes += run.size() * record_bytes;
            count -= run.size();
        }
    }
    return chunks.pieceLeft() ? read_cut_short : read_done;
}

} // namespace

namespace {

// The records left in a stream of either layout, their texts filled in, to `take` a run of
// them at a time.
template <class Take> ReadResult readFilledRuns(std::FILE* fp, IndexHead* head, Take take) {
    if (isLong(head)) return takeLongEntries(*head, take);
    return readRuns(fp, [&take](std::span<Entry> run, const unsigned char* bytes) {
        for (Entry& rec : run) {
            unpackRecord(bytes, rec);
            bytes += record_bytes;
        }
        take(run);
    });
}

} // namespace

ReadResult appendRecords(std::FILE* fp, EntryList& list, int* total, IndexHead* head) {
    bool sorted = true;
    const ReadResult result = readFilledRuns(fp, head, [&](std::span<Entry> run) {
        for (Entry& rec : run) {
            if (sorted && list.last)
                sorted = compareItems(list.last->description, rec.description) <= 0;
            appendRecord(list, &rec);
        }
        if (total) *total += static_cast<int>(run.size());
    });
    if (!sorted) sortList(list);
    return result;
}

ReadResult linkRecords(std::FILE* fp, EntryList& list, int* total, IndexHead* head,
                       std::vector<ListChange>* changes) {
    std::vector<Entry*> records;
    const ReadResult result = readFilledRuns(fp, head, [&records](std::span<Entry> run) {
        for (Entry& rec : run) records.push_back(&rec);
    });
    const int linked = linkAll(list, records, nullptr, changes);
    if (total) *total += linked;
    return result;
}

namespace {

bool defaultSettings(const OrderSettings& settings) {
    return settings.sort_rule == SortRule::word_by_word && settings.language.empty();
}

// The place (1 for the first) of the first entry that does not fit the classic layout, the
// recent one counting as 0; -1 when all fit.
long firstMisfit(const Entry* first, const Entry* recent) {
    if (recent && !fitsRecord(*recent)) return 0;
    long place = 1;
    for (const Entry* e = first; e; e = e->next, ++place)
        if (!fitsRecord(*e)) return place;
    return -1;
}

WriteResult writeClassic(ReplaceFile& file, const Entry* first, const Entry* recent,
                         FileStamp* saved) {
    if (!replaceWrite(file, file_signature, signature_bytes)) return write_failed;
    // Each record is packed straight into the bytes on their way to the file.
    auto write = [&file](const Entry* rec) {
        unsigned char* bytes = replaceRoom(file, record_bytes);
        return bytes && packRecord(rec, bytes);
    };
    if (!write(recent)) return write_failed;
    for (const Entry* e = first; e; e = e->next)
        if (!write(e)) return write_failed;
    if (!replaceCommit(file)) return write_failed;
    if (saved) *saved = file.stamp;
    return write_done;
}

StoredEntry stored(const Entry& rec) {
    return StoredEntry{rec.description, rec.references};
}

WriteResult writeLong(ReplaceFile& file, const Entry* first, const Entry* recent,
                      const IndexWrite& how, FileStamp* saved) {
    StoredIndex index;
    index.settings = how.settings;
    index.references = how.references;
    if (recent) index.recent = stored(*recent);
    for (const Entry* e = first; e; e = e->next) index.entries.push_back(stored(*e));
    // The long writer writes to a stream: one whose writes go into the replacement.
    cookie_io_functions_t into_replacement{};
    into_replacement.write = [](void* cookie, const char* data, size_t size) -> ssize_t {
        return replaceWrite(*static_cast<ReplaceFile*>(cookie), data, size)
                   ? static_cast<ssize_t>(size)
                   : -1;
    };
    std::FILE* fp = fopencookie(&file, "w", into_replacement);
    if (!fp) return write_failed;
    const bool written = writeLongIndex(fp, index) == LongWriteResult::done;
    if ((std::fclose(fp) != 0) || !written) return write_failed;
    if (!replaceCommit(file)) return write_failed;
    if (saved) *saved = file.stamp;
    return write_done;
}

WriteResult writeRecords(ReplaceFile& file, const Entry* first, const Entry* recent,
                         FileStamp* saved, const IndexWrite& how) {
    const bool classic = defaultSettings(how.settings) && how.references == ReferenceSettings{} &&
                         firstMisfit(first, recent) < 0;
    if (how.written) *how.written = classic ? IndexFormat::classic : IndexFormat::long_format;
    return classic ? writeClassic(file, first, recent, saved)
                   : writeLong(file, first, recent, how, saved);
}

} // namespace

WriteResult writeIndex(const char* dosname, const Entry* first, const Entry* recent,
                       FileStamp* saved, const IndexWrite& how) {
    ReplaceFile file;
    if (!replaceOpen(file, dosname)) return write_cannot_open;
    return writeRecords(file, first, recent, saved, how);
}

WriteResult writeIndexPath(const std::string& path, const Entry* first, const Entry* recent,
                           const IndexWrite& how) {
    ReplaceFile file;
    if (!replaceOpenPath(file, path)) return write_cannot_open;
    return writeRecords(file, first, recent, nullptr, how);
}

WriteResult writeIndexInto(ReplaceFile& file, const Entry* first, const Entry* recent,
                           const IndexWrite& how) {
    return writeRecords(file, first, recent, nullptr, how);
}

WriteResult writeClassicIndexPath(const std::string& path, const Entry* first, const Entry* recent,
                                  long* misfit) {
    const long place = firstMisfit(first, recent);
    if (misfit) *misfit = place;
    if (place >= 0) return write_failed;
    ReplaceFile file;
    if (!replaceOpenPath(file, path)) return write_cannot_open;
    return writeClassic(file, first, recent, nullptr);
}

} // namespace kestralo
