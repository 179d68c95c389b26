// Export in every format, import and check of indexes of 1,000 to 100,000 entries, beside
// loading the same index: each should cost no more than a few loads. The files lie in memory
// (tmpfs where there is one), so that the figures are the program's work and not the time
// the disk takes to flush an imported index; exports go to standard output.
#include "bench_dir.h"
#include "cli.h"
#include "indexfile.h"
#include "indexio.h"
#include "store.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kestralo;

namespace {

namespace fs = std::filesystem;

using kestralo::bench::BenchDir;

// A directory on tmpfs where the machine has one.
fs::path memoryRoot() {
    std::error_code error;
    return fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::path("/tmp");
}

// An index of n entries in the entry order: headings with sub-entries on two levels,
// twins, accents, ranges and see references.
void writeBook(const char* name, int n) {
    EntryList list;
    static const char* const refs[] = {"12, 45-47, 80", "iv, 3", "see Item 00000001", "5, 6, 7, 8",
                                       ""};
    for (int i = 0; i < n; ++i) {
        Entry* rec = newRecord();
        char number[16];
        std::snprintf(number, sizeof number, "%07d", i / 4);
        static const char* const levels[] = {"", "^sub", "^sub^subsub", "^sub^subsub"};
        rec->description = std::string("Caf\xC3\xA9 ") + number + levels[i % 4];
        rec->references = refs[i % 5];
        appendRecord(list, rec);
    }
    if (writeIndex(name, list.first, list.first) != write_done) std::abort();
    freeList(list);
}

int runQuietly(std::vector<std::string> args) {
    args.insert(args.begin(), "kestralo");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    static std::FILE* null = std::fopen("/dev/null", "w+");
    return runSubcommand(static_cast<int>(args.size()), argv.data(), {null, null, null});
}

void BM_Load(benchmark::State& state) {
    BenchDir dir(memoryRoot());
    writeBook("BOOK.IDX", state.range(0));
    for (auto _ : state) {
        LoadedIndex index;
        if (!loadIndexPath("BOOK.IDX", index, stdin, stderr)) std::abort();
        benchmark::DoNotOptimize(index.total);
    }
}

void BM_Export(benchmark::State& state, const char* format) {
    BenchDir dir(memoryRoot());
    writeBook("BOOK.IDX", state.range(0));
    const std::string option = std::string("--format=") + format;
    for (auto _ : state)
        if (runQuietly({"export", option, "BOOK.IDX"}) > 1) std::abort();
}

// A tsv export read back entry by entry (--exact) and as data entry adds entries.
void BM_Import(benchmark::State& state, bool exact) {
    BenchDir dir(memoryRoot());
    writeBook("BOOK.IDX", state.range(0));
    if (runQuietly({"export", "--format=tsv", "-o", "book.tsv", "BOOK.IDX"}) != 0) std::abort();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove("NEW.IDX");
        state.ResumeTiming();
        std::vector<std::string> args = {"import", "-o", "NEW.IDX", "book.tsv"};
        if (exact) args.insert(args.begin() + 1, "--exact");
        if (runQuietly(args) != 0) std::abort();
    }
}

void BM_Check(benchmark::State& state) {
    BenchDir dir(memoryRoot());
    writeBook("BOOK.IDX", state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(runQuietly({"check", "BOOK.IDX"}));
}

} // namespace

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Load) SIZES;
BENCHMARK_CAPTURE(BM_Export, text, "text") SIZES;
BENCHMARK_CAPTURE(BM_Export, tsv, "tsv") SIZES;
BENCHMARK_CAPTURE(BM_Export, csv, "csv") SIZES;
BENCHMARK_CAPTURE(BM_Export, latex, "latex") SIZES;
BENCHMARK_CAPTURE(BM_Export, makeindex, "makeindex") SIZES;
BENCHMARK_CAPTURE(BM_Export, rtf, "rtf") SIZES;
BENCHMARK_CAPTURE(BM_Export, markdown, "markdown") SIZES;
BENCHMARK_CAPTURE(BM_Export, html, "html") SIZES;
BENCHMARK_CAPTURE(BM_Import, exact, true) SIZES;
BENCHMARK_CAPTURE(BM_Import, as_entered, false) SIZES;
BENCHMARK(BM_Check) SIZES;

BENCHMARK_MAIN();
