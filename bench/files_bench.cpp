// Loading, saving and merging index files of 1,000 to 100,000 entries, beside the
// cost of reading and writing the same bytes raw.
#include "dosfs.h"
#include "indexfile.h"
#include "store.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace kestralo;

namespace {

namespace fs = std::filesystem;

// A sorted list of n entries; `offset` 0 and 1 give two indexes that interleave.
void makeList(EntryList& list, int n, int offset) {
    list = EntryList{};
    for (int i = 0; i < n; ++i) {
        index_item* rec = newRecord();
        std::snprintf(rec->description, sizeof rec->description, "Item %08d", 2 * i + offset);
        std::snprintf(rec->references, sizeof rec->references, "%d, %d", i % 400, i % 97);
        appendRecord(list, rec);
    }
}

// A directory of its own for the files of one run.
struct BenchDir {
    fs::path previous = fs::current_path();
    fs::path path;
    BenchDir() {
        char pattern[] = "/tmp/kestralo-bench-XXXXXX";
        path = mkdtemp(pattern);
        fs::current_path(path);
    }
    ~BenchDir() {
        fs::current_path(previous);
        fs::remove_all(path);
    }
};

// Writes an index of n entries (offset as for makeList) to `name`.
void writeFile(const char* name, int n, int offset) {
    EntryList list;
    makeList(list, n, offset);
    if (writeIndex(name, list.first, list.first) != write_done) std::abort();
    freeList(list);
}

std::string readAll(const char* name) {
    std::string bytes(fs::file_size(name), '\0');
    std::FILE* fp = std::fopen(name, "rb");
    if (std::fread(bytes.data(), 1, bytes.size(), fp) != bytes.size()) std::abort();
    std::fclose(fp);
    return bytes;
}

void setBytes(benchmark::State& state, int n) {
    state.SetBytesProcessed(state.iterations() * (header_bytes + int64_t(record_bytes) * n));
}

void BM_Load(benchmark::State& state) {
    BenchDir dir;
    const int n = state.range(0);
    writeFile("A.IDX", n, 0);
    for (auto _ : state) {
        EntryList list;
        index_item recent;
        int total = 0;
        FilePtr fp = openIndex("A.IDX");
        if (readSignature(fp.get()) != read_done || !readRecord(fp.get(), &recent)) std::abort();
        appendRecords(fp.get(), list, &total);
        benchmark::DoNotOptimize(total);
        state.PauseTiming();
        freeList(list);
        state.ResumeTiming();
    }
    setBytes(state, n);
}

void BM_RawRead(benchmark::State& state) {
    BenchDir dir;
    const int n = state.range(0);
    writeFile("A.IDX", n, 0);
    for (auto _ : state) benchmark::DoNotOptimize(readAll("A.IDX"));
    setBytes(state, n);
}

void BM_Save(benchmark::State& state) {
    BenchDir dir;
    const int n = state.range(0);
    EntryList list;
    makeList(list, n, 0);
    for (auto _ : state)
        if (writeIndex("A.IDX", list.first, list.first) != write_done) std::abort();
    freeList(list);
    setBytes(state, n);
}

// The same bytes written in one go, flushed to disk and renamed, as saving does.
void BM_RawWrite(benchmark::State& state) {
    BenchDir dir;
    const int n = state.range(0);
    writeFile("A.IDX", n, 0);
    const std::string bytes = readAll("A.IDX");
    for (auto _ : state) {
        std::FILE* fp = std::fopen("A.TMP", "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), fp);
        std::fflush(fp);
        fsync(fileno(fp));
        std::fclose(fp);
        std::rename("A.TMP", "A.IDX");
    }
    setBytes(state, n);
}

// Merges B.IDX, a sorted index of n entries, into a fresh sorted list of n that
// interleaves with it; `merge` reads the entries that follow the header.
template <typename Merge> void timeMerge(benchmark::State& state, Merge merge) {
    BenchDir dir;
    const int n = state.range(0);
    writeFile("B.IDX", n, 1);
    for (auto _ : state) {
        state.PauseTiming();
        EntryList list;
        index_item toss;
        makeList(list, n, 0);
        int total = n;
        state.ResumeTiming();
        FilePtr fp = openIndex("B.IDX");
        if (readSignature(fp.get()) != read_done || !readRecord(fp.get(), &toss)) std::abort();
        merge(fp.get(), list, &total);
        if (total != 2 * n) std::abort();
        state.PauseTiming();
        freeList(list);
        state.ResumeTiming();
    }
    setBytes(state, n);
}

// Each entry is linked behind the one before it.
void BM_Merge(benchmark::State& state) {
    timeMerge(state, linkRecords);
}

// For contrast: every entry walks the list from its head.
void BM_MergeFromHead(benchmark::State& state) {
    timeMerge(state, [](std::FILE* fp, EntryList& list, int* total) {
        index_item* rec = newRecord();
        while (readRecord(fp, rec)) {
            *total += link(list, rec);
            rec = newRecord();
        }
        freeRecord(rec);
        return read_done;
    });
}

} // namespace

BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeFromHead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
