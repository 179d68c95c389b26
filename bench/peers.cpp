// The two halves of the side-by-side merge timing (bench/peers.sh):
//   kestralo_peers make N DIR     writes N made entries, not in order, as DIR/entries.IDX,
//                                 as lines "item<TAB>references" (entries.tsv) and as
//                                 \indexentry lines with the first page (entries.mkidx)
//   kestralo_peers merge IN OUT   merges the index file IN into an empty index, as
//                                 Utilities Merge does, and writes the result as the
//                                 index file OUT (without the flush to disk of Save,
//                                 as the other tools write theirs)
#include "dosfs.h"
#include "entries.h"
#include "indexfile.h"
#include "store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace kestralo;

namespace {

int usage() {
    std::fputs("usage: kestralo_peers make N DIR | merge IN.IDX OUT.IDX\n", stderr);
    return 2;
}

// The item with its levels as \indexentry writes them: '!' between levels, and the
// characters that mean something there quoted.
std::string indexEntryItem(const char* item) {
    std::string out;
    for (const char* p = item; *p; ++p) {
        if (*p == '^') {
            out += '!';
            continue;
        }
        if (std::strchr("!@|\"{}\\", *p)) out += '"';
        out += *p;
    }
    return out;
}

int make(int n, const std::string& dir) {
    bench::EntryMaker maker(7);
    std::vector<Entry> texts(n);
    for (Entry& t : texts) maker.make(&t);
    std::shuffle(texts.begin(), texts.end(), std::mt19937(7));

    EntryList list;
    for (const Entry& t : texts) {
        Entry* rec = newRecord();
        *rec = t;
        appendRecord(list, rec);
    }
    Entry recent{};
    bool written = writeIndex((dir + "/entries.IDX").c_str(), list.first, &recent) == write_done;
    freeList(list);

    std::FILE* tsv = std::fopen((dir + "/entries.tsv").c_str(), "w");
    std::FILE* mkidx = std::fopen((dir + "/entries.mkidx").c_str(), "w");
    if (!written || !tsv || !mkidx) {
        std::perror(dir.c_str());
        return 1;
    }
    for (const Entry& t : texts) {
        std::fprintf(tsv, "%s\t%s\n", t.description.c_str(), t.references.c_str());
        std::fprintf(mkidx, "\\indexentry{%s}{%d}\n", indexEntryItem(t.description.c_str()).c_str(),
                     std::atoi(t.references.c_str()));
    }
    bool closed = std::fclose(tsv) == 0;
    closed = std::fclose(mkidx) == 0 && closed;
    return closed ? 0 : 1;
}

int merge(const char* in, const char* out) {
    Entry recent{};
    FilePtr fp = openIndex(in);
    if (!fp || readSignature(fp.get()) != read_done || !readRecord(fp.get(), &recent)) {
        std::fprintf(stderr, "%s: not an index file\n", in);
        return 1;
    }
    EntryList list;
    int total = 0;
    bool done = linkRecords(fp.get(), list, &total) == read_done;
    done = writeIndexPath(out, list.first, &recent) == write_done && done;
    std::printf("%d entries\n", total);
    freeList(list);
    return done ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "make") == 0) return make(std::atoi(argv[2]), argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "merge") == 0) return merge(argv[2], argv[3]);
    return usage();
}
