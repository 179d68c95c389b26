// kestralo check: what an index should not hold when it is delivered, one line per
// finding, each naming its entry.
#include "check_report.h"
#include "check_twins.h"
#include "cli.h"
#include "indexio.h"
#include "indexlines.h"
#include "references.h"
#include "store.h"

#include <algorithm>
#include <cstring>
#include <getopt.h>
#include <span>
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
    "A count of the findings comes last.\n"
    "\n"
    "Exit status: 0 nothing found, 1 findings or an unreadable file, 2 a wrong command line.\n";

// The part of an item before its first caret, the whole item when it has none.
struct Heading {
    char text[sizeof(index_item::description)];
    size_t size;
    explicit Heading(const char* item) {
        size = 0;
        for (; item[size] && item[size] != '^'; ++size) text[size] = item[size];
        text[size] = '\0';
    }
    std::string_view view() const { return {text, size}; }
};

bool hasCaret(const char* item) {
    return std::strchr(item, '^') != nullptr;
}

// Blanks at either end of a heading, sub-heading or sub-sub-heading, or two together.
bool badBlanks(const char* item) {
    const ItemLevels levels = itemLevels(item);
    for (int i = 0; i < levels.count; ++i) {
        const std::string_view part = levels.part[i];
        if (part.empty()) continue;
        if (part.front() == ' ' || part.back() == ' ' || part.find("  ") != std::string::npos)
            return true;
    }
    return false;
}

// Whether a see target names an entry: an item, or the heading of a sub-entry. The items
// are taken in the entry order, sorted first only where the file does not hold them so.
class EntryTexts {
  public:
    explicit EntryTexts(std::span<const index_item* const> entries) : entries_(entries) {}

    bool names(std::string_view target) {
        auto before = [](const char* a, const char* b) { return compareItems(a, b) < 0; };
        if (!ready_) {
            ready_ = true;
            items_.reserve(entries_.size());
            for (const index_item* rec : entries_) items_.push_back(rec->description);
            if (!std::is_sorted(items_.begin(), items_.end(), before))
                std::sort(items_.begin(), items_.end(), before);
        }
        char text[sizeof(index_item::references)];
        const size_t size = std::min(target.size(), sizeof text - 1);
        std::memcpy(text, target.data(), size);
        text[size] = '\0';
        // An item equal to the target, or a sub-entry under it, is the first item that does
        // not sort before it: sub-entries follow their heading's own entry, before any
        // item whose heading sorts after.
        const auto at = std::lower_bound(items_.begin(), items_.end(), text, before);
        if (at == items_.end()) return false;
        if (hasCaret(text)) return compareItems(*at, text) == 0;
        return compareItems(Heading(*at).text, text) == 0;
    }

  private:
    std::span<const index_item* const> entries_;
    std::vector<const char*> items_;
    bool ready_ = false;
};

// The findings of an entry's references, in their order; the targets of its see and see
// also references go to `see_targets`.
void checkReferences(FindingReport& report, int place, const index_item* rec,
                     std::vector<Reference>& refs, std::vector<std::string_view>& see_targets) {
    struct Seen {
        page_style style;
        int first, last;
    };
    Seen pages[sizeof(index_item::references)];
    size_t seen = 0;
    parseReferences(rec->references, refs);
    for (const Reference& r : refs) {
        switch (r.kind) {
        case ref_kind::other:
            report.finding(place, rec->description, "reference \"", r.text,
                           "\" is no page number, roman numeral, range or see / see also");
            break;
        case ref_kind::see:
        case ref_kind::see_also: see_targets.push_back(r.target); break;
        case ref_kind::page: {
            const Seen now{r.style, r.first, r.last};
            bool repeated = false;
            for (size_t k = 0; k < seen; ++k)
                if (pages[k].style == now.style && pages[k].first == now.first &&
                    pages[k].last == now.last)
                    repeated = true;
            if (repeated) {
                report.finding(place, rec->description, "reference ", r.text, " repeated");
            } else if (seen > 0) {
                const Seen& last = pages[seen - 1];
                if (last.style > now.style || (last.style == now.style && last.first > now.first))
                    report.finding(place, rec->description,
                                   "references out of ascending order: ", r.text,
                                   " after a later page");
            }
            pages[seen++] = now;
            break;
        }
        }
    }
}

} // namespace

