#include "indexfile.h"

#include "dosfs.h"
#include "merge.h"
#include "store.h"

#include "cp437.h"

#include <cstring>
#include <vector>

namespace kestralo {

namespace {

constexpr int item_bytes = classic_item_bytes;
constexpr int refs_bytes = classic_pages_bytes;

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

// A field of `size` bytes holding `text` in code page 437, zeros behind it; false when the
// text has a character without a code page 437 glyph or takes the whole field.
bool packField(std::string_view text, unsigned char* out, int size) {
    std::memset(out, 0, static_cast<size_t>(size));
    int at = 0;
    for (size_t pos = 0; pos < text.size();) {
        char32_t c;
        pos += decodeUtf8(text.substr(pos), c);
        const int byte = cp437ByteOf(c);
        if (byte <= 0 || at == size - 1) return false;
        out[at++] = static_cast<unsigned char>(byte);
    }
    return true;
}

std::string unpackField(const unsigned char* packed, int size) {
    const auto* text = reinterpret_cast<const char*>(packed);
    return cp437ToUtf8(std::string_view(text, strnlen(text, static_cast<size_t>(size - 1))));
}

} // namespace

bool packRecord(const Entry* rec, unsigned char* out) {
    return packField(rec->description, out, item_bytes) &&
           packField(rec->references, out + item_bytes, refs_bytes);
}

bool fitsRecord(const Entry& rec) {
    unsigned char bytes[record_bytes];
    return packRecord(&rec, bytes);
}

void unpackRecord(const unsigned char* packed, Entry& rec) {
    rec.description = unpackField(packed, item_bytes);
    rec.references = unpackField(packed + item_bytes, refs_bytes);
}

FilePtr openIndex(const char* dosname) {
    FilePtr fp(dosOpen(dosname, "rb"));
    // Records are read a chunk at a time, which an unbuffered stream reads straight into
    // the chunk instead of through a buffer of its own.
    if (fp) std::setvbuf(fp.get(), nullptr, _IONBF, 0);
    return fp;
}

ReadResult readSignature(std::FILE* fp, IndexHead* head) {
    char buffer[signature_bytes];
    if (std::fread(buffer, 1, signature_bytes, fp) != signature_bytes) return read_short;
    if (head) *head = IndexHead{};
    return std::memcmp(buffer, file_signature, 7) == 0 ? read_done : read_foreign;
}

bool readRecord(std::FILE* fp, Entry* rec, IndexFormat) {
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

ReadResult appendRecords(std::FILE* fp, EntryList& list, int* total, IndexFormat) {
    bool sorted = true;
    const ReadResult result = readRuns(fp, [&](std::span<Entry> run, const unsigned char* bytes) {
        for (Entry& rec : run) {
            unpackRecord(bytes, rec);
            bytes += record_bytes;
            if (sorted && list.last) sorted = compareItems(list.last->description, rec.description) <= 0;
            appendRecord(list, &rec);
        }
        if (total) *total += static_cast<int>(run.size());
    });
    if (!sorted) sortList(list);
    return result;
}

ReadResult linkRecords(std::FILE* fp, EntryList& list, int* total, IndexFormat) {
    std::vector<Entry*> records;
    const ReadResult result =
        readRuns(fp, [&records](std::span<Entry> run, const unsigned char* bytes) {
            for (Entry& rec : run) {
                unpackRecord(bytes, rec);
                bytes += record_bytes;
                records.push_back(&rec);
            }
        });
    const int linked = linkAll(list, records);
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

WriteResult writeLong(ReplaceFile&, const Entry*, const Entry*, const OrderSettings&,
                      FileStamp*) {
    return write_failed;
}

WriteResult writeRecords(ReplaceFile& file, const Entry* first, const Entry* recent,
                         FileStamp* saved, const IndexWrite& how) {
    const bool classic = defaultSettings(how.settings) && firstMisfit(first, recent) < 0;
    if (how.written) *how.written = classic ? IndexFormat::classic : IndexFormat::long_format;
    return classic ? writeClassic(file, first, recent, saved)
                   : writeLong(file, first, recent, how.settings, saved);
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

WriteResult writeClassicIndexPath(const std::string& path, const Entry* first,
                                  const Entry* recent, long* misfit) {
    const long place = firstMisfit(first, recent);
    if (misfit) *misfit = place;
    if (place >= 0) return write_failed;
    ReplaceFile file;
    if (!replaceOpenPath(file, path)) return write_cannot_open;
    return writeClassic(file, first, recent, nullptr);
}

} // namespace kestralo
