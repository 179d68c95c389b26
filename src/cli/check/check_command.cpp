// kestralo check: what an index should not hold when it is delivered, one line per
// finding, each naming its entry.
#include "check_command.h"
#include "arguments.h"
#include "collation.h"
#include "indexio.h"
#include "item_findings.h"
#include "merge.h"
#include "page_numbers.h"
#include "reference_findings.h"
#include "report.h"
#include "saved_copy.h"
#include "see_facts.h"
#include "statistics.h"
#include "store.h"

#include <charconv>
#include <cstring>
#include <getopt.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

namespace {

constexpr const char* check_usage =
    "usage: kestralo check [--stats] [--last-page=N] [--sort=RULE] [--collation=LANG] "
    "FILE.IDX\n";
// Serves as the format of an fprintf call: its one %s takes the help of the order options, so a
// literal percent sign added here must be doubled.
constexpr const char* check_help =
    "\n"
    "Reports, one line each on standard output as FILE:ENTRY: \"item\": finding, with ENTRY\n"
    "the entry's place in the file:\n"
    "  items that differ only in accents, case or spacing; twins kept apart; sub-entries\n"
    "  without a main entry; references out of ascending order or repeated; references\n"
    "  that are not page numbers, roman numerals, ranges or see / see also; ranges that\n"
    "  end before they start or run from roman into arabic numerals; pages beyond the\n"
    "  last page; see and see also targets that are no entry, or whose entry has only a\n"
    "  see reference itself; circles of see references; entries with both a see\n"
    "  reference and page references; items with leading, trailing or double blanks;\n"
    "  main entries with neither references nor sub-entries.\n"
    "A copy of the file left by a save that did not finish comes first, as FILE: finding.\n"
    "A count of the findings comes last. Items are compared in the order of the index's\n"
    "settings, or of those the options give for this run:\n"
    "\n"
    "%s"
    "  --last-page=N     the book's last page: later pages are findings (0: not checked;\n"
    "                    without it, the index's own setting)\n"
    "  --stats           print the index's figures instead, one \"label: number\" a line:\n"
    "                    entries, headings, sub-entries of levels 2 to 4, page references,\n"
    "                    ranges, see and see also references, the highest page and the\n"
    "                    references beyond the last page; exit status 0\n"
    "  -h, --help        show this help\n"
    "\n"
    "Exit status: 0 nothing found, 1 findings or an unreadable file, 2 a wrong command line.\n";

constexpr std::string_view near_twin_before = "differs from \"";
constexpr std::string_view near_twin_after = "\" only in accents, case or spacing";
constexpr std::string_view twin_apart = "twin kept apart from the entry before it";
constexpr std::string_view bad_blanks = "leading, trailing or double blanks";
constexpr std::string_view orphan_before = "sub-entry without a main entry \"";
constexpr std::string_view orphan_after = "\"";
constexpr std::string_view bare_main = "main entry with neither references nor sub-entries";
constexpr std::string_view circle_before = "see references run in a circle: ";

// The book's last page from --last-page: digits, 0 for none.
bool readLastPage(std::string_view text, int& page) {
    // from_chars alone would take a minus sign, and -1 would pass the upper bound and then count
    // as option not given; asking for a digit first refuses it.
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
    // The digits must fill the whole text: "12a" stops at the a and is refused, as is a number too
    // large for an int or above largest_page.
    return error == std::errc() && end == text.data() + text.size() && page <= largest_page;
}

} // namespace

