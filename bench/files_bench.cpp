// Loading, saving and merging index files of 1,000 to 1,000,000 entries, beside the
// cost of reading and writing the same bytes raw and of loading both files of a merge.
#include "bench_dir.h"
#include "dosfs.h"
#include "entries.h"
#include "indexfile.h"
#include "long_indexfile.h"
#include "merge.h"
#include "store.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kestralo;

namespace {

namespace fs = std::filesystem;

using kestralo::bench::BenchDir;

enum class Order { sorted, shuffled };

// n made entries of a set (seed as for EntryMaker) in the entry order or shuffled.
std::vector<Entry> makeTexts(int n, bench::EntrySet set, unsigned seed, Order order) {
    bench::SetMaker maker(set, seed);
    std::vector<Entry> texts(n);
    for (Entry& t : texts) maker.make(&t);
    if (order == Order::sorted) {
        std::stable_sort(texts.begin(), texts.end(), [](const Entry& a, const Entry& b) {
            return compareItems(a.description, b.description) < 0;
        });
    } else {
        std::shuffle(texts.begin(), texts.end(), std::mt19937(seed));
    }
    return texts;
}

// n records of one item text whose references are too long to join.
std::vector<Entry> makeTwins(int n) {
    std::vector<Entry> texts(n);
    for (int i = 0; i < n; ++i) {
        texts[i].description = "Coffee^prices";
        // Long enough that no two join in one pages text.
        texts[i].references = std::to_string(1000 + i % 9000) + "-" +
                              std::to_string(1010 + i % 9000) + ", " + std::to_string(20000 + i) +
                              std::string(600, ' ');
    }
    return texts;
}

void writeFile(const char* name, const std::vector<Entry>& texts) {
    EntryList list;
    for (const Entry& t : texts) {
        Entry* rec = newRecord();
        *rec = t;
        appendRecord(list, rec);
    }
    Entry recent{};
    if (writeIndex(name, list.first, &recent) != write_done) std::abort();
    freeList(list);
}

// Reads the records of `name` into the list: appended (loading) or merged.
void readInto(const char* name, EntryList& list, bool merge) {
    Entry recent;
    int total = 0;
    IndexHead head;
    FilePtr fp = openIndex(name);
    if (readSignature(fp.get(), &head) != read_done || !readRecord(fp.get(), &recent, &head))
        std::abort();
    ReadResult result = merge ? linkRecords(fp.get(), list, &total, &head)
                              : appendRecords(fp.get(), list, &total, &head);
    if (result != read_done) std::abort();
    benchmark::DoNotOptimize(total);
}

// Reads the whole file into `bytes`, which keeps its memory from one read to the next.
void readAll(const char* name, std::string& bytes) {
    bytes.resize(fs::file_size(name));
    std::FILE* fp = std::fopen(name, "rb");
    if (std::fread(bytes.data(), 1, bytes.size(), fp) != bytes.size()) std::abort();
    std::fclose(fp);
}

// The bytes of the file `name` (A.IDX) as the bytes processed, and the set as the label.
void setBytes(benchmark::State& state, const char* name = "A.IDX") {
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(name)));
}

int size(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}

// The set of the benchmark's second argument, named in its label.
bench::EntrySet entrySet(benchmark::State& state) {
    const auto set = static_cast<bench::EntrySet>(state.range(1));
    state.SetLabel(bench::entrySetName(set));
    return set;
}

void timeLoad(benchmark::State& state, Order order) {
    BenchDir dir;
    writeFile("A.IDX", makeTexts(size(state), entrySet(state), 1, order));
    for (auto _ : state) {
        EntryList list;
        readInto("A.IDX", list, false);
        state.PauseTiming();
        freeList(list);
        state.ResumeTiming();
    }
    setBytes(state);
}

void BM_Load(benchmark::State& state) {
    timeLoad(state, Order::sorted);
}

// A file whose entries are not in order: loading sorts them.
void BM_LoadShuffled(benchmark::State& state) {
    timeLoad(state, Order::shuffled);
}

