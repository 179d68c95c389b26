// kestralo import: entries from tab-separated, CSV or makeindex files into an index file.
#include "import_command.h"
#include "arguments.h"
#include "bytewords.h"
#include "dosfs.h"
#include "file_lock.h"
#include "indexfile.h"
#include "indexio.h"
#include "merge.h"
#include "readers.h"
#include "reference_options.h"
#include "store.h"

#include <algorithm>
#include <cstring>
#include <getopt.h>
#include <new>

namespace kestralo {

namespace {

using Reader = void (*)(std::string_view bytes, const ImportSource& source);

// One format that can be imported: `name` is compared exactly with the value of --format,
// `extension` without regard to case with the end of a file's name.
struct InputFormat {
    const char* name;
    const char* extension;
    Reader reader;
};

constexpr InputFormat input_formats[] = {
    {"tsv", ".tsv", readTsv},
    {"csv", ".csv", readCsv},
    {"makeindex", ".idx", readMakeindex},
};

constexpr const char* import_usage =
    "usage: kestralo import [--format=FMT] [--exact] [--merge] [--sort=RULE]\n"
    "                       [--collation=LANG] -o OUT.IDX FILE...\n";

// A format string: runImport fills its three %s with the order, reference and layout help, in that
// order, so a percent sign added to the text must be doubled.
constexpr const char* import_help =
    "\n"
    "Adds the entries of the files (UTF-8; '-' is standard input) to a new index file\n"
    "OUT.IDX, as data entry adds them: equal items merge while their references fit.\n"
    "Texts are put in Unicode's composed form (NFC); an item takes up to 255 characters in\n"
    "up to 4 levels split by '^' (a level may be \"sort@shown\", '@@' a literal '@'), its\n"
    "pages up to 1023 characters. makeindex keys give their levels' sort forms (key@text).\n"
    "Nothing is written when any input has a problem; every problem is listed. An input\n"
    "of more than 1 GiB is too large.\n"
    "\n"
    "  -f, --format=FMT  tsv, csv or makeindex; by default from each file's extension\n"
    "                    (.tsv, .csv, .idx)\n"
    "  -x, --exact       restore a tsv export entry by entry: the index file it came from,\n"
    "                    with the settings of its settings line, texts byte for byte\n"
    "  -m, --merge       add to the existing OUT.IDX, as the Merge utility does\n"
    "%s"
    "                    the settings written into OUT.IDX (by default those of the tsv\n"
    "                    with --exact, of OUT.IDX with --merge, else the defaults)\n"
    "%s"
    "%s"
    "                    the settings of the references written into OUT.IDX (by\n"
    "                    default those of OUT.IDX with --merge, else the defaults)\n"
    "  -o, --output=OUT  the index file to write (required)\n"
    "  -h, --help        show this help\n"
    "\n"
    "Exit status: 0 done, 1 a problem with an input or the output, 2 a wrong command line.\n";

int usageError(std::FILE* err, const char* message, const char* argument) {
    std::fprintf(err, "kestralo import: %s%s\n%s", message, shownName(argument).c_str(),
                 import_usage);
    return cli_usage;
}

const InputFormat* formatNamed(const char* name) {
    for (const InputFormat& f : input_formats)
        if (std::strcmp(f.name, name) == 0) return &f;
    return nullptr;
}

// Takes the name from its last dot on: LIST.TSV gives ".TSV" and matches tsv. A slash after that
// dot, as in data.d/list, puts it in a directory's name, so the file has no extension; nor has
// '-', so standard input needs --format.
const InputFormat* formatOfFile(const char* path) {
    const char* dot = std::strrchr(path, '.');
    if (!dot || std::strchr(dot, '/')) return nullptr;
    for (const InputFormat& f : input_formats)
        if (strcasecmp(f.extension, dot) == 0) return &f;
    return nullptr;
}

// The entry that holds the texts added last, as data entry shows it afterwards: the last
// entry of their item whose references end in theirs. `took` is the entry that took them,
// one such; the entries of one item stand together, so the last is not before it.
const Entry* holderOf(const Entry& added, const Entry* took) {
    const Entry* found = took;
    // With the references "5" added, taken by an entry "1, 5" and followed by "2, 5" of the same
    // item, the second one is found. The walk ends at the first other item.
    for (const Entry* rec = took->next;
         rec && compareItems(rec->description, added.description) == 0; rec = rec->next)
        if (rec->references.ends_with(added.references)) found = rec;
    return found;
}

} // namespace

// Goes from checks of the command line to the lock on the output, the loading of an existing
// index, the reading of the inputs, the linking, and the replacement of the output as the last
// step. A failure before that step returns without replacing anything, and problems in inputs are
// counted instead of ending the run, so that one run lists them all.
int runImport(int argc, char** argv, const CliStreams& io) {
    static const option options[] = {
        {"format", required_argument, nullptr, 'f'},
        {"exact", no_argument, nullptr, 'x'},
        {"merge", no_argument, nullptr, 'm'},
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
    const InputFormat* format = nullptr;
    bool exact = false, merge = false;
    GivenReferenceOptions reference_options;
    const char* output = nullptr;
    OrderOptions order_options;
    // The letters match the codes in the table, so one switch serves both spellings; a colon marks
    // a letter that takes a value.
    constexpr const char* short_options = "f:xms:c:o:h";
    for (int c; (c = getopt_long(argc, argv, short_options, options, nullptr)) != -1;) {
        switch (c) {
        case 'f':
            format = formatNamed(optarg);
            if (!format) return usageError(io.err, "unknown format: ", optarg);
            break;
        case 'x': exact = true; break;
        case 'm': merge = true; break;
        case 's': order_options.sort_rule = optarg; break;
        case 'c': order_options.language = optarg; break;
        case 'o': output = optarg; break;
        case range_style_option:
        case join_runs_option:
        case see_also_option:
        case style_option:
        case last_page_option:
            // The value is checked here but applied only after an existing index is loaded, as the
            // settings in that file are the base it changes.
            if (!reference_options.take(c, optarg))
                return usageError(io.err, refusedReferenceValue(c), optarg);
            break;
        case 'h':
            std::fputs(import_usage, io.out);
            std::fprintf(io.out, import_help, order_options_help, reference_options_help,
                         layout_option_help);
            return cli_ok;
        default:
            return usageError(io.err, "unknown option or missing value: ",
                              refusedArgument(argc, argv, short_options, options));
        }
    }
    OrderSettings settings;
    const char* refused = nullptr;
    // Tried first on default settings, so that a wrong rule or language is refused before a file
    // is touched. `refused` is compared by pointer, not by text, to tell which of the two
    // arguments failed.
    if (!applyOrderOptions(order_options, settings, refused))
        return usageError(io.err,
                          refused == order_options.sort_rule ? "unknown sort rule: "
                                                             : "unknown collation: ",
                          refused);
    if (!output) return usageError(io.err, "the index file to write is missing (-o OUT.IDX)", "");
    if (optind >= argc) return usageError(io.err, "no file to import", "");
    if (exact && merge) return usageError(io.err, "--exact and --merge exclude each other", "");
    if (std::strcmp(output, "-") == 0)
        return usageError(io.err, "an index file is written to a file, not to standard output", "");
    std::vector<const InputFormat*> chosen;
    for (int i = optind; i < argc; ++i) {
        // An explicit --format holds for all files, whatever their extensions. `chosen` stays
        // parallel to the file arguments, so chosen[i - optind] belongs to argv[i].
        const InputFormat* f = format ? format : formatOfFile(argv[i]);
        if (!f)
            return usageError(io.err, "no format given and none known by the name of ", argv[i]);
        if (exact && f->reader != readTsv)
            return usageError(io.err, "--exact restores tsv files only: ", argv[i]);
        chosen.push_back(f);
    }

    if (outputIsAnInput(output, {argv + optind, argv + argc}, io.err)) return cli_input_problem;

    // Held from reading the output to replacing it, so that another import's change to it
    // is not lost; a change by a program that does not take it is caught as the file is
    // replaced (the expectation).
    FileLock lock;
    lockFile(lock, output);
    RunOrder order;
    const std::string shown_output = shownName(output);
    LoadedIndex index;
    ImportResult result;
    // Without --merge the output must still be absent when it is replaced; with it, the file must
    // still be the one whose stamp was taken on loading.
    ReplaceExpectation expect{ReplaceExpectation::no_file, {}};
    if (merge) {
        if (!loadIndexPath(output, index, io.in, io.err)) return cli_input_problem;
        expect = {ReplaceExpectation::same_file, index.stamp};
        // Writing it back would drop the piece for good.
        if (index.cut_bytes) {
            noteCutShort(io.err, output, index.cut_bytes);
            // Counted as an error, so nothing is written, yet the inputs are still read and their
            // problems listed too.
            ++result.errors;
        }
    } else if (pathExists(output)) {
        std::fprintf(io.err, "%s: the file exists; --merge adds to it\n", shown_output.c_str());
        return cli_input_problem;
    }

    // The order the entries are linked in is the one written with them.
    ReferenceSettings references;
    if (merge) {
        // The file's settings replace those tried above, so the options are applied again on top:
        // with only --sort given, the collation stays that of the file.
        settings = index.head.settings;
        applyOrderOptions(order_options, settings, refused);
        references = index.head.references;
    }
    reference_options.applyTo(references);
    // The new order is set before the list is sorted, so that the loaded entries and those linked
    // later follow one rule. Without --merge the list is still empty here.
    if (!sameSettings(settings, entryOrder().settings())) {
        if (!order.set(settings, "import", io.err)) return cli_input_problem;
        sortList(index.list);
    }

    // With --exact the reader is given the list itself and linkAll is not called, since linking
    // would merge equal items that the tsv keeps apart.
    if (exact) result.in_order = &index.list;
    for (int i = optind; i < argc; ++i) {
        const std::string shown = shownName(argv[i]);
        std::string bytes;
        if (!readInput(argv[i], bytes, io.in, io.err)) {
            ++result.errors;
            continue;
        }
        try {
            // About one entry a line: room for them at once, not by growing.
            if (!exact) result.entries.reserve(result.entries.size() + countByte(bytes, '\n') + 1);
            chosen[i - optind]->reader(bytes, {shown.c_str(), io.err, result, !exact});
        } catch (const std::bad_alloc&) {
            std::fprintf(io.err, "%s: input too large: out of memory\n", shown.c_str());
            ++result.errors;
        }
    }
    if (result.errors) {
        std::fprintf(io.err, "kestralo import: %d error%s; %s not written\n", result.errors,
                     result.errors == 1 ? "" : "s", shown_output.c_str());
        return cli_input_problem;
    }

    // Tested apart from the error count and before linking, as an incomplete set of entries must
    // not replace the output.
    if (result.out_of_memory) {
        std::fprintf(io.err, "kestralo import: out of memory; %s not written\n",
                     shown_output.c_str());
        return cli_input_problem;
    }
    if (exact) {
        if (result.recent) copyTexts(index.recent, *result.recent);
        // The settings the tsv was exported with, unless the command line names others.
        if (result.settings) {
            settings = *result.settings;
            // Applied after the settings of the tsv so that the options win. The list is not
            // sorted again: it keeps the order it was restored in.
            applyOrderOptions(order_options, settings, refused);
        }
    } else if (!result.entries.empty()) {
        // Linking may free the last record into an entry of the same text.
        const Entry last = *result.entries.back();
        Entry* took_last = nullptr;
        // Besides the count added to the total, linking gives back the entry that took the last
        // text, where holderOf starts its walk.
        index.total += linkAll(index.list, result.entries, &took_last);
        result.entries.clear();
        // With --merge the recent entry stays the one loaded from OUT.IDX; a new file gets the
        // entry that now holds the last imported text.
        if (!merge) copyTexts(index.recent, *holderOf(last, took_last));
    }
    ReplaceFile file;
    // The order of the two calls matters: writing starts only once the replacement is open, and a
    // failure of either is reported from what `file` recorded.
    if (!replaceOpenPath(file, output, expect) ||
        writeIndexInto(file, index.list.first, &index.recent,
                       IndexWrite{settings, references, nullptr}) != write_done) {
        reportReplaceFailure(output, file.failure, "it is as it was", io.err);
        return cli_input_problem;
    }
    return cli_ok;
}

} // namespace kestralo