// Works in stages: read the options, load the index, bring the entry order in line with the
// settings, then print the figures or walk the sorted entries once. A wrong command line returns
// before the file is loaded, so it gives cli_usage whatever state the file is in.
int runCheck(int argc, char** argv, const CliStreams& io) {
    static const option options[] = {
        {"sort", required_argument, nullptr, 's'},
        {"collation", required_argument, nullptr, 'c'},
        {"last-page", required_argument, nullptr, 'l'},
        {"stats", no_argument, nullptr, 't'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    constexpr const char* short_options = "s:c:h";
    OrderOptions order_options;
    int last_page = -1; // not given: the index's own
    bool statistics = false;
    for (int c; (c = getopt_long(argc, argv, short_options, options, nullptr)) != -1;) {
        if (c == 'h') {
            std::fputs(check_usage, io.out);
            std::fprintf(io.out, check_help, order_options_help);
            return cli_ok;
        }
        if (c == 's') {
            order_options.sort_rule = optarg;
            continue;
        }
        if (c == 'c') {
            order_options.language = optarg;
            continue;
        }
        if (c == 't') {
            statistics = true;
            continue;
        }
        if (c == 'l') {
            if (readLastPage(optarg, last_page)) continue;
            std::fprintf(io.err, "kestralo check: the last page is no page number: %s\n%s",
                         shownName(optarg).c_str(), check_usage);
            return cli_usage;
        }
        std::fprintf(io.err, "kestralo check: unknown option: %s\n%s",
                     shownName(refusedArgument(argc, argv, short_options, options)).c_str(),
                     check_usage);
        return cli_usage;
    }
    if (optind != argc - 1) {
        std::fprintf(io.err, "kestralo check: one index file expected\n%s", check_usage);
        return cli_usage;
    }
    // This first round of the options over default settings only tests them; the result is
    // replaced once the index is loaded.
    OrderSettings settings;
    const char* refused = nullptr;
    if (!applyOrderOptions(order_options, settings, refused)) {
        std::fprintf(io.err, "kestralo check: unknown %s: %s\n%s",
                     refused == order_options.sort_rule ? "sort rule" : "collation",
                     shownName(refused).c_str(), check_usage);
        return cli_usage;
    }
    const char* path = argv[optind];
    RunOrder order;
    LoadedIndex index;
    if (!loadIndexPath(path, index, io.in, io.err)) return cli_input_problem;
    // The index's own settings, unless the command line names others for this run.
    settings = index.head.settings;
    // Only a negative value means not given, so --last-page=0 stays 0 and turns the check off even
    // when the index has a last page of its own.
    if (last_page < 0) last_page = index.head.references.last_page;
    // The options go over the index's settings this time; they were accepted above, so the result
    // is not looked at again.
    applyOrderOptions(order_options, settings, refused);
    // The steps below compare neighbours under entryOrder(), so when the settings change that
    // order the list must be sorted again before it is read.
    if (!sameSettings(settings, entryOrder().settings())) {
        if (!order.set(settings, "check", io.err)) return cli_input_problem;
        sortList(index.list);
    }
    if (statistics) {
        // The figures of the whole records; a piece after them is named, as export names it.
        for (const std::string& line :
             statisticsLines(indexStatistics(index.list.first, last_page)))
            std::fprintf(io.out, "%s\n", line.c_str());
        // A file cut short still gets its figures, but the note goes to the error stream, which
        // keeps the output to label lines, and the status tells of the problem.
        if (!index.cut_bytes) return cli_ok;
        noteCutShort(io.err, path, index.cut_bytes);
        return cli_input_problem;
    }
    // A copy left by a rewrite in place that did not finish: the file may be half new.
    int file_findings = 0;
    if (std::strcmp(path, "-") != 0) {
        if (const std::optional<std::string> copy = savedCopyOf(path)) {
            std::fprintf(io.out,
                         "%s: a save did not finish: the file may be half rewritten; its "
                         "contents from before are kept in %s\n",
                         shownName(path).c_str(), shownName(*copy).c_str());
            ++file_findings;
        }
    }

    std::vector<const Entry*> entries;
    entries.reserve(static_cast<size_t>(index.total));
    for (const Entry* rec = index.list.first; rec; rec = rec->next) entries.push_back(rec);
    const size_t count = entries.size();

    // The entries are in the entry order: a heading comes right before its sub-entries,
    // twins stand together.
    const ItemFacts facts(entries);
    // facts keeps a span over entries, so that vector must not grow or go away from here on; sees
    // and the reference findings take facts and have to come after it.
    const SeeFacts sees(entries, facts);
    ReferenceFindings reference_findings(facts, sees, last_page);
    const std::string shown = shownName(path);
    FindingReport report(io.out, shown);
    // The latest entry without a caret. The starting value is out of range, so last_main < count
    // has to be tested before entries is indexed with it.
    size_t last_main = count; // none yet
    // The heading last reported as missing: Oak^bark and Oak^leaf without an entry Oak give one
    // finding, at Oak^bark, because the heading of the second compares equal to it.
    std::string last_orphan;
    bool has_main = false; // of the last sub-entry
    for (size_t i = 0; i < count; ++i) {
        const Entry* rec = entries[i];
        const int place = static_cast<int>(i) + 1;
        const std::string_view item = facts.item(i);
        const bool twin = facts.twinBefore(i);

        if (const int near = facts.nearTwin(i); near >= 0)
            report.finding(place, item, near_twin_before, facts.item(near), near_twin_after);
        if (twin) report.finding(place, item, twin_apart);
        if (facts.badBlanks(i)) report.finding(place, item, bad_blanks);

        if (const int caret = facts.caret(i); caret >= 0) {
            // In Oak, Oak^bark, Oak^leaf the caret is at 3 and the heading is Oak. At Oak^bark the
            // entry before has no caret, so has_main turns true; at Oak^leaf the entry before is a
            // sub-entry of the same heading, so has_main is kept without a comparison. A heading
            // in other bytes is compared with the last main entry.
            const std::string_view heading = item.substr(0, static_cast<size_t>(caret));
            // A heading of the same bytes as the entry before has its main entry when that
            // entry is the main entry, or has one itself.
            if (facts.headingMetBefore(i))
                has_main = facts.caret(i - 1) < 0 || has_main;
            else
                has_main = last_main < count &&
                           compareItems(entries[last_main]->description, heading) == 0;
            if (!has_main) {
                if (last_orphan.empty() || compareItems(last_orphan, heading) != 0) {
                    report.finding(place, item, orphan_before, heading, orphan_after);
                    last_orphan = heading;
                }
            }
        } else {
            last_main = i;
            // The first of a run of twins is judged for the whole run, so a bare item gives one
            // finding however often it is repeated.
            if (!twin) {
                // The entry and its twins have no references, and no sub-entry follows.
                size_t next = i + 1;
                // A reference in any twin is enough: if the first has none and the second has 12,
                // referenced turns true and nothing is reported.
                bool referenced = !rec->references.empty();
                // Leaves next at the first entry that is no twin. The direct neighbour has its
                // answer in facts; entries further on are compared with rec itself.
                for (; next < count &&
                       (next == i + 1
                            ? facts.twinBefore(next)
                            : compareItems(rec->description, entries[next]->description) == 0);
                     ++next)
                    referenced = referenced || !entries[next]->references.empty();
                bool has_sub = false;
                if (next < count && facts.caret(next) >= 0) {
                    const std::string_view below = facts.item(next);
                    const int below_caret = facts.caret(next);
                    // headingMetBefore speaks of the entry just before next, which is rec only
                    // when no twin lies between; otherwise, or when the bytes differ, the heading
                    // is compared in the entry order.
                    has_sub = (next == i + 1 && facts.headingMetBefore(next)) ||
                              compareItems(below.substr(0, static_cast<size_t>(below_caret)),
                                           rec->description) == 0;
                }
                if (!referenced && !has_sub) report.finding(place, item, bare_main);
            }
        }

        if (rec->references.empty()) continue;
        // The span points into storage that the next call may extend, so these notes are reported
        // before of is called again.
        for (const ReferenceNote& note : reference_findings.of(*rec))
            report.finding(place, item, note.before, note.quoted, note.after);
        if (const std::string_view circle = sees.circleAt(i); !circle.empty())
            report.finding(place, item, circle_before, circle);
    }
    // The lines below go straight to io.out, so the report hands over its findings first and the
    // count stays last.
    report.flush();
    if (index.cut_bytes) noteCutShort(io.out, path, index.cut_bytes);
    // A saved copy and a cut end count one each beside the entries' findings: both of them and
    // three findings give 5.
    const int findings = file_findings + report.findings() + (index.cut_bytes ? 1 : 0);
    std::fprintf(io.out, "%s: %d finding%s in %d entr%s\n", shown.c_str(), findings,
                 findings == 1 ? "" : "s", index.total, index.total == 1 ? "y" : "ies");
    return findings ? cli_input_problem : cli_ok;
}

} // namespace kestralo
