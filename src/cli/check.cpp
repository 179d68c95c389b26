// kestralo check: what an index should not hold when it is delivered, one line per
// finding, each naming its entry.
#include "cli.h"
#include "cp437.h"
#include "indexio.h"
#include "indexlines.h"
#include "references.h"
#include "store.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <getopt.h>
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

struct Report {
    std::FILE* out;
    const char* name;
    int findings = 0;
    void finding(int place, const char* item, const char* format, ...)
        __attribute__((format(printf, 4, 5))) {
        std::fprintf(out, "%s:%d: \"%s\": ", name, place, cp437ToUtf8(item).c_str());
        va_list args;
        va_start(args, format);
        std::vfprintf(out, format, args);
        va_end(args);
        std::fputc('\n', out);
        ++findings;
    }
};

std::string utf8(std::string_view bytes) {
    return cp437ToUtf8(bytes);
}

// The item with accents, case and runs of blanks aside: what tells near-twins. Blanks
// around a caret go too. Each byte gives at most a blank and its weight.
struct FoldedItem {
    char bytes[2 * sizeof(index_item::description)];
    size_t size = 0;
    std::string_view text() const { return {bytes, size}; }
};

void foldItem(const char* item, FoldedItem& key) {
    key.size = 0;
    const char caret = static_cast<char>(orderKey('^'));
    bool blank = true; // leading blanks go
    for (const char* p = item; *p && key.size + 2 <= sizeof key.bytes; ++p) {
        if (*p == ' ') {
            blank = true;
            continue;
        }
        const char weight = static_cast<char>(orderKey(static_cast<unsigned char>(*p)));
        if (blank && key.size && key.bytes[key.size - 1] != caret && weight != caret)
            key.bytes[key.size++] = ' ';
        blank = false;
        key.bytes[key.size++] = weight;
    }
}

// For each entry, the first entry before it that differs from it only in accents, case
// or spacing (and is no twin of it), or -1. Entries are grouped by the hash of their
// folded items, so that this costs a sort, not a table lookup per entry.
std::vector<int> nearTwins(const std::vector<const index_item*>& entries) {
    struct Folded {
        size_t hash;
        int place;
    };
    std::vector<Folded> folded(entries.size());
    FoldedItem key, leader_key;
    for (size_t i = 0; i < entries.size(); ++i) {
        foldItem(entries[i]->description, key);
        folded[i] = {std::hash<std::string_view>{}(key.text()), static_cast<int>(i)};
    }
    std::sort(folded.begin(), folded.end(), [](const Folded& a, const Folded& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.place < b.place;
    });
    std::vector<int> near(entries.size(), -1);
    for (size_t start = 0; start < folded.size();) {
        size_t end = start + 1;
        while (end < folded.size() && folded[end].hash == folded[start].hash) ++end;
        if (end - start > 1) {
            const char* leader = entries[folded[start].place]->description;
            foldItem(leader, leader_key);
            for (size_t k = start + 1; k < end; ++k) {
                const char* item = entries[folded[k].place]->description;
                foldItem(item, key);
                if (key.text() == leader_key.text() && std::strcmp(leader, item) != 0 &&
                    compareItems(leader, item) != 0)
                    near[folded[k].place] = folded[start].place;
            }
        }
        start = end;
    }
    return near;
}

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

std::string headingOf(const char* item) {
    const char* caret = std::strchr(item, '^');
    return caret ? std::string(item, caret) : std::string(item);
}

