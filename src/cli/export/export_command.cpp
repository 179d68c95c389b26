// kestralo export: an index file in one of the formats of the writers.
#include "export_command.h"
#include "arguments.h"
#include "indexio.h"
#include "utf8text.h"
#include "writers.h"

#include <cstring>
#include <getopt.h>
#include <vector>

namespace kestralo {

namespace {

struct Format {
    const char* name;
    Writer writer;
};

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
    "usage: kestralo export [--format=FMT] [--page=N | --item=TEXT] [-o OUT] FILE.IDX\n";

constexpr const char* export_help =
    "\n"
    "Writes the index file FILE.IDX in another format, in UTF-8, to standard output or\n"
    "to OUT (written whole or not at all; '-' is standard output).\n"
    "\n"
    "  -f, --format=FMT  text (the default): the formatted lines of the listings\n"
    "                    tsv: every entry, lossless; import --exact restores the file\n"
    "                    csv: heading, subheading, subsubheading, references\n"
    "                    latex: the theindex environment\n"
    "                    makeindex: \\indexentry lines for makeindex\n"
    "                    rtf: paragraphs in the styles Index 1, Index 2, Index 3\n"
    "                    markdown, html: letter groups and nested lists\n"
    "  -p, --page=N      only the entries that refer to page N, as the Page listing\n"
    "  -i, --item=TEXT   only the entries whose item holds TEXT, as the Item listing\n"
    "  -o, --output=OUT  write to OUT instead of standard output\n"
    "  -h, --help        show this help\n"
    "\n"
    "Exit status: 0 done, 1 the file could not be read or written (or it is cut short, or\n"
    "makeindex output had to leave a reference out), 2 a wrong command line.\n";

const Format* findFormat(const char* name) {
    for (const Format& f : formats)
        if (std::strcmp(f.name, name) == 0) return &f;
    return nullptr;
}

int usageError(std::FILE* err, const char* message, const char* argument) {
    std::fprintf(err, "kestralo export: %s%s\n%s", message, shownName(argument).c_str(),
                 export_usage);
    return cli_usage;
}

} // namespace

int runExport(int argc, char** argv, const CliStreams& io) {
    static const option options[] = {
        {"format", required_argument, nullptr, 'f'}, {"page", required_argument, nullptr, 'p'},
        {"item", required_argument, nullptr, 'i'},   {"output", required_argument, nullptr, 'o'},
        {"help", no_argument, nullptr, 'h'},         {nullptr, 0, nullptr, 0},
    };
    const Format* format = &formats[0];
    const char* page = nullptr;
    const char* item = nullptr;
    const char* output = "-";
    constexpr const char* short_options = "f:p:i:o:h";
    for (int c; (c = getopt_long(argc, argv, short_options, options, nullptr)) != -1;) {
        switch (c) {
        case 'f':
            format = findFormat(optarg);
            if (!format) return usageError(io.err, "unknown format: ", optarg);
            break;
        case 'p': page = optarg; break;
        case 'i': item = optarg; break;
        case 'o': output = optarg; break;
        case 'h':
            std::fputs(export_usage, io.out);
            std::fputs(export_help, io.out);
            return cli_ok;
        default:
            return usageError(io.err, "unknown option or missing value: ",
                              refusedArgument(argc, argv, short_options, options));
        }
    }
    if (page && item) return usageError(io.err, "--page and --item exclude each other", "");
    if (optind != argc - 1) return usageError(io.err, "one index file expected", "");
    const char* input = argv[optind];
    // The filter texts come in UTF-8; the entries hold code page 437.
    std::string filter;
    if (page || item) {
        std::vector<MissingChar> missing;
        filter = toCp437(page ? page : item, 1, false, missing);
        if (!missing.empty())
            return usageError(io.err, "a character that code page 437 lacks in ",
                              page ? "--page" : "--item");
        (page ? page : item) = filter.c_str();
    }

    if (outputIsAnInput(output, {&argv[optind], 1}, io.err)) return cli_input_problem;

    LoadedIndex index;
    if (!loadIndexPath(input, index, io.in, io.err)) return cli_input_problem;
    // The whole records are exported all the same; the exit status tells of the piece.
    if (index.cut_bytes) noteCutShort(io.err, input, index.cut_bytes);
    // The writers follow the list themselves: a pass of its own to gather the entries
    // first would wait on each link in turn.
    const EntrySelection entries{index.list.first, page, item};
    // Room for the usual export of every entry at once: growing a buffer of megabytes by
    // doubling copies it over and over. A selection, mostly a few entries, grows as needed.
    ExportBytes bytes(4096 + (page || item ? 0 : static_cast<size_t>(index.total) * 192));
    const std::string shown = shownName(input);
    const bool whole = format->writer(bytes, {entries, &index.recent, shown.c_str(), io.err});
    if (!writeOutput(output, bytes.bytes(), io.out, io.err)) return cli_input_problem;
    return whole && !index.cut_bytes ? cli_ok : cli_input_problem;
}

} // namespace kestralo
