// The subcommands export, import and check, run in the test process on real files in a
// temporary directory; the real makeindex, xmllint and unrtf read what export writes.
#include "cli.h"
#include "cli_run.h"
#include "cp437.h"
#include "harness.h"
#include "indexfile.h"
#include "indexio.h"
#include "item_text.h"
#include "readers.h"
#include "store.h"
#include "writers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kestralo;
using kestralo::test::TempDir;

namespace {

namespace fs = std::filesystem;

const fs::path golden_dir = fs::path(__FILE__).parent_path() / "cli_golden";

using test::CliRun;

// Runs `kestralo ARGS...` in this process, with `input` as standard input.
CliRun run(std::vector<std::string> args, const std::string& input = "") {
    return test::runCli(std::move(args), input);
}

// Runs the real program, `kestralo ARGS...` in the current directory, with standard input
// read from `input` (a path); the exit status is 128 and the signal for a program killed.
CliRun runProgram(const std::vector<std::string>& args, const char* input = "/dev/null") {
    std::vector<std::string> words = {KESTRALO_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fileno(out), 1);
    posix_spawn_file_actions_adddup2(&actions, fileno(err), 2);
    pid_t pid;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return CliRun{code, test::readBack(out), test::readBack(err)};
}

// Runs a shell command; its standard output, and its status in `status`.
std::string shell(const std::string& command, int& status) {
    std::FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    status = pclose(p);
    return out;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// Writes an index file of these entries (item, references), in this order.
void writeEntries(const char* name, const std::vector<std::pair<std::string, std::string>>& list,
                  std::pair<std::string, std::string> recent = {"", ""}) {
    std::vector<Entry> recs(list.size() + 1);
    for (size_t i = 0; i < list.size(); ++i) {
        recs[i].description = list[i].first;
        recs[i].references = list[i].second;
        recs[i].next = i + 1 < list.size() ? &recs[i + 1] : nullptr;
    }
    Entry& r = recs.back();
    r.description = recent.first;
    r.references = recent.second;
    ASSERT_EQ(writeIndexPath(name, list.empty() ? nullptr : &recs[0], &r), write_done);
}

// Writes a classic index file of these records' bytes (code page 437, item|references) as
// they are, the first the most recent entry too: bytes that writeEntries cannot give.
void writeClassicBytes(const TempDir& dir, const char* name, const Entries& records) {
    std::string bytes(file_signature, signature_bytes);
    auto put = [&bytes](const std::pair<std::string, std::string>& rec) {
        std::string record(record_bytes, '\0');
        record.replace(0, rec.first.size(), rec.first);
        record.replace(classic_item_bytes + 1, rec.second.size(), rec.second);
        bytes += record;
    };
    put(records.front());
    for (const auto& rec : records) put(rec);
    dir.write(name, bytes);
}

using test::entriesOf;

// The most recent entry of an index file, as the subcommands read it.
std::string recentOf(const TempDir& dir, const char* name) {
    LoadedIndex index;
    if (!loadIndexPath((dir.path / name).c_str(), index, stdin, stderr)) return {};
    return index.recent.description + "|" + index.recent.references;
}

// One small index with what every format must get right: sub-entries two and three
// levels down, a heading made for an orphan sub-entry, twins, accents, LaTeX and HTML
// special characters, ranges and see references.
const std::vector<std::pair<std::string, std::string>> book = {
    {"#1 & <b>", "8"},
    {"Cafe", "3"},
    {"Caf\xC3\xA9", "4, 9"},
    {"Caf\xC3\xA9^au lait", "5"},
    {"Caf\xC3\xA9^au lait^with sugar", "6"},
    {"Cats", "1, 2, 3, 10-12, 20, 21, 30"},
    {"Cats", "50, 60, 70, 80, 90, 100, 110"},
    {"Dogs^wild", "see Wolves, 7"},
    {"Mice", "see also Cats"},
    {"Price $5 {x} ~50% \"q\" _|!@@", "iv, 45-47"},
    {"Wolves", "7"},
    {"Zo\xC3\xAB", "ii"},
};

// Twins whose references, joined, reach the 70 columns of a text line and pass them: one
// short of the line, the line exactly, three lines' worth, a sub-entry whose head line
// takes some of them, and a sub-sub-entry whose head line takes none.
const Entries twins = {
    {"Bees", "1, 2, 3, 4, 5, 6, 7, 8, 9, 10"},
    {"Bees", "11, 12, 13, 14, 15, 16"},
    {"Bees", "170, 18000"},
    {"Cats", "1, 2, 3, 4, 5, 6, 7, 8, 9, 10"},
    {"Cats", "11, 12, 13, 14, 15, 16"},
    {"Cats", "170, 180001"},
    {"Dogs", "1, 2, 3, 10-12, 20, 21, 30"},
    {"Dogs", "60, 70, 80, 90, 100, 110, 120"},
    {"Dogs", "130"},
    {"Dogs", "140, 150, 160, 170, 180, 190"},
    {"Dogs", "200, 210, 220, 230, 240, 250"},
    {"Dogs", "260, 270, 280, 290, 300, 310"},
    {"Dogs^a sub-entry with a long item", "1, 2, 3, 10-12, 20, 21, 30"},
    {"Dogs^a sub-entry with a long item", "see Cats, see also Bees"},
    {"E^w^a sub-sub-entry of a long text.", "see also Moose and Caribou ox"},
    {"E^w^a sub-sub-entry of a long text.", "see Deer"},
};

struct FormatCase {
    const char* format;
    const char* golden;
    const Entries* entries = &book;
};

class GoldenExport : public testing::TestWithParam<FormatCase> {};

TEST_P(GoldenExport, WritesTheBookAsTheGoldenFile) {
    TempDir dir;
    const Entries& entries = *GetParam().entries;
    writeEntries("book.idx", entries,
                 GetParam().entries == &book ? Entries::value_type{"Wolves", "7"} : entries[0]);
    const CliRun r = run({"export", std::string("--format=") + GetParam().format, "-o",
                          GetParam().golden, "book.idx"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    if (std::getenv("KESTRALO_WRITE_GOLDEN"))
        std::ofstream(golden_dir / GetParam().golden, std::ios::binary)
            << dir.read(GetParam().golden);
    std::ifstream golden(golden_dir / GetParam().golden, std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(golden)), {});
    EXPECT_EQ(dir.read(GetParam().golden), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, GoldenExport,
    testing::Values(FormatCase{"text", "book.txt"}, FormatCase{"tsv", "book.tsv"},
                    FormatCase{"csv", "book.csv"}, FormatCase{"latex", "book.tex"},
                    FormatCase{"makeindex", "book.mkidx"}, FormatCase{"rtf", "book.rtf"},
                    FormatCase{"markdown", "book.md"}, FormatCase{"html", "book.html"}),
    [](const auto& param_info) { return std::string(param_info.param.format); });

INSTANTIATE_TEST_SUITE_P(TwinsPastTheLine, GoldenExport,
                         testing::Values(FormatCase{"text", "twins.txt", &twins},
                                         FormatCase{"tsv", "twins.tsv", &twins},
                                         FormatCase{"csv", "twins.csv", &twins},
                                         FormatCase{"latex", "twins.tex", &twins},
                                         FormatCase{"makeindex", "twins.mkidx", &twins},
                                         FormatCase{"rtf", "twins.rtf", &twins},
                                         FormatCase{"markdown", "twins.md", &twins},
                                         FormatCase{"html", "twins.html", &twins}),
                         [](const auto& param_info) {
                             return std::string(param_info.param.format);
                         });

// The writing of references, the same in every format: order (roman first), a repeat
// dropped, a page inside a range absorbed, adjoining ranges joined, runs of pages, ranges
// shortened or whole, bold and italic pages, a see alone, a see beside pages and a see
// also (targets in index order, a caret between levels, a comma in a target), the see
// also after the pages or as the last sub-entry, indented or run in.
const Entries writing = {
    {"Atlases", "**12**, 5, xii, 7, 6-9, *30*, 102-108, 1496-1500, 321-328, ii"},
    {"Atlases^road", "16, 14, 15, 20, see also Maps^road; Charts"},
    {"Charts", "3, 3, see also Sea charts; Atlases"},
    {"Charts^nautical", "**60-62**, 61, see Sea charts"},
    {"M\xC3\xBCller, Johannes", "88"},
    {"Regiomontanus", "see M\xC3\xBCller, Johannes"},
    {"Sea charts", "ix-xi, 200-203, 204"},
};

// The options of a writing case: the defaults; whole ranges with the see also last; runs
// joined, the see also last, run in.
struct WritingCase {
    const char* name;
    std::vector<std::string> options;
};
const WritingCase writing_defaults{"writing", {}};
const WritingCase writing_last{"writing-last", {"--range-style=whole", "--see-also=last"}};
const WritingCase writing_run_in{"writing-run-in",
                                 {"--join-runs=on", "--see-also=last", "--style=run-in"}};

struct WritingFormat {
    const char* format;
    const char* extension;
};

class GoldenWriting : public testing::TestWithParam<std::tuple<WritingFormat, WritingCase>> {};

TEST_P(GoldenWriting, WritesTheReferencesAsTheGoldenFile) {
    const auto& [format, options] = GetParam();
    TempDir dir;
    writeEntries("w.idx", writing);
    const std::string golden = std::string(options.name) + "." + format.extension;
    std::vector<std::string> args = {"export", std::string("--format=") + format.format, "-o",
                                     golden};
    args.insert(args.end(), options.options.begin(), options.options.end());
    args.push_back("w.idx");
    const CliRun r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // KESTRALO_WRITE_GOLDEN=1 writes what the export gives as the golden file, to be read
    // by eye before it is committed.
    if (std::getenv("KESTRALO_WRITE_GOLDEN"))
        std::ofstream(golden_dir / golden, std::ios::binary) << dir.read(golden);
    std::ifstream file(golden_dir / golden, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(dir.read(golden), expected) << golden;
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, GoldenWriting,
    testing::Combine(testing::Values(WritingFormat{"text", "txt"}, WritingFormat{"csv", "csv"},
                                     WritingFormat{"latex", "tex"},
                                     WritingFormat{"makeindex", "mkidx"},
                                     WritingFormat{"rtf", "rtf"}, WritingFormat{"markdown", "md"},
                                     WritingFormat{"html", "html"}),
                     testing::Values(writing_defaults, writing_last, writing_run_in)),
    [](const auto& param_info) {
        std::string name = std::string(std::get<0>(param_info.param).format) + "_" +
                           std::get<1>(param_info.param).name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(Export, TheDefaultsOfTheWritingOptionsCanBeNamed) {
    TempDir dir;
    writeEntries("w.idx", writing);
    for (const char* format : {"--format=text", "--format=html", "--format=makeindex"})
        EXPECT_EQ(run({"export", format, "--range-style=short", "--join-runs=off",
                       "--see-also=after", "--style=indented", "--last-page=500", "w.idx"})
                      .out,
                  run({"export", format, "w.idx"}).out)
            << format;
}

TEST(Export, WritesToStandardOutputWithoutDashO) {
    TempDir dir;
    writeEntries("book.idx", book);
    const CliRun r = run({"export", "--format=csv", "book.idx"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 45), "heading,subheading,subsubheading,references\r\n");
    // An index file read from standard input.
    const CliRun piped = run({"export", "--format=csv", "-"}, dir.read("book.idx"));
    EXPECT_EQ(piped.out, r.out);
}

TEST(Export, AnOutputThatCannotBeWrittenIsReportedAndLeftAlone) {
    TempDir dir;
    writeEntries("book.idx", book);
    CliRun r = run({"export", "-o", "no/such/dir/book.txt", "book.idx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "no/such/dir/book.txt: cannot open for writing\n");
    r = run({"export", "missing.idx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "missing.idx: cannot open: No such file or directory\n");
    dir.write("short.idx", "ELORVAN");
    EXPECT_EQ(run({"check", "short.idx"}).err,
              "short.idx: cannot read the file: it is too short\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

TEST(Export, PageAndItemSelectAsTheListingsDo) {
    TempDir dir;
    writeEntries("a.idx", {{"Alpha", "12, 112"},
                           {"Beta", "112"},
                           {"Gamma", "5-12"},
                           {"Pre-war", "1"},
                           {"Prewar", "2"}});
    EXPECT_EQ(run({"export", "--page=12", "a.idx"}).out,
              "Alpha. . . . . . . . . . . . . . . . . . . . . . . . . . . . . 12, 112\n"
              "Gamma. . . . . . . . . . . . . . . . . . . . . . . . . . . . . . .5\u201312\n");
    // The text is given in UTF-8 and matched as the Item listing matches it, case aside.
    EXPECT_EQ(run({"export", "--item=E-W", "a.idx"}).out,
              "Pre-war. . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 1\n");
}

// Exports NAME.idx for makeindex and for LaTeX, with the writing `options`, and runs
// makeindex on the first as the README says (-r while runs are not joined): the index it
// makes must be the second.
void expectMakeindexGivesLatex(const TempDir& dir, const std::string& name,
                               const std::vector<std::string>& options = {}) {
    const std::string idx = name + ".idx", mk = name + ".mk";
    auto exported = [&](const std::string& format, const std::string& out) {
        std::vector<std::string> args = {"export", "--format=" + format, "-o", out};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(idx);
        return run(args).status;
    };
    ASSERT_EQ(exported("makeindex", mk), 0);
    ASSERT_EQ(exported("latex", name + ".tex"), 0);
    const bool join_runs =
        std::find(options.begin(), options.end(), "--join-runs=on") != options.end();
    int status;
    shell(std::string("makeindex -q ") + (join_runs ? "" : "-r ") + "-o " + name + ".ind " + mk +
              " 2>&1",
          status);
    ASSERT_EQ(status, 0) << "makeindex (texlive-binaries) must be installed: tools/install-deps";
    EXPECT_EQ(dir.read(name + ".ind"), dir.read(name + ".tex"));
}

TEST(Export, MakeindexGivesTheIndexOfTheLatexExport) {
    TempDir dir;
    writeEntries("book.idx", book);
    ASSERT_NO_FATAL_FAILURE(expectMakeindexGivesLatex(dir, "book"));
    writeEntries("twins.idx", twins);
    ASSERT_NO_FATAL_FAILURE(expectMakeindexGivesLatex(dir, "twins"));
    // Shortened ranges written whole, styles and comma targets, with runs joined or not.
    writeEntries("writing.idx", writing);
    ASSERT_NO_FATAL_FAILURE(expectMakeindexGivesLatex(dir, "writing"));
    ASSERT_NO_FATAL_FAILURE(expectMakeindexGivesLatex(dir, "writing", writing_run_in.options));
}

TEST(Export, LatexJoinsPagesAsMakeindexDoes) {
    // Each entry one way pages can meet: runs of two and of three, a range with pages in
    // and after it, a range of one page, overlapping ranges, repeats, roman pages of both
    // cases beside arabic ones, see references beside pages, and enough to wrap the line.
    TempDir dir;
    writeEntries("a.idx", {{"A", "12, 13"},
                           {"B", "5, 7, 6"},
                           {"C", "45-47, 46, 48, 50"},
                           {"D", "50-50, 51"},
                           {"E", "3, 3, iii, ii, 2"},
                           {"F", "see G, 4, see also H"},
                           {"G", "9-10"},
                           {"H", "1"},
                           {"I", "100, 300, 500, 700, 900"},
                           {"I", "1100, 1300, 1500, 1700"},
                           {"I", "1900, 2100, 2300, 2500"},
                           {"J", "3-5, 4-8, 20-21"},
                           {"K", "XI, iv, 3, II"},
                           {"L", "iii-v, vi, see M"},
                           {"M", "7"}});
    ASSERT_NO_FATAL_FAILURE(expectMakeindexGivesLatex(dir, "a"));
}

TEST(Export, MakeindexNamesWhatItLeavesOut) {
    TempDir dir;
    writeEntries("a.idx", {{"Alpha", "12f, 3"}});
    const CliRun r = run({"export", "--format=makeindex", "a.idx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\\indexentry{a00000000@Alpha}{3}\n");
    EXPECT_EQ(r.err, "a.idx: \"Alpha\": reference \"12f\" left out: makeindex takes page "
                     "numbers, roman numerals, ranges and see references\n");
}

TEST(Export, TwinsJoinTheReferencesTheyHave) {
    TempDir dir;
    writeEntries("a.idx", {{"Ant", ""},
                           {"ant", "3"},
                           {"ANT", ""},
                           {"Ant", "5"},
                           {"Bee", "1"},
                           {"bee", ""},
                           {"Bee^x", ""},
                           {"BEE^X", "2"},
                           {"Cow", ""},
                           {"cow", ""}});
    EXPECT_EQ(run({"export", "--format=csv", "a.idx"}).out,
              "heading,subheading,subsubheading,references\r\n"
              "Ant,,,\"3, 5\"\r\nBee,,,1\r\nBee,x,,2\r\nCow,,,\r\n");
}

// A CSV field is quoted for a comma or a quote wherever it stands, in an item's parts and
// in the references alike, and only then: the glyphs that a classic file's control bytes
// read as (a line break's among them) need none.
TEST(Export, CsvFieldsAreQuotedForWhatTheyHold) {
    TempDir dir;
    writeClassicBytes(dir, "a.idx",
                      {{"A,b^c\"d", "x\"y"},
                       {"E", "5"},
                       {"F", ""},
                       {"G", "\n"},
                       {"H", "1, 2"},
                       {"I\r", "see J"}});
    EXPECT_EQ(run({"export", "--format=csv", "a.idx"}).out,
              "heading,subheading,subsubheading,references\r\n"
              "\"A,b\",\"c\"\"d\",,\"x\"\"y\"\r\nE,,,5\r\nF,,,\r\nG,,,\u25d9\r\n"
              "H,,,\"1, 2\"\r\nI\u266a,,,See J\r\n");
}

TEST(Export, TwinsThatASelectionLeavesOutAreNotJoined) {
    TempDir dir;
    writeEntries("a.idx", {{"Alpha", "12"}, {"ALPHA", "13"}, {"alpha", "12, 14"}, {"Beta", "5"}});
    EXPECT_EQ(run({"export", "--format=csv", "--page=12", "a.idx"}).out,
              "heading,subheading,subsubheading,references\r\nAlpha,,,\"12, 14\"\r\n");
}

TEST(Export, SubEntriesStandUnderTheirHeadingWhateverItsCase) {
    TempDir dir;
    writeEntries("a.idx", {{"Bee^x", "1"}, {"BEE^y", "2"}, {"Beetle^z", "3"}, {"Beetle^Z^w", "4"}});
    EXPECT_EQ(run({"export", "--format=markdown", "a.idx"}).out,
              "# Index\n\n## B\n\n- Bee\n  - x, 1\n  - y, 2\n- Beetle\n  - z, 3\n    - w, 4\n");
}

// Markdown gets a backslash only where it would read a mark: emphasis, code, links, raw
// HTML and entities anywhere, a heading, list or quote at the start of an item's text.
TEST(Export, MarkdownEscapesOnlyWhatItWouldMisread) {
    TempDir dir;
    writeEntries("a.idx", {{"# notes", ""},
                           {"+ plus", ""},
                           {"> quoted", ""},
                           {"1. Kings", "3-5"},
                           {"1984 (novel)", ""},
                           {"a_b*c `d` [e] <f> &g ~h", ""},
                           {"pre-war, e.g. 1.5 {x} #2 |y| !z", ""}});
    EXPECT_EQ(run({"export", "--format=markdown", "a.idx"}).out,
              "# Index\n\n## Symbols\n\n"
              "- \\# notes\n- \\+ plus\n- \\> quoted\n- 1\\. Kings, 3\u20135\n- 1984 (novel)\n"
              "\n## A\n\n- a\\_b\\*c \\`d\\` \\[e\\] \\<f> \\&g \\~h\n"
              "\n## P\n\n- pre-war, e.g. 1.5 {x} #2 |y| !z\n");
}

TEST(Export, LongTextsOfLongCommandsComeOutWhole) {
    // Far more bytes out per entry than usual: every line of the third level is tildes,
    // each a LaTeX command of 17 bytes, and its page goes on a line of its own.
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> entries;
    std::string latex = "\\begin{theindex}\n", makeindex;
    const std::string tildes(29, '~');
    std::string commands;
    for (size_t i = 0; i < tildes.size(); ++i) commands += "\\textasciitilde{}";
    auto sort_key = [](size_t place) {
        std::string digits = std::to_string(place);
        return "h" + std::string(8 - digits.size(), '0') + digits + "@";
    };
    for (int i = 0; i < 80; ++i) {
        char heading[16];
        std::snprintf(heading, sizeof heading, "h%02d", i);
        const std::string page = std::to_string(i + 1);
        entries.push_back({heading + std::string("^s^") + tildes, page});
        latex += "\n  \\item " + std::string(heading) + "\n    \\subitem s\n      \\subsubitem " +
                 commands + ", \n\t\t" + page;
        const size_t place = 3 * static_cast<size_t>(i);
        makeindex += "\\indexentry{" + sort_key(place) + heading + "!" + sort_key(place + 1) +
                     "s!" + sort_key(place + 2) + commands + "}{" + page + "}\n";
    }
    latex += "\n\n\\end{theindex}\n";
    writeEntries("a.idx", entries);
    EXPECT_EQ(run({"export", "--format=latex", "a.idx"}).out, latex);
    EXPECT_EQ(run({"export", "--format=makeindex", "a.idx"}).out, makeindex);
}

TEST(Export, HtmlParsesWithItsLevels) {
    TempDir dir;
    writeEntries("book.idx", book);
    ASSERT_EQ(run({"export", "--format=html", "-o", "book.html", "book.idx"}).status, 0);
    int status;
    std::string errors = shell("xmllint --html --noout book.html 2>&1", status);
    ASSERT_EQ(status, 0) << "xmllint (libxml2-utils) must be installed: tools/install-deps";
    EXPECT_EQ(errors, "");
    EXPECT_EQ(shell("xmllint --html --xpath 'string(//ul/li/ul/li/ul/li)' book.html", status),
              "with sugar, 6\n");
    EXPECT_EQ(shell("xmllint --html --xpath 'string(//h2[@id=\"D\"]/following-sibling::ul[1]/"
                    "li/ul/li)' book.html",
                    status),
              "wild. See Wolves, 7\n");
    EXPECT_EQ(shell("xmllint --html --xpath 'string(//ul/li[1])' book.html", status),
              "#1 & <b>, 8\n");
}

TEST(Export, RtfReadsBackInAnRtfReader) {
    TempDir dir;
    writeEntries("book.idx", book);
    ASSERT_EQ(run({"export", "--format=rtf", "-o", "book.rtf", "book.idx"}).status, 0);
    int status;
    std::string html = shell("unrtf --html book.rtf 2>/dev/null", status);
    ASSERT_EQ(status, 0) << "unrtf must be installed: tools/install-deps";
    // The letter groups in bold, then each line in order, the accents decoded.
    for (const char* text :
         {"<b>C<br>", "Cafe, 3<br>", "Caf&eacute;, 4, 9<br>", "au lait, 5<br>", "with sugar, 6<br>",
          "<b>D<br>", "Dogs<br>", "wild. <i>See</i> Wolves, 7<br>", "Zo&euml;, ii<br>"}) {
        const size_t at = html.find(text);
        EXPECT_NE(at, std::string::npos) << text << "\n" << html;
        html.erase(0, at);
    }
}

TEST(ImportExact, GivesBackTheSavedFileByteForByte) {
    TempDir dir;
    writeEntries("book.idx", book, {"Wolves", "7"});
    // Every byte a classic file's text can hold but zero, as the glyphs it reads as: those
    // of the control bytes and the delete byte too.
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    std::vector<std::pair<std::string, std::string>> raw;
    for (size_t at = 0; at < all.size(); at += 29)
        raw.push_back({"x" + cp437ToUtf8(all.substr(at, 29)), cp437ToUtf8(all.substr(at, 29))});
    // In the entry order, as the program saves an index.
    std::stable_sort(raw.begin(), raw.end(), [](const auto& a, const auto& b) {
        return compareItems(a.first, b.first) < 0;
    });
    writeEntries("raw.idx", raw, {cp437ToUtf8("\t\\\n"), cp437ToUtf8("\r\x01\x7f\xff")});
    // Texts of characters of three bytes each, enough of them to outgrow the room an
    // export starts with.
    std::vector<std::pair<std::string, std::string>> escaped;
    for (int i = 0; i < 100; ++i)
        escaped.push_back({"x" + std::to_string(100 + i) + cp437ToUtf8(std::string(31, '\x01')),
                           cp437ToUtf8(std::string(29, '\x7f'))});
    writeEntries("escaped.idx", escaped);
    for (const char* name : {"book.idx", "raw.idx", "escaped.idx"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(run({"export", "--format=tsv", "-o", "a.tsv", name}).status, 0);
        fs::remove("back.idx");
        const CliRun r = run({"import", "--exact", "-o", "back.idx", "a.tsv"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(dir.read("back.idx"), dir.read(name));
    }
}

// Standard input from a pipe, whose size is not known beforehand: many times the bytes of
// one read, all of them taken in order.
TEST(ImportExact, ReadsAPipeWhole) {
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 15000; ++i) many.push_back({"Item " + std::to_string(100000 + i), "1-2"});
    writeEntries("many.idx", many, {"Item 100007", "1-2"});
    ASSERT_EQ(run({"export", "--format=tsv", "-o", "many.tsv", "many.idx"}).status, 0);
    const std::string tsv = dir.read("many.tsv");
    ASSERT_GT(tsv.size(), 3u << 16);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::thread writer([&] {
        for (size_t at = 0; at < tsv.size();) {
            const ssize_t n =
                write(ends[1], tsv.data() + at, std::min<size_t>(5000, tsv.size() - at));
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        close(ends[1]);
    });
    std::FILE* in = fdopen(ends[0], "rb");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::vector<std::string> args = {"kestralo", "import",   "--exact", "--format=tsv",
                                     "-o",       "back.idx", "-"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int status = runSubcommand(static_cast<int>(args.size()), argv.data(), {in, out, err});
    writer.join();
    std::fclose(in);
    std::fclose(out);
    EXPECT_EQ(status, 0) << test::readBack(err);
    EXPECT_EQ(dir.read("back.idx"), dir.read("many.idx"));
}

TEST(Import, AddsEntriesAsDataEntryDoes) {
    TempDir dir;
    // Equal items merge while their references fit, in entry order, whatever the
    // order of the input; a combining accent composes.
    dir.write("in.tsv", "kestralo-tsv\t1\nrecent\tignored\t1\n"
                        "zebra\t1\nApple\t2\nZEBRA\t3\napple\t10, 11, 12\n"
                        "Apple\t17, 18\nCafe\xCC\x81\t4-5\n");
    CliRun r = run({"import", "-o", "out.idx", "in.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        entriesOf(dir, "out.idx"),
        (std::vector<std::string>{"Apple|2, 10, 11, 12, 17, 18", "Caf\xC3\xA9|4-5", "zebra|1, 3"}));
    // The most recent entry is the one the last input went into.
    EXPECT_EQ(recentOf(dir, "out.idx"), "Caf\xC3\xA9|4-5");

    dir.write("in.csv", "heading,subheading,subsubheading,references\r\n"
                        "Dogs,wild,,\"see Wolves, 7\"\r\n\"Say \"\"hi\"\"\",,,1\r\nDogs,,,2\r\n");
    dir.write("two.csv", "Ants,\"3, 4\"\nC:\\dos,5\n"); // no escapes in csv
    // A makeindex sort text becomes its level's sort form; a quoted '@' is a literal one.
    dir.write("in.idx", "\\indexentry{b@Birds!owls|(}{12}\n"
                        "\\indexentry{b@Birds!owls|)}{14}\n"
                        "\\indexentry{Birds|seealso{Owls}}{99}\n"
                        "\\indexentry{a \"! b \"@ c \\textbar{}}{iv}\n");
    r = run({"import", "-o", "all.idx", "in.csv", "two.csv", "in.idx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(entriesOf(dir, "all.idx"),
              (std::vector<std::string>{"a ! b @@ c ||iv", "Ants|3, 4", "b@Birds^owls|12-14",
                                        "Birds|see also Owls", "C:\\dos|5", "Dogs|2",
                                        "Dogs^wild|see Wolves, 7", "Say \"hi\"|1"}));
}

// Texts as long as a classic index file takes, in letters of two bytes, and the line ends of
// every kind. (The entry's own limits are read in ImportReader below.)
TEST(Import, TakesTextsUpToTheLimitsWithEveryLineEnd) {
    TempDir dir;
    std::string item;
    for (int i = 0; i < 35; ++i) item += "\xC3\xA9";
    dir.write("in.tsv",
              "kestralo-tsv\t1\r\n" + item + "\t" + std::string(29, '1') + "\r\nB\t2\nC\t3\r");
    const CliRun r = run({"import", "-o", "out.idx", "in.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(entriesOf(dir, "out.idx"),
              (std::vector<std::string>{"B|2", "C|3", item + "|" + std::string(29, '1')}));
}

// The most recent entry is the last entry of the last line's item whose references end in
// that line's, wherever the line sorts: here the line goes into the first entry of its item
// and the second ends in the same page.
TEST(Import, RecentIsTheLastEntryOfTheLastItemEndingInItsReferences) {
    TempDir dir;
    // Pages that leave no room for another page behind ", ", ending in the last line's page.
    const std::string pages = std::string(pages_max_chars - 2 - 5, '1') + ", 167";
    dir.write("in.tsv", "kestralo-tsv\t1\nb\t1\na\t9\nA\t" + pages + "\na\t7\n");
    const CliRun r = run({"import", "-o", "out.idx", "in.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(entriesOf(dir, "out.idx"), (std::vector<std::string>{"a|9, 7", "A|" + pages, "b|1"}));
    EXPECT_EQ(recentOf(dir, "out.idx"), "A|" + pages);
}

// Pages that fit a classic file: the line goes into the first entry of its item, which is
// the most recent.
TEST(Import, RecentIsTheLastEntryEndingInItsReferencesInAClassicFile) {
    TempDir dir;
    dir.write("in.tsv", "kestralo-tsv\t1\nb\t1\na\t9\nA\t10, 11, 167\na\t7\n");
    const CliRun r = run({"import", "-o", "out.idx", "in.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(entriesOf(dir, "out.idx"), (std::vector<std::string>{"a|9, 10, 11, 167, 7", "b|1"}));
    EXPECT_EQ(recentOf(dir, "out.idx"), "a|9, 10, 11, 167, 7");
}

TEST(Import, MergeAddsToTheIndexAsTheMergeUtilityDoes) {
    TempDir dir;
    writeEntries("out.idx", {{"Apple", "1"}, {"Pear", "2"}}, {"Pear", "2"});
    dir.write("in.csv", "Apple,5\nFig,6\n");
    const CliRun existing = run({"import", "-o", "out.idx", "in.csv"});
    EXPECT_EQ(existing.status, 1);
    EXPECT_EQ(existing.err, "out.idx: the file exists; --merge adds to it\n");
    const CliRun r = run({"import", "--merge", "-o", "out.idx", "in.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(entriesOf(dir, "out.idx"),
              (std::vector<std::string>{"Apple|1, 5", "Fig|6", "Pear|2"}));
    EXPECT_EQ(std::string(dir.read("out.idx").c_str() + 8), "Pear"); // its own recent stays
}

struct BadInput {
    const char* name;
    const char* file;
    const char* bytes;
    const char* errors;
};

class ImportError : public testing::TestWithParam<BadInput> {};

std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

const std::string texts_over_the_limits = "kestralo-tsv\t1\n" + repeated("\xC3\xA9", 256) +
                                          "\t1\r\nA\t" + std::string(1024, '2') +
                                          "\r\na^b^c^d^e\t1\nB\t1\t2\r\nC\t1\r";
const std::string csv_texts_too_long = "item,references\n" + std::string(256, 'a') + ",1\nok," +
                                       std::string(1024, '1') + "\n\"a^b^c^d\",e,,1\n";
const std::string makeindex_long_range = "\\indexentry{A|(}{" + std::string(1024, '1') +
                                         "}\n\\indexentry{A|)}{" + std::string(1024, '1') + "}\n";

TEST_P(ImportError, ListsEveryProblemAndWritesNothing) {
    TempDir dir;
    dir.write(GetParam().file, GetParam().bytes);
    const CliRun r = run({"import", "-o", "out.idx", GetParam().file});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, GetParam().errors);
    EXPECT_FALSE(fs::exists(dir.path / "out.idx"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ImportError,
    testing::Values(
        // A wide character and an invisible one.
        BadInput{"CharactersAnItemCannotHold", "a.tsv",
                 "kestralo-tsv\t1\nok\t1\nsnow \xE4\xB8\xAD man\t2 \xE2\x80\x8B\n",
                 "a.tsv:3:6: character U+4E2D cannot stand in an index\n"
                 "a.tsv:3:14: character U+200B cannot stand in an index\n"
                 "kestralo import: 2 errors; out.idx not written\n"},
        // Columns count characters, not bytes; an accent that composes with no letter before
        // it stays a mark of its own.
        BadInput{"CharactersAfterAccentedLetters", "a.tsv",
                 "kestralo-tsv\t1\nZo\xC3\xAB\t\xC3\xBC \xE2\x80\x8B\n\xC3\xA9\xCC\x81\t1\n",
                 "a.tsv:2:7: character U+200B cannot stand in an index\n"
                 "a.tsv:3:2: character U+0301 cannot stand in an index\n"
                 "kestralo import: 2 errors; out.idx not written\n"},
        // One letter too many in two bytes each, one page too many, a level too many, a tab
        // too many.
        BadInput{"TextsOverTheLimitsAndAThirdField", "a.tsv", texts_over_the_limits.c_str(),
                 "a.tsv:2: item too long: 256 characters, at most 255 fit\n"
                 "a.tsv:3:3: references too long: 1024 characters, at most 1023 fit\n"
                 "a.tsv:4: too many levels: 5, at most 4\n"
                 "a.tsv:5: expected an item and its references, separated by a tab\n"
                 "kestralo import: 4 errors; out.idx not written\n"},
        BadInput{"TextsTooLong", "a.csv", csv_texts_too_long.c_str(),
                 "a.csv:2: item too long: 256 characters, at most 255 fit\n"
                 "a.csv:3:4: references too long: 1024 characters, at most 1023 fit\n"
                 "a.csv:4: too many levels: 5, at most 4\n"
                 "kestralo import: 3 errors; out.idx not written\n"},
        BadInput{"MakeindexLevels", "a.idx",
                 "\\indexentry{a!b!c!d}{1}\n\\indexentry{a!b!c!d!e}{2}\n",
                 "a.idx:2:21: too many levels: 5, at most 4\n"
                 "kestralo import: 1 error; out.idx not written\n"},
        BadInput{"NotTheTabSeparatedForm", "a.tsv", "item\tpages\nA\t1\n",
                 "a.tsv:1: not an index in tab-separated form: the first line is not "
                 "\"kestralo-tsv<TAB>1\"\n"
                 "kestralo import: 1 error; out.idx not written\n"},
        BadInput{"MissingTabAndEmptyItem", "a.tsv", "kestralo-tsv\t1\nA 1\n\t2\n",
                 "a.tsv:2: expected an item and its references, separated by a tab\n"
                 "a.tsv:3: no item\n"
                 "kestralo import: 2 errors; out.idx not written\n"},
        BadInput{"CsvFieldCountAndOpenQuote", "a.csv", "A,B,C\n\"open,1\n",
                 "a.csv:1: expected 4 fields (heading, subheading, subsubheading, references) "
                 "or 2 (item, references), found 3\n"
                 "a.csv:2:1: a quoted field is not closed\n"
                 "kestralo import: 2 errors; out.idx not written\n"},
        BadInput{"MakeindexLines", "a.idx", "\\indexentry{A}{1}\n\\indexentry{B\n\\index{C}{2}\n",
                 "a.idx:2: expected \\indexentry{KEY}{PAGE}\n"
                 "a.idx:3: expected \\indexentry{KEY}{PAGE}\n"
                 "kestralo import: 2 errors; out.idx not written\n"},
        // A range that opens and closes on the same page, too long for the references,
        // is no range too long as well.
        BadInput{"MakeindexRangeOnOneLongPage", "a.idx", makeindex_long_range.c_str(),
                 "a.idx:1:18: references too long: 1024 characters, at most 1023 fit\n"
                 "a.idx:2:18: references too long: 1024 characters, at most 1023 fit\n"
                 "kestralo import: 2 errors; out.idx not written\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Bytes that are no UTF-8 are named as such, with the column where they stand; a real
// U+FFFD is a character like any other that code page 437 lacks.
TEST(ImportInput, InvalidUtf8IsNamedWithItsColumn) {
    TempDir dir;
    dir.write("a.tsv", "kestralo-tsv\t1\nZo\xC3\xAB\xFF\t1\nB\t\xC3(\nx\xEF\xBF\xBD\t2\n");
    dir.write("a.csv", "\"x\xE2\x82\",\x80 1\n");
    const CliRun r = runProgram({"import", "-o", "out.idx", "a.tsv", "a.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "a.tsv:2:4: invalid UTF-8: byte 0xFF\n"
                     "a.tsv:3:3: invalid UTF-8: byte 0xC3\n"
                     "a.csv:1:3: invalid UTF-8: byte 0xE2\n"
                     "a.csv:1:4: invalid UTF-8: byte 0x82\n"
                     "a.csv:1:7: invalid UTF-8: byte 0x80\n"
                     "kestralo import: 5 errors; out.idx not written\n");
    EXPECT_FALSE(fs::exists(dir.path / "out.idx"));
}

// A first line that names the columns, as the export writes them or by the common names of
// an item and its references in any case, is no entry; any other first line is one.
TEST(ImportInput, CsvHeaderLinesAreNoEntries) {
    TempDir dir;
    const struct {
        const char* header;
        const char* entry;
        const char* first; // the first line's entry, or null for a header
    } cases[] = {
        {"heading,subheading,subsubheading,references", "Apple,,,3", nullptr},
        {"Heading, SubHeading ,subsubheading,Pages", "Apple,,,3", nullptr},
        {"item,references", "Apple,3", nullptr},
        {"Item, References", "Apple,3", nullptr},
        {"\"Term\",\"Pages\"", "Apple,3", nullptr},
        {"ENTRY,locators", "Apple,3", nullptr},
        {"heading,page", "Apple,3", nullptr},
        {"Term,5", "Apple,3", "Term|5"},
        {"item,see Apple", "Apple,3", "item|see Apple"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        dir.write("a.csv", std::string(c.header) + "\r\n" + c.entry + "\r\n");
        fs::remove(dir.path / "out.idx");
        const CliRun r = runProgram({"import", "-o", "out.idx", "a.csv"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> expected = {"Apple|3"};
        if (c.first) expected.push_back(c.first);
        std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
            return compareItems(a.substr(0, a.find('|')), b.substr(0, b.find('|'))) < 0;
        });
        EXPECT_EQ(entriesOf(dir, "out.idx"), expected);
    }
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

class UsageError : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, ExitsWithTwoAndTheUsage) {
    TempDir dir;
    writeEntries("a.idx", {{"A", "1"}});
    const CliRun r = run(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: kestralo " + GetParam().args[0]), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, UsageError,
    testing::Values(
        UsageCase{"ExportNoFile", {"export"}},
        UsageCase{"ExportUnknownFormat", {"export", "--format=pdf", "a.idx"}},
        UsageCase{"ExportPageAndItem", {"export", "--page=1", "--item=A", "a.idx"}},
        UsageCase{"ExportUnknownOption", {"export", "--colour", "a.idx"}},
        UsageCase{"ImportNoOutput", {"import", "a.tsv"}},
        UsageCase{"ImportUnknownExtension", {"import", "-o", "b.idx", "a.txt"}},
        UsageCase{"ImportExactCsv", {"import", "--exact", "-o", "b.idx", "a.csv"}},
        UsageCase{"CheckTwoFiles", {"check", "a.idx", "a.idx"}},
        UsageCase{"ExportUnknownSortRule", {"export", "--sort=alpha", "a.idx"}},
        UsageCase{"ExportUnknownCollation", {"export", "--collation=xx", "a.idx"}},
        UsageCase{"ExportClassicToStandardOutput", {"export", "-f", "classic", "a.idx"}},
        UsageCase{"ImportUnknownSortRule", {"import", "-s", "", "-o", "b.idx", "a.tsv"}},
        UsageCase{"ImportUnknownCollation",
                  {"import", "--collation=klingon", "-o", "b.idx", "a.tsv"}},
        UsageCase{"CheckUnknownSortRule", {"check", "--sort=words", "a.idx"}},
        UsageCase{"CheckUnknownCollation", {"check", "-c", "de-XX-bogus", "a.idx"}},
        UsageCase{"ExportUnknownRangeStyle", {"export", "--range-style=long", "a.idx"}},
        UsageCase{"ExportJoinRunsNeitherOnNorOff", {"export", "--join-runs=yes", "a.idx"}},
        UsageCase{"ExportUnknownSeeAlsoPlacement", {"export", "--see-also=first", "a.idx"}},
        UsageCase{"ExportUnknownStyle", {"export", "--style=runin", "a.idx"}},
        UsageCase{"ExportLastPageNoNumber", {"export", "--last-page=-3", "a.idx"}},
        UsageCase{"ExportLastPageMissing", {"export", "a.idx", "--last-page"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A directory named as an input is reported as one, not as a file too short.
TEST(ImportInput, ADirectoryIsNamedAsOne) {
    TempDir dir;
    fs::create_directory(dir.path / "d.idx");
    for (const char* sub : {"check", "export"}) {
        const CliRun r = runProgram({sub, "d.idx"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "d.idx: cannot read the file: it is a directory\n");
    }
    CliRun r = runProgram({"import", "--format=csv", "-o", "out.idx", "d.idx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "d.idx: cannot read: it is a directory\n"
                     "kestralo import: 1 error; out.idx not written\n");
    dir.write("in.csv", "Cats,1\n");
    r = runProgram({"import", "--merge", "-o", "d.idx", "in.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "d.idx: cannot read the file: it is a directory\n");
    EXPECT_EQ(runProgram({"check", "-"}, "d.idx").err,
              "-: cannot read the file: it is a directory\n");
}

// A control character in a file name is escaped in every message and report line, which
// then keep their `FILE:ENTRY:` and `FILE:LINE:` form.
TEST(ImportInput, ControlCharactersInNamesAreEscaped) {
    TempDir dir;
    writeEntries("a\nb.idx", {{"Cats", ""}});
    CliRun r = runProgram({"check", "a\nb.idx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "a\\nb.idx:1: \"Cats\": main entry with neither references nor sub-entries\n"
                     "a\\nb.idx: 1 finding in 1 entry\n");
    dir.write("t\tx\x1B.csv", "Cats,1\nDogs,\"open\n");
    r = runProgram({"import", "-o", "new\r.idx", "t\tx\x1B.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "t\\tx\\x1B.csv:2:6: a quoted field is not closed\n"
                     "kestralo import: 1 error; new\\r.idx not written\n");
    r = runProgram({"export", "no\nsuch.idx"});
    EXPECT_EQ(r.err, "no\\nsuch.idx: cannot open: No such file or directory\n");
    r = runProgram({"import", "-o", "x.idx", "a\nb.txt"});
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              "kestralo import: no format given and none known by the name of a\\nb.txt");
}

// The message names the argument that holds the unknown option or lacks its value, as it
// stands on the command line, wherever it stands.
TEST(UsageMessage, NamesTheRefusedArgument) {
    TempDir dir;
    writeEntries("a.idx", {{"A", "1"}});
    const struct {
        std::vector<std::string> args;
        const char* first_line;
    } cases[] = {
        {{"check", "-weird.IDX"}, "kestralo check: unknown option: -weird.IDX"},
        {{"check", "a.idx", "-xh"}, "kestralo check: unknown option: -xh"},
        {{"check", "--colour", "a.idx"}, "kestralo check: unknown option: --colour"},
        {{"export", "a.idx", "-weird"}, "kestralo export: unknown option or missing value: -weird"},
        {{"export", "a.idx", "-f"}, "kestralo export: unknown option or missing value: -f"},
        {{"export", "--format"}, "kestralo export: unknown option or missing value: --format"},
        {{"import", "-o", "b.idx", "-xq", "a.tsv"},
         "kestralo import: unknown option or missing value: -xq"},
        {{"import", "-o", "b.idx", "--bogus=3", "a.tsv"},
         "kestralo import: unknown option or missing value: --bogus=3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first_line);
        const CliRun r = runProgram(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
    }
}

TEST(Help, EverySubcommandAnswersHelp) {
    for (const char* sub : {"export", "import", "check"}) {
        const CliRun r = run({sub, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.find(std::string("usage: kestralo ") + sub), 0u) << r.out;
    }
}

TEST(Check, NamesEveryFindingAndCountsThem) {
    TempDir dir;
    writeEntries("a.idx", {
                              {"Birds", ""},
                              {"Cafe", "1"},
                              {"Caf\xC3\xA9", "2"},
                              {"Cats", "12, 5, 12"},
                              {"Cats", "3"},
                              {"Dogs^wild", "see Wolves"},
                              {"Elk", "x7, iv, 10-12, see also Birds"},
                              {"New  York ", "4"},
                              {"New York", "5"},
                          });
    const CliRun r = run({"check", "a.idx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "a.idx:1: \"Birds\": main entry with neither references nor sub-entries\n"
              "a.idx:3: \"Caf\xC3\xA9\": differs from \"Cafe\" only in accents, case or spacing\n"
              "a.idx:4: \"Cats\": references out of ascending order: 5 after a later page\n"
              "a.idx:4: \"Cats\": reference 12 repeated\n"
              "a.idx:5: \"Cats\": twin kept apart from the entry before it\n"
              "a.idx:6: \"Dogs^wild\": sub-entry without a main entry \"Dogs\"\n"
              "a.idx:6: \"Dogs^wild\": see target \"Wolves\" is no entry\n"
              "a.idx:7: \"Elk\": reference \"x7\" is no page number, roman numeral, range or see "
              "/ see also\n"
              "a.idx:8: \"New  York \": leading, trailing or double blanks\n"
              "a.idx:9: \"New York\": differs from \"New  York \" only in accents, case or "
              "spacing\n"
              "a.idx: 10 findings in 9 entries\n");
    writeEntries("b.idx", {{"Birds", "see Cats"}, {"Cats", "iv, 1, 5-7, 9"}, {"Cats^wild", "2"}});
    const CliRun clean = run({"check", "b.idx"});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "b.idx: 0 findings in 3 entries\n");
}

// An index file whose length is not the header and whole records: check counts the piece
// after the last whole record as a finding, export writes the whole records, import --merge
// writes nothing, and each names the piece and ends with 1.
TEST(CutShortFile, IsNamedByEverySubcommand) {
    TempDir dir;
    writeEntries("book.idx", {{"Cats", "1"}, {"Dogs", "2"}});
    const std::string whole = dir.read("book.idx");
    dir.write("cut.idx", whole.substr(0, header_bytes + record_bytes + 1));
    const std::string one_byte = "cut.idx: file cut short: 1 byte after the last whole record "
                                 "is no entry\n";
    CliRun r = runProgram({"check", "cut.idx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, one_byte + "cut.idx: 1 finding in 1 entry\n");
    int status;
    EXPECT_EQ(shell("cat cut.idx | " KESTRALO_BINARY " check - 2>&1", status),
              "-: file cut short: 1 byte after the last whole record is no entry\n"
              "-: 1 finding in 1 entry\n");
    EXPECT_EQ(WEXITSTATUS(status), 1);

    r = runProgram({"export", "--format=csv", "cut.idx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "heading,subheading,subsubheading,references\r\nCats,,,1\r\n");
    EXPECT_EQ(r.err, one_byte);

    dir.write("in.csv", "Elk,3\n");
    r = runProgram({"import", "--merge", "-o", "cut.idx", "in.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, one_byte + "kestralo import: 1 error; cut.idx not written\n");
    EXPECT_EQ(dir.read("cut.idx"), whole.substr(0, header_bytes + record_bytes + 1));

    dir.write("cut.idx", whole.substr(0, whole.size() - 1));
    r = runProgram({"check", "cut.idx"});
    EXPECT_EQ(r.out, "cut.idx: file cut short: 65 bytes after the last whole record are no "
                     "entry\ncut.idx: 1 finding in 1 entry\n");
    EXPECT_EQ(runProgram({"check", "book.idx"}).out, "book.idx: 0 findings in 2 entries\n");
}

// An index of the long layout that comes through a pipe is read whole, as one from a file.
TEST(Export, LongIndexThroughAPipe) {
    TempDir dir;
    dir.write("in.tsv", "kestralo-tsv\t1\nŁódź\t1\nMercator, Gerardus\t45\n");
    ASSERT_EQ(run({"import", "-o", "long.idx", "in.tsv"}).status, 0);
    ASSERT_EQ(dir.read("long.idx").substr(0, 7), "KESTIDX");
    int status;
    EXPECT_EQ(shell("cat long.idx | " KESTRALO_BINARY " export --format=tsv - 2>&1", status),
              run({"export", "--format=tsv", "long.idx"}).out);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A see target names an item or the heading of a sub-entry, equal in the entry order: case
// aside, accents and carets counting. A heading is no item: the first item of a folded form
// has no near twin in a heading before it.
TEST(Check, SeeTargetsNameItemsAndHeadings) {
    TempDir dir;
    writeEntries("a.idx", {
                              {"Cafe^x", "1"},
                              {"caf\xC3\xA9", "2"},
                              {"Caf\xC3\xA9^menu", "2"},
                              {"Cats^wild", "3"},
                              {"Dogs", "see CATS, see Cafe, see caf\xC3\xA9"},
                              {"Elk", "see Cats^Wild, see Dogs^x"},
                          });
    const CliRun r = run({"check", "a.idx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "a.idx:1: \"Cafe^x\": sub-entry without a main entry \"Cafe\"\n"
                     "a.idx:4: \"Cats^wild\": sub-entry without a main entry \"Cats\"\n"
                     "a.idx:6: \"Elk\": see target \"Dogs^x\" is no entry\n"
                     "a.idx: 3 findings in 6 entries\n");
}

// Control bytes and the delete byte of an item or a reference show as their glyphs, long
// texts as short ones.
TEST(Check, ShowsGlyphsOfControlBytes) {
    TempDir dir;
    writeClassicBytes(dir, "a.idx", {{"Gnu\x01 and\x7F yak ox", "see Gnu\x01 and\x7F yak oxen"}});
    const CliRun r = run({"check", "a.idx"});
    EXPECT_EQ(r.out, "a.idx:1: \"Gnu\xE2\x98\xBA and\xE2\x8C\x82 yak ox\": see target "
                     "\"Gnu\xE2\x98\xBA and\xE2\x8C\x82 yak oxen\" is no entry\n"
                     "a.idx: 1 finding in 1 entry\n");
}

// A file out of order is reported in the entry order, loading having sorted it; a field is
// read to its end whatever its length, up to the longest a field holds.
TEST(Check, ReadsUnsortedFilesAndWholeFields) {
    TempDir dir;
    writeEntries("a.idx", {
                              {"Dogs", ""},
                              {"Birds", "1, 2, 3, 4, 5, x7"},
                              {"Cats", "1, 2, 3, 4, 5, 6, 7, 8, 10, 9"},
                              {"Ant", "1, 2, 3, 4, 5, 1"},
                              {"Elk", "1, 2, 3, 4, 5, 6"},
                          });
    const CliRun r = run({"check", "a.idx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "a.idx:1: \"Ant\": reference 1 repeated\n"
                     "a.idx:2: \"Birds\": reference \"x7\" is no page number, roman numeral, "
                     "range or see / see also\n"
                     "a.idx:3: \"Cats\": references out of ascending order: 9 after a later "
                     "page\n"
                     "a.idx:4: \"Dogs\": main entry with neither references nor sub-entries\n"
                     "a.idx: 4 findings in 5 entries\n");
}

} // namespace

namespace {

// The order of a run as the options give it: word by word "New York" files before
// "Newark", letter by letter after it; Swedish files "ä" after "z", the common order with
// "a". Each run leaves the order as it found it.
TEST(OrderOptions, ExportAndCheckTakeTheOrderForTheirRun) {
    TempDir dir;
    writeEntries("a.idx", {{"\xC3\xA4rm", ""}, {"New York", ""}, {"Newark", ""}, {"zon", ""}});
    const struct {
        std::vector<std::string> options;
        const char* order;
    } cases[] = {
        {{}, "\xC3\xA4rm\nNew York\nNewark\nzon\n"},
        {{"--sort=letter"}, "\xC3\xA4rm\nNewark\nNew York\nzon\n"},
        {{"--collation=sv"}, "New York\nNewark\nzon\n\xC3\xA4rm\n"},
        {{"-s", "letter", "-c", "SV"}, "Newark\nNew York\nzon\n\xC3\xA4rm\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        std::vector<std::string> args = {"export"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("a.idx");
        const CliRun r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.order);
        // Check names the entries by their places in the same order.
        args[0] = "check";
        const std::string report = run(args).out;
        EXPECT_NE(
            report.find(":1: \"" + std::string(c.order).substr(0, std::string(c.order).find('\n'))),
            std::string::npos)
            << report;
        EXPECT_EQ(entryOrder().settings().sort_rule, SortRule::word_by_word);
        EXPECT_EQ(entryOrder().settings().language, "");
    }
}

// The tsv form names the settings of the run on its second line, and import --exact reads
// them back into the index it writes.
TEST(OrderOptions, TsvCarriesTheSettings) {
    TempDir dir;
    writeEntries("a.idx", {{"Newark", "1"}, {"New York", "2"}});
    CliRun r = run({"export", "--format=tsv", "--sort=letter", "--collation=sr-latn", "a.idx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "kestralo-tsv\t1\nsettings\tletter\tsr_Latn\nrecent\t\t\n"
                     "Newark\t1\nNew York\t2\n");
    dir.write("a.tsv", r.out);
    dir.write("bad.tsv", "kestralo-tsv\t1\nsettings\tletters\tnone\nA\t1\n");
    r = run({"import", "--exact", "-o", "bad.idx", "bad.tsv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bad.tsv:2: expected settings<TAB>word or letter<TAB>a collation or none\n"
                     "kestralo import: 1 error; bad.idx not written\n");
    r = run({"import", "--exact", "-o", "b.idx", "a.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Exported with the settings it holds, the index gives the same tsv.
    EXPECT_EQ(run({"export", "--format=tsv", "b.idx"}).out, dir.read("a.tsv"));
}

// Import links the entries in the order it writes with the index.
TEST(OrderOptions, ImportWritesItsSettingsIntoTheIndex) {
    TempDir dir;
    dir.write("a.csv", "New York,1\nNewark,2\n");
    const CliRun r = run({"import", "--sort=letter", "-o", "a.idx", "a.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(run({"export", "--format=tsv", "a.idx"}).out,
              "kestralo-tsv\t1\nsettings\tletter\tnone\nrecent\tNewark\t2\n"
              "Newark\t2\nNew York\t1\n");
}

// A level's sort form orders it and stays with it where a format keeps it: the tsv and
// makeindex forms; the others show the level's shown text.
TEST(SortForms, StayWhereAFormatKeepsThem) {
    TempDir dir;
    writeEntries("a.idx", {{"b@Birds^owls", "12"}, {"Bison", "3"}, {"Cats", "a@@b"}});
    EXPECT_EQ(run({"export", "a.idx"}).out,
              "Birds\n"
              "     owls. . . . . . . . . . . . . . . . . . . . . . . . . . . . . .12\n"
              "Bison. . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 3\n"
              "Cats . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . .a@@b\n");
    EXPECT_EQ(run({"export", "--format=tsv", "a.idx"}).out,
              "kestralo-tsv\t1\nsettings\tword\tnone\nrecent\t\t\n"
              "b@Birds^owls\t12\nBison\t3\nCats\ta@@b\n");
    const std::string makeindex = "\\indexentry{b@Birds!b00000001@owls}{12}\n"
                                  "\\indexentry{b00000002@Bison}{3}\n";
    EXPECT_EQ(run({"export", "--format=makeindex", "--page=12", "a.idx"}).out,
              makeindex.substr(0, makeindex.find('\n') + 1));
    EXPECT_EQ(run({"export", "--format=csv", "a.idx"}).out,
              "heading,subheading,subsubheading,references\r\nBirds,owls,,12\r\n"
              "Bison,,,3\r\nCats,,,a@@b\r\n");
    // Read back, makeindex's keys give the sort form again and its place keys none.
    dir.write("a.mk", run({"export", "--format=makeindex", "--item=o", "a.idx"}).out);
    const CliRun r = run({"import", "--format=makeindex", "-o", "b.idx", "a.mk"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(entriesOf(dir, "b.idx"), (std::vector<std::string>{"b@Birds^owls|12", "Bison|3"}));
}

// The classic layout written from an index whose entries all fit it: byte for byte the file
// it came from.
TEST(ClassicExport, WritesTheClassicLayout) {
    TempDir dir;
    writeEntries("book.idx", book, {"Wolves", "7"});
    const CliRun r = run({"export", "--format=classic", "-o", "back.idx", "book.idx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("back.idx"), dir.read("book.idx"));
}

// An index with an entry that does not fit the classic layout, too long or with a character
// code page 437 lacks: nothing written, the first such entry named by its place.
TEST(ClassicExport, NamesTheFirstEntryThatDoesNotFit) {
    TempDir dir;
    CliRun r;
    const std::string long_item(36, 'x');
    writeEntries("long.idx", {{"Apple", "1"}, {"B" + long_item, "2"}, {"Zeta", "\xE2\x82\xAC 3"}},
                 {"Apple", "1"});
    r = run({"export", "--format=classic", "-o", "out.idx", "long.idx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "out.idx: not written: entry 2 \"B" + long_item +
                         "\" does not fit the classic layout (at most 35 characters of code page "
                         "437 in the item, 29 in the pages)\n");
    EXPECT_FALSE(fs::exists(dir.path / "out.idx"));
    writeEntries("euro.idx", {{"Apple", "1"}, {"Zeta", "\xE2\x82\xAC 3"}}, {"Apple", "1"});
    r = run({"export", "--format=classic", "-o", "out.idx", "euro.idx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("entry 2 \"Zeta\""), std::string::npos) << r.err;
}

// What the readers take up to the entry's limits: an item of 255 characters in four levels,
// pages of 1,023, texts put in NFC.
TEST(ImportReader, TakesTextsUpToTheEntrysLimits) {
    const std::string item = std::string(59, 'a') + "^b" + std::string(60, 'b') + "^" +
                             std::string(60, 'c') + "^" + repeated("\xC3\xA9", 72);
    ASSERT_EQ(charCount(item), static_cast<size_t>(item_max_chars));
    const std::string pages(pages_max_chars, '7');
    ImportResult result;
    const ImportSource source{"a.tsv", stderr, result};
    readTsv("kestralo-tsv\t1\n" + item + "\t" + pages + "\nCafe\xCC\x81\t1\n", source);
    EXPECT_EQ(result.errors, 0);
    ASSERT_EQ(result.entries.size(), 2u);
    EXPECT_EQ(result.entries[0]->description, item);
    EXPECT_EQ(result.entries[0]->references, pages);
    EXPECT_EQ(result.entries[1]->description, "Caf\xC3\xA9");
}

// Texts past what a classic file holds, through a writer at once: items of four levels and
// longer than a line.
std::string exported(Writer writer, const Entries& list) {
    std::vector<Entry> records(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        records[i].description = list[i].first;
        records[i].references = list[i].second;
        records[i].next = i + 1 < list.size() ? &records[i + 1] : nullptr;
    }
    ExportBytes out(16);
    const Entry recent;
    writer(out, {EntrySelection{&records[0]}, &recent, "a.idx", stderr, {}, {}});
    return std::string(out.bytes());
}

const Entries long_texts = {
    {"A heading that runs on far past the seventy columns of one line of a listing^a "
     "sub-entry^third^fourth",
     "1, 2, 3"},
    {"Bee " + std::string(75, 'x') + " end", "12"},
};

// A text longer than its line breaks at its blanks onto turnover lines two columns further
// in, a word longer than a line whole on one of its own; the leader follows the last.
TEST(LongTexts, TextBreaksTheLevelsAtTheirBlanks) {
    EXPECT_EQ(exported(writeText, long_texts),
              "A heading that runs on far past the seventy columns of one line of a\n"
              "  listing\n"
              "     a sub-entry\n"
              "          third\n"
              "               fourth. . . . . . . . . . . . . . . . . . . . . 1, 2, 3\n"
              "Bee\n"
              "  " +
                  std::string(75, 'x') +
                  "\n"
                  "  end. . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . .12\n");
}

// A fourth level: in the third column behind a caret in CSV, a sub-sub-item further in for
// LaTeX, the style Index 4 in RTF.
TEST(LongTexts, AFourthLevelInEachFormat) {
    const Entries four = {{"a^b^c^d", "1"}};
    EXPECT_EQ(exported(writeCsv, four),
              "heading,subheading,subsubheading,references\r\na,b,c^d,1\r\n");
    EXPECT_EQ(exported(writeLatex, four), "\\begin{theindex}\n\n  \\item a\n    \\subitem b\n"
                                          "      \\subsubitem c\n        \\subsubitem d, 1\n\n"
                                          "\\end{theindex}\n");
    const std::string rtf = exported(writeRtf, four);
    EXPECT_NE(rtf.find("{\\s5\\li800\\fi-200\\f0\\fs24\\sbasedon0 Index 4;}"), std::string::npos);
    EXPECT_NE(rtf.find("\\pard\\plain\\s5\\li800\\fi-200\\f0\\fs24 d, 1\\par\n"), std::string::npos)
        << rtf;
    // RTF writes a character past U+FFFF as its two UTF-16 units.
    EXPECT_NE(exported(writeRtf, {{"x\xF0\x9D\x90\x80", "1"}}).find("x\\u-10187\\'3f\\u-9216\\'3f"),
              std::string::npos);
}

// Near twins are the texts the order's first level takes as one: "Æsop" and "Aesop",
// "Straße" and "Strasse" in the common order; in Danish Æ is a letter of its own. A sort
// form that differs is no near twin.
TEST(Check, NearTwinsAsTheOrderSeesThem) {
    TempDir dir;
    writeEntries("a.idx", {{"Aesop", "1"},
                           {"\xC3\x86sop", "2"},
                           {"b@Birds", "3"},
                           {"Birds", "4"},
                           {"Strasse", "5"},
                           {"Stra\xC3\x9F"
                            "e",
                            "6"}});
    const std::string strasse = "\"Stra\xC3\x9F"
                                "e\": differs from \"Strasse\" only in accents, case or spacing\n";
    EXPECT_EQ(run({"check", "a.idx"}).out,
              "a.idx:2: \"\xC3\x86sop\": differs from \"Aesop\" only in accents, case or "
              "spacing\na.idx:6: " +
                  strasse + "a.idx: 2 findings in 6 entries\n");
    // Danish files Æ after Z: the entries move, and Æsop has no near twin.
    EXPECT_EQ(run({"check", "--collation=da", "a.idx"}).out,
              "a.idx:5: " + strasse + "a.idx: 1 finding in 6 entries\n");
}

} // namespace
