#include "indexfile.h"

#include "dosfs.h"
#include "merge.h"
#include "store.h"

#include "bytes16.h"

#include <bit>
#include <cstring>
#include <vector>

namespace kestralo {

namespace {

constexpr int item_bytes = sizeof(Entry::description);
constexpr int refs_bytes = sizeof(Entry::references);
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

// A field of `Size` bytes (17 to 48) holding `text`: at most Size - 1 characters, then
// zeros, whatever the bytes behind the text's end. Sixteen bytes at a time, without a
// branch on where the text ends.
template <int size> void packField(const char* text, unsigned char* out) {
    static_assert(size > 16 && size <= 48);
    constexpr int count = size > 32 ? 3 : 2;
    constexpr int at[3] = {0, count == 3 ? 16 : size - 16, size - 16};
    Bytes16 blocks[count];
    unsigned long long zeros = 1ull << (size - 1); // the field's last byte always ends it
    for (int i = 0; i < count; ++i) {
        blocks[i] = Bytes16::load(text + at[i]);
        zeros |= static_cast<unsigned long long>(blocks[i].equal(Bytes16{}).mask()) << at[i];
    }
    const Bytes16 end = Bytes16::every(static_cast<unsigned char>(std::countr_zero(zeros)));
    for (int i = 0; i < count; ++i) {
        const Bytes16 places = Bytes16::places() + Bytes16::every(at[i]);
        (blocks[i] & places.below(end)).store(out + at[i]);
    }
}

} // namespace

void packRecord(const Entry* rec, unsigned char* out) {
    packField<item_bytes>(rec->description, out);
    packField<refs_bytes>(rec->references, out + item_bytes);
}

FilePtr openIndex(const char* dosname) {
    FilePtr fp(dosOpen(dosname, "rb"));
    // Records are read a chunk at a time, which an unbuffered stream reads straight into
    // the chunk instead of through a buffer of its own.
    if (fp) std::setvbuf(fp.get(), nullptr, _IONBF, 0);
    return fp;
}

ReadResult readSignature(std::FILE* fp) {
    char buffer[signature_bytes];
    if (std::fread(buffer, 1, signature_bytes, fp) != signature_bytes) return read_short;
    return std::memcmp(buffer, file_signature, 7) == 0 ? read_done : read_foreign;
}

bool readRecord(std::FILE* fp, Entry* rec) {
    unsigned char bytes[record_bytes];
    if (std::fread(bytes, 1, record_bytes, fp) != record_bytes) return false;
    unpackTexts(bytes, *rec);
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

ReadResult appendRecords(std::FILE* fp, EntryList& list, int* total) {
    bool sorted = true;
    const ReadResult result = readRuns(fp, [&](std::span<Entry> run, const unsigned char* bytes) {
        appendRun(list, run, bytes, sorted);
        if (total) *total += static_cast<int>(run.size());
    });
    if (!sorted) sortList(list);
    return result;
}

ReadResult linkRecords(std::FILE* fp, EntryList& list, int* total) {
    std::vector<Entry*> records;
    const ReadResult result =
        readRuns(fp, [&records](std::span<Entry> run, const unsigned char* bytes) {
            for (Entry& rec : run) {
                unpackTexts(bytes, rec);
                bytes += record_bytes;
                records.push_back(&rec);
            }
        });
    const int linked = linkAll(list, records);
    if (total) *total += linked;
    return result;
}

namespace {

WriteResult writeRecords(ReplaceFile& file, const Entry* first, const Entry* recent,
                         FileStamp* saved) {
    if (!replaceWrite(file, file_signature, signature_bytes)) return write_failed;
    // Each record is packed straight into the bytes on their way to the file.
    auto write = [&file](const Entry* rec) {
        unsigned char* bytes = replaceRoom(file, record_bytes);
        if (bytes) packRecord(rec, bytes);
        return bytes != nullptr;
    };
    if (!write(recent)) return write_failed;
    for (const Entry* e = first; e; e = e->next)
        if (!write(e)) return write_failed;
    if (!replaceCommit(file)) return write_failed;
    if (saved) *saved = file.stamp;
    return write_done;
}

} // namespace

WriteResult writeIndex(const char* dosname, const Entry* first, const Entry* recent,
                       FileStamp* saved) {
    ReplaceFile file;
    if (!replaceOpen(file, dosname)) return write_cannot_open;
    return writeRecords(file, first, recent, saved);
}

WriteResult writeIndexPath(const std::string& path, const Entry* first, const Entry* recent) {
    ReplaceFile file;
    if (!replaceOpenPath(file, path)) return write_cannot_open;
    return writeRecords(file, first, recent, nullptr);
}

WriteResult writeIndexInto(ReplaceFile& file, const Entry* first, const Entry* recent) {
    return writeRecords(file, first, recent, nullptr);
}

} // namespace kestralo