int runCheck(int argc, char** argv, const CliStreams& io) {
    static const option options[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
    for (int c; (c = getopt_long(argc, argv, "h", options, nullptr)) != -1;) {
        if (c == 'h') {
            std::fputs(check_usage, io.out);
            std::fputs(check_help, io.out);
            return cli_ok;
        }
        std::fprintf(io.err, "kestralo check: unknown option: %s\n%s", argv[optind - 1],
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

    std::vector<const index_item*> entries;
    entries.reserve(static_cast<size_t>(index.total));
    for (const index_item* rec = index.list.first; rec; rec = rec->next) entries.push_back(rec);
    const size_t count = entries.size();

    // The entries are in the entry order, as loading leaves them: a heading comes right
    // before its sub-entries (the caret sorts first), twins stand together.
    std::vector<bool> twin_before(count);
    for (size_t i = 1; i < count; ++i)
        twin_before[i] = compareItems(entries[i - 1]->description, entries[i]->description) == 0;
    const std::vector<int> near = nearTwins(entries, twin_before);

    FindingReport report(io.out, path);
    EntryTexts entry_texts(entries);
    std::vector<Reference> refs;
    std::vector<std::string_view> targets;
    const char* last_main = nullptr;
    char last_orphan[sizeof(index_item::description)] = "";
    for (size_t i = 0; i < count; ++i) {
        const index_item* rec = entries[i];
        const int place = static_cast<int>(i) + 1;
        const char* item = rec->description;
        const bool twin = twin_before[i];

        if (near[i] >= 0)
            report.finding(place, item, "differs from \"", entries[near[i]]->description,
                           "\" only in accents, case or spacing");
        if (twin) report.finding(place, item, "twin kept apart from the entry before it");
        if (badBlanks(item)) report.finding(place, item, "leading, trailing or double blanks");

        if (hasCaret(item)) {
            const Heading heading(item);
            const bool has_main = last_main && compareItems(last_main, heading.text) == 0;
            if (!has_main && (!last_orphan[0] || compareItems(last_orphan, heading.text) != 0)) {
                report.finding(place, item, "sub-entry without a main entry \"", heading.view(),
                               "\"");
                std::memcpy(last_orphan, heading.text, heading.size + 1);
            }
        } else {
            last_main = item;
            if (!twin) {
                // The entry and its twins have no references, and no sub-entry follows.
                size_t next = i + 1;
                bool referenced = rec->references[0] != '\0';
                for (; next < count &&
                       (next == i + 1 ? twin_before[next]
                                      : compareItems(item, entries[next]->description) == 0);
                     ++next)
                    referenced = referenced || entries[next]->references[0];
                const bool has_sub =
                    next < count && hasCaret(entries[next]->description) &&
                    compareItems(Heading(entries[next]->description).text, item) == 0;
                if (!referenced && !has_sub)
                    report.finding(place, item,
                                   "main entry with neither references nor sub-entries");
            }
        }

        if (!rec->references[0]) continue;
        targets.clear();
        checkReferences(report, place, rec, refs, targets);
        for (std::string_view target : targets)
            if (!entry_texts.names(target))
                report.finding(place, item, "see target \"", target, "\" is no entry");
    }
    report.flush();
    const int findings = report.findings();
    std::fprintf(io.out, "%s: %d finding%s in %d entr%s\n", path, findings,
                 findings == 1 ? "" : "s", index.total, index.total == 1 ? "y" : "ies");
    return findings ? cli_input_problem : cli_ok;
}

} // namespace kestralo
