// kestralo export: an index file in one of the formats of the writers.
#include "export_command.h"
#include "arguments.h"
#include "collation.h"
#include "indexfile.h"
#include "indexio.h"
#include "merge.h"
#include "page_numbers.h"
#include "reference_options.h"
#include "writers.h"

#include <cstring>
#include <getopt.h>
#include <optional>
#include <vector>

namespace kestralo {

namespace {

// Ties a --format name to the writer that runExport calls through it; findFormat hands out
// pointers into the table below.
struct Format {
    const char* name;
    Writer writer;
};

// "text" has to stay the first row: runExport takes formats[0] as the default, and also as a
// non-null filler while the classic layout is chosen. That layout has no row because it is written
// straight to a path and not into an ExportBytes buffer.
constexpr Format formats[] = {
    {"text", writeText},
    {"tsv", writeTsv},
    {"csv", writeCsv},
    {"latex", writeLatex},
    {"makeindex", writeMakeindex},
    {"rtf", writeRtf},
    {"markdown", writeMarkdown},
    {"html", writeHtml},
};

constexpr const char* export_usage =
    "usage: kestralo export [--format=FMT] [--page=N | --item=TEXT] [--sort=RULE]\n"
    "                       [--collation=LANG] [--range-style=short|whole]\n"
    "                       [--join-runs=off|on] [--see-also=after|last]\n"
    "                       [--style=indented|run-in] [-o OUT] FILE.IDX\n";

// This is a printf format, so a literal percent sign added here must be doubled. The three %s take
// order_options_help, reference_options_help and layout_option_help, in that order.
constexpr const char* export_help =
    "\n"
    "Writes the index file FILE.IDX in another format, in UTF-8, to standard output or\n"
    "to OUT (written whole or not at all; '-' is standard output), in the order of the\n"
    "index's settings or of those --sort and --collation give for this run. The levels\n"
    "show their shown texts, a sort form (\"sort@shown\") only where a format keeps it.\n"
    "\n"
    "  -f, --format=FMT  text (the default): the formatted lines of the listings\n"
    "                    tsv: every entry, lossless: a line \"settings<TAB>RULE<TAB>LANG\"\n"
    "                    (LANG none for the common order), the most recent entry, then\n"
    "                    the items as written; import --exact restores the file\n"
    "                    csv: heading, subheading, subsubheading, references; a fourth\n"
    "                    level follows the third behind a caret\n"
    "                    latex: the theindex environment\n"
    "                    makeindex: \\indexentry lines for makeindex, a level keyed by its\n"
    "                    sort form (\"sort@shown\") or else by its place in the list\n"
    "                    rtf: paragraphs in the styles Index 1 to Index 4\n"
    "                    markdown, html: letter groups and nested lists\n"
    "                    classic: the index file in the classic layout, to OUT (-o); an\n"
    "                    entry that does not fit it is refused, named by its place\n"
    "  -p, --page=N      only the entries with a reference that covers page N (a page\n"
    "                    number from 0 to 99999 or a roman numeral: 13 takes 12-15)\n"
    "  -i, --item=TEXT   only the entries whose item holds TEXT, as the Item listing\n"
    "%s"
    "%s"
    "%s"
    "                    (the layout and the see also's place in text, rtf, markdown\n"
    "                    and html; latex and makeindex write ranges whole)\n"
    "  -o, --output=OUT  write to OUT instead of standard output\n"
    "  -h, --help        show this help\n"
    "\n"
    "Exit status: 0 done, 1 the file could not be read or written (or it is cut short, or\n"
    "makeindex output had to leave a reference out, or an entry does not fit the classic\n"
    "layout), 2 a wrong command line.\n";

constexpr const char* classic_format = "classic";

// Compares whole names, case included; null means an unknown name, which the caller reports.
const Format* findFormat(const char* name) {
    for (const Format& f : formats)
        if (std::strcmp(f.name, name) == 0) return &f;
    return nullptr;
}

// Puts `argument` directly behind `message`, so a message that quotes something brings its own ":
// ", and a caller with nothing to quote passes "". Returns the exit status so that callers can
// return the call itself.
int usageError(std::FILE* err, const char* message, const char* argument) {
    std::fprintf(err, "kestralo export: %s%s\n%s", message, shownName(argument).c_str(),
                 export_usage);
    return cli_usage;
}

// The index in the classic layout; an entry it cannot hold is named by its place in the
// list and its item, and nothing is written.
int writeClassic(const char* output, const LoadedIndex& index, std::FILE* err) {
    // Three outcomes share this number: above 0 it is a place in the list counted from 1, 0 stands
    // for the most recent entry, and -1 left as it is means the failure had nothing to do with an
    // entry.
    long misfit = -1;
    const WriteResult result =
        writeClassicIndexPath(output, index.list.first, &index.recent, &misfit);
    if (result == write_done) return cli_ok;
    const std::string shown = shownName(output);
    if (misfit > 0) {
        const Entry* rec = index.list.first;
        // Places count from 1, so a misfit of 3 takes two steps from the first entry. The walk has
        // no test for the end of the list and relies on the place lying within it.
        for (long place = 1; place < misfit; ++place) rec = rec->next;
        std::fprintf(err,
                     "%s: not written: entry %ld \"%s\" does not fit the classic layout (at most "
                     "35 characters of code page 437 in the item, 29 in the pages)\n",
                     shown.c_str(), misfit, rec->description.c_str());
    } else if (misfit == 0) {
        std::fprintf(err,
                     "%s: not written: the most recent entry \"%s\" does not fit the classic "
                     "layout\n",
                     shown.c_str(), index.recent.description.c_str());
    } else {
        std::fprintf(err, "%s: cannot write the file; nothing was written\n", shown.c_str());
    }
    return cli_input_problem;
}

} // namespace

// Works in stages whose order matters: the command line is checked in full, so that a wrong one
// returns cli_usage before the index is loaded; then the index is loaded, sorted anew if this run
// wants another order, formatted in memory and written out in one go.
int runExport(int argc, char** argv, const CliStreams& io) {
    static const option options[] = {
        {"format", required_argument, nullptr, 'f'},
        {"page", required_argument, nullptr, 'p'},
        {"item", required_argument, nullptr, 'i'},
        {"sort", required_argument, nullptr, 's'},
        {"collation", required_argument, nullptr, 'c'},
        {"output", required_argument, nullptr, 'o'},
        reference_option_rows[0],
        reference_option_rows[1],
        reference_option_rows[2],
        reference_option_rows[3],
        reference_option_rows[4],
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    const Format* format = &formats[0];
    bool classic = false;
    const char* page = nullptr;
    const char* item = nullptr;
    const char* output = "-";
    OrderOptions order_options;
    GivenReferenceOptions reference_options;
    constexpr const char* short_options = "f:p:i:s:c:o:h";
    for (int c; (c = getopt_long(argc, argv, short_options, options, nullptr)) != -1;) {
        switch (c) {
        case 'f':
            // Set anew at each --format, so the last one counts: "-f classic -f csv" ends with
            // classic false and the csv row. For classic, the text row only keeps the null test
            // below from refusing it.
            classic = std::strcmp(optarg, classic_format) == 0;
            format = classic ? &formats[0] : findFormat(optarg);
            if (!format) return usageError(io.err, "unknown format: ", optarg);
            break;
        // Only the pointer is kept here; applyOrderOptions judges the value after the loop.
        case 's': order_options.sort_rule = optarg; break;
        case 'c': order_options.language = optarg; break;
        case 'p': page = optarg; break;
        case 'i': item = optarg; break;
        case 'o': output = optarg; break;
        case range_style_option:
        case join_runs_option:
        case see_also_option:
        case style_option:
        case last_page_option:
            if (!reference_options.take(c, optarg))
                return usageError(io.err, refusedReferenceValue(c), optarg);
            break;
        case 'h':
            std::fputs(export_usage, io.out);
            std::fprintf(io.out, export_help, order_options_help, reference_options_help,
                         layout_option_help);
            return cli_ok;
        // getopt_long returns '?' both for an unknown option and for a missing value, as
        // short_options does not start with a colon; hence one message for the two.
        default:
            return usageError(io.err, "unknown option or missing value: ",
                              refusedArgument(argc, argv, short_options, options));
        }
    }
    if (page && item) return usageError(io.err, "--page and --item exclude each other", "");
    // After the loop optind stands at the first operand, so it equals argc - 1 for exactly one
    // file; with none it is argc, with two argc - 2.
    if (optind != argc - 1) return usageError(io.err, "one index file expected", "");
    // Serves as a trial at first: the order options are applied to default settings just to have
    // bad values refused before the file is read. The index's own settings replace these later and
    // the options are applied again.
    OrderSettings settings;
    const char* refused = nullptr;
    // `refused` is compared by address, not by text: it equals sort_rule only when it points at
    // that very argument, which tells the two messages apart.
    if (!applyOrderOptions(order_options, settings, refused))
        return usageError(io.err,
                          refused == order_options.sort_rule ? "unknown sort rule: "
                                                             : "unknown collation: ",
                          refused);
    // As `output` starts out as "-", this also makes -o compulsory for the classic layout.
    if (classic && (std::strcmp(output, "-") == 0 || page || item))
        return usageError(io.err,
                          "the classic layout is written whole to an index file (-o OUT.IDX)", "");
    const char* input = argv[optind];
    std::optional<Page> page_filter;
    if (page) {
        const PageArgument argument = parsePageArgument(page);
        if (argument.error != PageArgumentError::none)
            return usageError(io.err, "--page takes a page number: ", page);
        page_filter = argument.page;
    }
    // The item text comes in UTF-8, as the entries hold it, composed as they are.
    std::string filter;
    // `item` is turned to point into `filter`, which is therefore declared outside this block and
    // must stay unchanged until the writer has run.
    if (item) {
        filter = normalizeNfc(item);
        item = filter.c_str();
    }

    if (outputIsAnInput(output, {&argv[optind], 1}, io.err)) return cli_input_problem;

    // Declared at function level and not in the branch that sets it, so that it lives until the
    // writers are done.
    RunOrder order;
    LoadedIndex index;
    if (!loadIndexPath(input, index, io.in, io.err)) return cli_input_problem;
    // The whole records are exported all the same; the exit status tells of the piece.
    if (index.cut_bytes) noteCutShort(io.err, input, index.cut_bytes);
    // The index's own settings, unless the command line names others for this run.
    settings = index.head.settings;
    // The result goes untested because the same options were accepted above.
    applyOrderOptions(order_options, settings, refused);
    // Sorting is skipped when the order in force is already the wanted one. Otherwise order.set
    // has to come first, since sortList is given the list alone and no settings.
    if (!sameSettings(settings, entryOrder().settings())) {
        if (!order.set(settings, "export", io.err)) return cli_input_problem;
        sortList(index.list);
    }
    ReferenceSettings references = index.head.references;
    reference_options.applyTo(references);
    // Branches off only after the sort, so the place named for an entry that does not fit is
    // counted in the order of this run.
    if (classic) return writeClassic(output, index, io.err);
    // The writers follow the list themselves: a pass of its own to gather the entries
    // first would wait on each link in turn.
    const EntrySelection entries{index.list.first, page_filter, item};
    // Room for the usual export of every entry at once: growing a buffer of megabytes by
    // doubling copies it over and over. A selection, mostly a few entries, grows as needed.
    ExportBytes bytes(4096 + (page || item ? 0 : static_cast<size_t>(index.total) * 192));
    const std::string shown = shownName(input);
    // A false result does not stop the export: the bytes are still written below, and only the
    // exit status tells that something was left out. An index that was cut short is treated the
    // same way.
    const bool whole = format->writer(
        bytes, {entries, &index.recent, shown.c_str(), io.err, settings, references});
    if (!writeOutput(output, bytes.bytes(), io.out, io.err)) return cli_input_problem;
    return whole && !index.cut_bytes ? cli_ok : cli_input_problem;
}

} // namespace kestralo