void BM_RawRead(benchmark::State& state) {
    BenchDir dir;
    writeFile("A.IDX", makeTexts(size(state), entrySet(state), 1, Order::sorted));
    std::string bytes;
    for (auto _ : state) {
        readAll("A.IDX", bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    setBytes(state);
}

void BM_Save(benchmark::State& state) {
    BenchDir dir;
    writeFile("A.IDX", makeTexts(size(state), entrySet(state), 1, Order::sorted));
    EntryList list;
    readInto("A.IDX", list, false);
    for (auto _ : state)
        if (writeIndex("A.IDX", list.first, list.first) != write_done) std::abort();
    freeList(list);
    setBytes(state);
}

// The same bytes written in one go, flushed to disk and renamed, as saving does.
void BM_RawWrite(benchmark::State& state) {
    BenchDir dir;
    writeFile("A.IDX", makeTexts(size(state), entrySet(state), 1, Order::sorted));
    std::string bytes;
    readAll("A.IDX", bytes);
    for (auto _ : state) {
        std::FILE* fp = std::fopen("A.TMP", "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), fp);
        std::fflush(fp);
        fsync(fileno(fp));
        std::fclose(fp);
        std::rename("A.TMP", "A.IDX");
    }
    setBytes(state);
}

// The same entries saved as a long file: written in one pass, flushed to disk and renamed.
// The bytes counted are those of the file the index was saved to first (classic for the
// benchmark's entries), so that the rates compare.
void BM_SaveLong(benchmark::State& state) {
    BenchDir dir;
    writeFile("A.IDX", makeTexts(size(state), entrySet(state), 1, Order::sorted));
    EntryList list;
    readInto("A.IDX", list, false);
    StoredIndex index;
    for (const Entry* e = list.first; e; e = e->next)
        index.entries.push_back(StoredEntry{e->description, e->references});
    freeList(list);
    const auto first_bytes = static_cast<int64_t>(fs::file_size("A.IDX"));
    for (auto _ : state) {
        std::FILE* fp = std::fopen("A.TMP", "wb");
        if (writeLongIndex(fp, index) != LongWriteResult::done || std::fflush(fp) != 0)
            std::abort();
        fsync(fileno(fp));
        std::fclose(fp);
        std::rename("A.TMP", "A.IDX");
    }
    state.SetBytesProcessed(state.iterations() * first_bytes);
}

// The index A.IDX of n sorted entries is loaded; `other` is merged into it.
void timeMerge(benchmark::State& state, const std::vector<Entry>& other) {
    BenchDir dir;
    writeFile("A.IDX", makeTexts(size(state), entrySet(state), 1, Order::sorted));
    writeFile("B.IDX", other);
    for (auto _ : state) {
        state.PauseTiming();
        EntryList list;
        readInto("A.IDX", list, false);
        state.ResumeTiming();
        readInto("B.IDX", list, true);
        state.PauseTiming();
        freeList(list);
        state.ResumeTiming();
    }
}

// What a merge is measured against: loading both of its files.
void timeLoadBoth(benchmark::State& state, const std::vector<Entry>& other) {
    BenchDir dir;
    writeFile("A.IDX", makeTexts(size(state), entrySet(state), 1, Order::sorted));
    writeFile("B.IDX", other);
    for (auto _ : state) {
        EntryList a, b;
        readInto("A.IDX", a, false);
        readInto("B.IDX", b, false);
        state.PauseTiming();
        freeList(a);
        freeList(b);
        state.ResumeTiming();
    }
}

// An index whose entries are not in order, of the same size as the one it goes into.
void BM_MergeShuffled(benchmark::State& state) {
    timeMerge(state, makeTexts(size(state), entrySet(state), 2, Order::shuffled));
}
void BM_LoadBothShuffled(benchmark::State& state) {
    timeLoadBoth(state, makeTexts(size(state), entrySet(state), 2, Order::shuffled));
}

// 50,000 records of one item text that cannot join, into the index.
constexpr int twin_count = 50000;
void BM_MergeTwins(benchmark::State& state) {
    timeMerge(state, makeTwins(twin_count));
}
void BM_LoadBothTwins(benchmark::State& state) {
    timeLoadBoth(state, makeTwins(twin_count));
}

// For contrast: the records of a shuffled index linked one by one, each walk starting
// behind the entry linked before it, as merging did.
void BM_MergeShuffledOneByOne(benchmark::State& state) {
    BenchDir dir;
    writeFile("A.IDX", makeTexts(size(state), entrySet(state), 1, Order::sorted));
    const std::vector<Entry> other = makeTexts(size(state), entrySet(state), 2, Order::shuffled);
    for (auto _ : state) {
        state.PauseTiming();
        EntryList list;
        readInto("A.IDX", list, false);
        state.ResumeTiming();
        Entry* hint = nullptr;
        for (const Entry& t : other) {
            Entry* rec = newRecord();
            *rec = t;
            linkFrom(list, rec, hint);
            hint = rec;
        }
        state.PauseTiming();
        freeList(list);
        state.ResumeTiming();
    }
}

} // namespace

#define SIZES ArgsProduct({{1000, 10000, 100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Load)->SIZES;
BENCHMARK(BM_LoadShuffled)->SIZES;
BENCHMARK(BM_RawRead)->SIZES;
BENCHMARK(BM_Save)->SIZES;
BENCHMARK(BM_SaveLong)->SIZES;
BENCHMARK(BM_RawWrite)->SIZES;
BENCHMARK(BM_MergeShuffled)->SIZES;
BENCHMARK(BM_LoadBothShuffled)->SIZES;
BENCHMARK(BM_MergeTwins)->SIZES;
BENCHMARK(BM_LoadBothTwins)->SIZES;
BENCHMARK(BM_MergeShuffledOneByOne)
    ->ArgsProduct({{1000, 10000}, {0}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