void checkReferences(Report& report, int place, const index_item* rec, std::vector<Reference>& refs,
                     std::vector<std::string>& see_targets) {
    struct Seen {
        page_style style;
        int first, last;
    };
    std::vector<Seen> pages;
    parseReferences(rec->references, refs);
    for (const Reference& r : refs) {
        switch (r.kind) {
        case ref_kind::other:
            report.finding(place, rec->description,
                           "reference \"%s\" is no page number, roman numeral, range or see / "
                           "see also",
                           utf8(r.text).c_str());
            break;
        case ref_kind::see:
        case ref_kind::see_also: see_targets.emplace_back(r.target); break;
        case ref_kind::page: {
            const Seen now{r.style, r.first, r.last};
            bool repeated = false;
            for (const Seen& s : pages)
                if (s.style == now.style && s.first == now.first && s.last == now.last)
                    repeated = true;
            if (repeated) {
                report.finding(place, rec->description, "reference %s repeated",
                               utf8(r.text).c_str());
            } else if (!pages.empty()) {
                const Seen& before = pages.back();
                if (before.style > now.style ||
                    (before.style == now.style && before.first > now.first))
                    report.finding(place, rec->description,
                                   "references out of ascending order: %s after a later page",
                                   utf8(r.text).c_str());
            }
            pages.push_back(now);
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

    Report report{io.out, path};
    std::vector<const index_item*> entries;
    for (const index_item* rec = index.list.first; rec; rec = rec->next) entries.push_back(rec);

    // The entries are in the entry order, as loading leaves them: a heading comes right
    // before its sub-entries (the caret sorts first), twins stand together.
    auto twins = [&](size_t a, size_t b) {
        return compareItems(entries[a]->description, entries[b]->description) == 0;
    };
    // Items and the headings of sub-entries in the entry order, for see targets.
    auto before = [](const char* a, const char* b) { return compareItems(a, b) < 0; };
    std::vector<std::string> heading_texts;
    std::vector<const char*> headings, items;
    bool looked_up = false;
    auto isEntry = [&](const std::string& text) {
        if (!looked_up) {
            looked_up = true;
            for (const index_item* rec : entries) {
                items.push_back(rec->description);
                if (std::strchr(rec->description, '^'))
                    heading_texts.push_back(headingOf(rec->description));
            }
            for (const std::string& h : heading_texts) headings.push_back(h.c_str());
            for (std::vector<const char*>* texts : {&items, &headings})
                if (!std::is_sorted(texts->begin(), texts->end(), before))
                    std::sort(texts->begin(), texts->end(), before);
        }
        return std::binary_search(items.begin(), items.end(), text.c_str(), before) ||
               std::binary_search(headings.begin(), headings.end(), text.c_str(), before);
    };

    const std::vector<int> near = nearTwins(entries);
    std::vector<Reference> refs;
    std::vector<std::string> targets;
    const char* last_main = nullptr;
    std::string last_orphan;
    for (size_t i = 0; i < entries.size(); ++i) {
        const index_item* rec = entries[i];
        const int place = static_cast<int>(i) + 1;
        const char* item = rec->description;
        const bool twin = i > 0 && twins(i - 1, i);

        if (near[i] >= 0)
            report.finding(place, item, "differs from \"%s\" only in accents, case or spacing",
                           utf8(entries[near[i]]->description).c_str());
        if (twin) report.finding(place, item, "twin kept apart from the entry before it");
        if (badBlanks(item)) report.finding(place, item, "leading, trailing or double blanks");

        if (std::strchr(item, '^')) {
            const std::string heading = headingOf(item);
            const bool has_main = last_main && compareItems(last_main, heading.c_str()) == 0;
            if (!has_main &&
                (last_orphan.empty() || compareItems(last_orphan.c_str(), heading.c_str()) != 0)) {
                report.finding(place, item, "sub-entry without a main entry \"%s\"",
                               utf8(heading).c_str());
                last_orphan = heading;
            }
        } else {
            last_main = item;
            if (!twin) {
                // The entry and its twins have no references, and no sub-entry follows.
                size_t next = i;
                bool referenced = false;
                for (; next < entries.size() && (next == i || twins(i, next)); ++next)
                    referenced = referenced || entries[next]->references[0];
                const bool has_sub =
                    next < entries.size() && std::strchr(entries[next]->description, '^') &&
                    compareItems(headingOf(entries[next]->description).c_str(), item) == 0;
                if (!referenced && !has_sub)
                    report.finding(place, item,
                                   "main entry with neither references nor sub-entries");
            }
        }

        targets.clear();
        checkReferences(report, place, rec, refs, targets);
        for (const std::string& target : targets)
            if (!isEntry(target))
                report.finding(place, item, "see target \"%s\" is no entry", utf8(target).c_str());
    }
    std::fprintf(io.out, "%s: %d finding%s in %d entr%s\n", path, report.findings,
                 report.findings == 1 ? "" : "s", index.total, index.total == 1 ? "y" : "ies");
    return report.findings ? cli_input_problem : cli_ok;
}

} // namespace kestralo
