#include "cli.h"

#include "check_command.h"
#include "export_command.h"
#include "import_command.h"

#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <new>

namespace kestralo {

namespace {

struct Subcommand {
    const char* name;
    int (*run)(int argc, char** argv, const CliStreams& io);
};

constexpr Subcommand subcommands[] = {
    {"export", runExport},
    {"import", runImport},
    {"check", runCheck},
};

} // namespace

const char* const subcommand_summary =
    "  kestralo export [--format=FMT] [--page=N | --item=TEXT] [ORDER] [-o OUT] FILE.IDX\n"
    "      FMT: text (the default), tsv, csv, latex, makeindex, rtf, markdown, html,\n"
    "      classic (an index file in the classic layout, to -o OUT.IDX)\n"
    "  kestralo import [--format=FMT] [--exact] [--merge] [ORDER] -o OUT.IDX FILE...\n"
    "      FMT: tsv, csv, makeindex; taken from the input's extension when not given\n"
    "  kestralo check [--stats] [--last-page=N] [ORDER] FILE.IDX\n"
    "      ORDER: --sort=word|letter, --collation=LANG (for import, written into OUT.IDX)\n";

bool isSubcommand(const char* word) {
    for (const Subcommand& s : subcommands)
        if (std::strcmp(s.name, word) == 0) return true;
    return false;
}

int runSubcommand(int argc, char** argv, const CliStreams& io) {
    for (const Subcommand& s : subcommands) {
        if (std::strcmp(s.name, argv[1]) != 0) continue;
        optind = 0; // getopt_long starts afresh for every run
        opterr = 0; // the subcommands word their own messages
        // The inputs are checked against memory where they are read; this is the last word
        // for what is left, such as the room for a large index's lines.
        try {
            return s.run(argc - 1, argv + 1, io);
        } catch (const std::bad_alloc&) {
            std::fprintf(io.err, "kestralo %s: out of memory\n", s.name);
            return cli_input_problem;
        }
    }
    return cli_usage;
}

} // namespace kestralo
