// kestralo check: what an index should not hold when it is delivered, one line per
// finding, each naming its entry.
#include "check_command.h"
#include "arguments.h"
#include "indexio.h"
#include "item_findings.h"
#include "reference_findings.h"
#include "report.h"
#include "saved_copy.h"
#include "store.h"

#include <cstring>
#include <getopt.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

namespace {

constexpr const char* check_usage = "usage: kestralo check FILE.IDX\n";
constexpr const char* check_help =
    "\n"
    "Reports, one line each on standard output as FILE:ENTRY: \"item\": finding, with ENTRY\n"
    "the entry's place in the file:\n"
    "  items that differ only in accents, case or spacing; twins kept apart; sub-entries\n"
    "  without a main entry; references out of ascending order or repeated; references\n"
    "  that are not page numbers, roman numerals, ranges or see / see also; see targets\n"
    "  that are no entry; items with leading, trailing or double blanks; main entries\n"
    "  with neither references nor sub-entries.\n"
    "A copy of the file left by a save that did not finish comes first, as FILE: finding.\n"
    "A count of the findings comes last.\n"
    "\n"
    "Exit status: 0 nothing found, 1 findings or an unreadable file, 2 a wrong command line.\n";

constexpr std::string_view near_twin_before = "differs from \"";
constexpr std::string_view near_twin_after = "\" only in accents, case or spacing";
constexpr std::string_view twin_apart = "twin kept apart from the entry before it";
constexpr std::string_view bad_blanks = "leading, trailing or double blanks";
constexpr std::string_view orphan_before = "sub-entry without a main entry \"";
constexpr std::string_view orphan_after = "\"";
constexpr std::string_view bare_main = "main entry with neither references nor sub-entries";

} // namespace

int runCheck(int argc, char** argv, const CliStreams& io) {
    static const option options[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
    constexpr const char* short_options = "h";
    for (int c; (c = getopt_long(argc, argv, short_options, options, nullptr)) != -1;) {
        if (c == 'h') {
            std::fputs(check_usage, io.out);
            std::fputs(check_help, io.out);
            return cli_ok;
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
    const char* path = argv[optind];
    LoadedIndex index;
    if (!loadIndexPath(path, index, io.in, io.err)) return cli_input_problem;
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
    // Loading leaves runs of records side by side, each linked to the next in memory. A run
    // is walked by place, its links only checked against the places: no step waits for a
    // link to load before it knows the record it goes to.
    for (const Entry* run = index.list.first; run;) {
        size_t length = 1;
        while (run[length - 1].next == run + length) ++length;
        for (size_t k = 0; k < length; ++k) entries.push_back(run + k);
        run = run[length - 1].next;
    }
    const size_t count = entries.size();

    // The entries are in the entry order, as loading leaves them: a heading comes right
    // before its sub-entries (the caret sorts first), twins stand together.
    const ItemFacts facts(entries);
    ReferenceFindings reference_findings(facts);
    const std::string shown = shownName(path);
    FindingReport report(io.out, shown);
    size_t last_main = count; // none yet
    char last_orphan[sizeof(Entry::description)] = "";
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
            const std::string_view heading = item.substr(0, static_cast<size_t>(caret));
            // A heading of the same bytes as the entry before has its main entry when that
            // entry is the main entry, or has one itself.
            if (facts.headingMetBefore(i))
                has_main = facts.caret(i - 1) < 0 || has_main;
            else
                has_main =
                    last_main < count && compareItems(entries[last_main]->description,
                                                      HeadingText(item.data(), caret).text) == 0;
            if (!has_main) {
                const HeadingText text(item.data(), caret);
                if (!last_orphan[0] || compareItems(last_orphan, text.text) != 0) {
                    report.finding(place, item, orphan_before, heading, orphan_after);
                    std::memcpy(last_orphan, text.text, heading.size() + 1);
                }
            }
        } else {
            last_main = i;
            if (!twin) {
                // The entry and its twins have no references, and no sub-entry follows.
                size_t next = i + 1;
                bool referenced = rec->references[0] != '\0';
                for (; next < count &&
                       (next == i + 1
                            ? facts.twinBefore(next)
                            : compareItems(rec->description, entries[next]->description) == 0);
                     ++next)
                    referenced = referenced || entries[next]->references[0];
                bool has_sub = false;
                if (next < count && facts.caret(next) >= 0) {
                    const std::string_view below = facts.item(next);
                    const int below_caret = facts.caret(next);
                    has_sub = (next == i + 1 && facts.headingMetBefore(next)) ||
                              compareItems(HeadingText(below.data(), below_caret).text,
                                           rec->description) == 0;
                }
                if (!referenced && !has_sub) report.finding(place, item, bare_main);
            }
        }

        if (!rec->references[0]) continue;
        for (const ReferenceNote& note : reference_findings.of(*rec))
            report.finding(place, item, note.before, note.quoted, note.after);
    }
    report.flush();
    if (index.cut_bytes) noteCutShort(io.out, path, index.cut_bytes);
    const int findings = file_findings + report.findings() + (index.cut_bytes ? 1 : 0);
    std::fprintf(io.out, "%s: %d finding%s in %d entr%s\n", shown.c_str(), findings,
                 findings == 1 ? "" : "s", index.total, index.total == 1 ? "y" : "ies");
    return findings ? cli_input_problem : cli_ok;
}

} // namespace kestralo
