// From key to screen on a pseudo-terminal: the real program loads an index of n made
// entries, then each key of browse, data entry and find is sent and timed until the last
// byte it makes the program write (the output then quiet for 80 ms). Prints the median of
// seven sends of each key for each size.
//
//   kestralo_key_latency_bench PROGRAM SET SIZE...   (SET 0: entries, 1: long headings)
#include "bench_dir.h"
#include "entries.h"
#include "indexfile.h"
#include "merge.h"
#include "pty_program.h"
#include "store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace kestralo;
using bench::Clock;
using bench::Program;

namespace {

constexpr int quiet_ms = 80;
constexpr int sends = 7;

void writeMadeIndex(const char* name, int n, bench::EntrySet set) {
    bench::SetMaker maker(set, 1);
    std::vector<Entry*> records(static_cast<size_t>(n));
    for (Entry*& rec : records) {
        rec = newRecord();
        maker.make(rec);
    }
    sortRecords(records);
    EntryList list;
    for (Entry* rec : records) appendRecord(list, rec);
    Entry recent{};
    if (writeIndex(name, list.first, &recent) != write_done) std::abort();
    freeList(list);
}

// Milliseconds from sending `keys` to the last byte of what they made the program write.
double timeKeys(Program& p, const std::string& keys) {
    p.drain(quiet_ms);
    const Clock::time_point sent = Clock::now();
    p.last_read = sent;
    p.send(keys);
    p.drain(quiet_ms);
    return std::chrono::duration<double, std::milli>(p.last_read - sent).count();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct KeyTimes {
    std::vector<std::pair<std::string, double>> rows;
    void add(const std::string& name, std::vector<double> times) {
        rows.emplace_back(name, median(std::move(times)));
    }
};

KeyTimes measure(const char* program, int n, bench::EntrySet set) {
    bench::BenchDir dir;
    writeMadeIndex("BOOK.IDX", n, set);
    Program p(program, dir.path.c_str());
    KeyTimes times;
    if (!p.waitFor("Select by number or first letter.")) std::abort();
    p.send("l");
    if (!p.waitFor("DISK FILES")) std::abort();
    p.drain(quiet_ms);
    // The main menu again once the index is loaded (the terminal is sent only what
    // changed, so the count does not appear whole).
    const size_t before_load = p.output.size();
    p.send("\r");
    if (!p.waitFor("Select by number or first letter.", 300, before_load)) std::abort();
    p.drain(quiet_ms);

    // Browse: each key in turn, from a page in the middle of the index where it matters.
    std::vector<double> open, end, home, page_down, page_up, letter, letter_first;
    for (int i = 0; i < sends; ++i) {
        open.push_back(timeKeys(p, "d"));
        end.push_back(timeKeys(p, "\x1b[F"));
        page_up.push_back(timeKeys(p, "\x1b[5~"));
        letter.push_back(timeKeys(p, "y"));
        page_down.push_back(timeKeys(p, "\x1b[6~"));
        letter_first.push_back(timeKeys(p, "k"));
        home.push_back(timeKeys(p, "\x1b[H"));
        timeKeys(p, "\x1b");
    }
    times.add("browse: d (first page)", open);
    times.add("browse: End", end);
    times.add("browse: PgUp", page_up);
    times.add("browse: PgDn", page_down);
    times.add("browse: letter y", letter);
    times.add("browse: letter k", letter_first);
    times.add("browse: Home", home);

    // Data entry: a typed character, Enter on to Pages, and Enter that saves the entry.
    std::vector<double> typed, to_pages, save;
    timeKeys(p, "e");
    for (int i = 0; i < sends; ++i) {
        typed.push_back(timeKeys(p, "a"));
        timeKeys(p, "aa entry " + std::to_string(i));
        to_pages.push_back(timeKeys(p, "\r"));
        timeKeys(p, std::to_string(100 + i));
        save.push_back(timeKeys(p, "\r"));
    }
    timeKeys(p, "\x1b");
    times.add("data entry: a typed character", typed);
    times.add("data entry: Enter to Pages", to_pages);
    times.add("data entry: Enter that saves", save);

    // Find: the text of the entries just saved, which file first, so that the search is one
    // step; then Tab to the next match and Esc.
    std::vector<double> found, tab;
    for (int i = 0; i < sends; ++i) {
        timeKeys(p, "f");
        timeKeys(p, "aaa entry");
        found.push_back(timeKeys(p, "\r"));
        tab.push_back(timeKeys(p, "\t"));
        timeKeys(p, "\x1b");
    }
    times.add("find: Enter (a match among the first entries)", found);
    times.add("find: Tab (the next match)", tab);
    return times;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: kestralo_key_latency_bench PROGRAM SET SIZE...\n", stderr);
        return 2;
    }
    const auto set = static_cast<bench::EntrySet>(std::atoi(argv[2]));
    std::vector<int> sizes;
    std::vector<KeyTimes> results;
    for (int i = 3; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
        results.push_back(measure(argv[1], sizes.back(), set));
    }
    std::printf("%s, ms from key to the last byte (median of %d)\n", bench::entrySetName(set),
                sends);
    std::printf("%-48s", "key");
    for (int n : sizes) std::printf(" %10d", n);
    std::printf("   last/first\n");
    for (size_t row = 0; row < results[0].rows.size(); ++row) {
        std::printf("%-48s", results[0].rows[row].first.c_str());
        for (const KeyTimes& t : results) std::printf(" %10.2f", t.rows[row].second);
        std::printf("   %.2f\n", results.back().rows[row].second / results[0].rows[row].second);
    }
    return 0;
}
