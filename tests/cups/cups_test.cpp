// Printing through a real print scheduler: a private one, started for these tests
// with its own socket, spool and queues, whose capture backend stores every job.
#include "file_bytes.h"
#include "harness.h"
#include "pdf_pages.h"
#include "print.h"
#include "print_support.h"
#include "printer.h"
#include "printer_testing.h"
#include "state.h"
#include "store.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace kestralo::test {
namespace {

namespace fs = std::filesystem;

// Runs a shell command; its exit status, with its output in `output`.
int shell(const std::string& command, std::string& output) {
    output.clear();
    std::FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using kestralo::test::readFile;

class Scheduler : public ::testing::Test {
  protected:
    static inline std::string dir;
    static inline std::string unavailable; // why the scheduler could not run

    static void SetUpTestSuite() {
        char pattern[] = "/tmp/kestralo-cups-XXXXXX";
        if (!mkdtemp(pattern)) {
            unavailable = "no temporary directory";
            return;
        }
        dir = pattern;
        std::string output;
        if (shell("sh '" KESTRALO_CUPSD_HARNESS "' start '" + dir + "'", output) != 0)
            unavailable = "the print scheduler cannot run here: " + output;
    }
    static void TearDownTestSuite() {
        std::string output;
        if (!dir.empty()) shell("sh '" KESTRALO_CUPSD_HARNESS "' stop '" + dir + "'", output);
    }

    Console console;
    TypedAhead typed;
    std::vector<std::string> messages; // the message line at every key read

    void SetUp() override {
        if (!unavailable.empty()) GTEST_SKIP() << unavailable;
        setBackend(&typed);
        typed.before_key = [this] { messages.push_back(rowText(2)); };
        setenv("CUPS_SERVER", (dir + "/cups.sock").c_str(), 1);
        unsetenv("LPDEST");
    }
    void TearDown() override { setPrinterCapture(nullptr); }

    void useQueue(const char* queue) { setenv("PRINTER", queue, 1); }
    bool shown(const std::string& text) const {
        for (const std::string& m : messages)
            if (m.compare(1, text.size(), text) == 0) return true;
        return false;
    }
    // The jobs that reached `queue`, once its queue is empty; waits up to 30 seconds.
    std::vector<std::string> jobsOf(const std::string& queue, size_t expected) const {
        std::vector<std::string> jobs;
        for (int tries = 0; tries < 300; ++tries) {
            std::string pending;
            shell("lpstat -o " + queue, pending);
            jobs.clear();
            for (const auto& e : fs::directory_iterator(dir + "/out"))
                if (e.path().filename().string().rfind(queue + ".", 0) == 0 &&
                    e.path().filename().string().find(".part.") == std::string::npos)
                    jobs.push_back(readFile(e.path()));
            if (pending.empty() && jobs.size() >= expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return jobs;
    }
    // The fruit entries typed in, then the print menu with a page length of 20.
    void enterFruitAndPrintMenu() {
        typeEntries(typed, {std::begin(fruit_entries), std::end(fruit_entries)});
        typed.type("p").type("l").ch(key::backspace).ch(key::backspace).type("20").ch(key::enter);
    }
    void runScript() {
        runProgram(typed); // ends where the keys end
    }
};

TEST_F(Scheduler, FormattedListingArrivesByteForByte) {
    useQueue("QUEUE");
    enterFruitAndPrintMenu();
    typed.type("f").type("book.idx").ch(key::enter).ch(key::escape);
    runScript();
    auto jobs = jobsOf("QUEUE", 1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0], fruit_listing_p20);
    EXPECT_FALSE(shown("Printer not ready."));
}

// The job takes the printout title as its name, in UTF-8 as the scheduler lists names.
TEST_F(Scheduler, AnAccentedTitleNamesTheJobInUtf8) {
    useQueue("QUEUE");
    enterFruitAndPrintMenu();
    typed.type("f").type("café").ch(key::enter).ch(key::escape);
    runScript();
    ASSERT_FALSE(jobsOf("QUEUE", 1).empty());
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "QUEUE", 0, CUPS_WHICHJOBS_ALL);
    std::string titles; // one a line
    for (int i = 0; i < count; ++i)
        titles += std::string(jobs[i].title ? jobs[i].title : "") + "\n";
    cupsFreeJobs(count, jobs);
    EXPECT_NE(("\n" + titles).find("\nCAF\xC3\xA9\n"), std::string::npos) << titles;
}

TEST_F(Scheduler, PageListingArrivesAsTheCaptureHasIt) {
    // The same keys once into a capture, once to the queue.
    PrinterCapture capture;
    setPrinterCapture(&capture);
    auto script = [this] {
        enterFruitAndPrintMenu();
        typed.type("p").type("12").ch(key::enter).type("book.idx").ch(key::enter);
        typed.ch(key::escape);
    };
    script();
    runScript();
    setPrinterCapture(nullptr);
    ASSERT_EQ(capture.jobs.size(), 1u);
    ASSERT_NE(capture.jobs[0].find("LISTING FOR PAGE: \"12\""), std::string::npos);

    useQueue("PAGEQ");
    std::string output;
    ASSERT_EQ(shell("lpadmin -p PAGEQ -E -v capture:" + dir + "/out/PAGEQ -m raw", output), 0)
        << output;
    script();
    runScript();
    auto jobs = jobsOf("PAGEQ", 1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0], capture.jobs[0]);
    shell("lpadmin -x PAGEQ", output);
}

// Every job the scheduler knows of, and every file the backend wrote.
std::string jobsAndFiles(const std::string& dir) {
    std::string all;
    shell("lpstat -W all -o", all);
    for (const auto& e : fs::directory_iterator(dir + "/out")) all += e.path().string() + "\n";
    return all;
}

TEST_F(Scheduler, QueuesThatTakeNoJobsAreNotReady) {
    for (const char* queue : {"QDISABLED", "QREJECT", "QPAPER", "NOSUCHQUEUE"}) {
        SCOPED_TRACE(queue);
        useQueue(queue);
        messages.clear();
        const int beeps = typed.beeps();
        const std::string before = jobsAndFiles(dir);
        typeEntries(typed, {"Apple|12"});
        typed.type("p").type("f").ch(key::enter).type("x").type("r").ch(key::enter).type("x");
        typed.ch(key::escape);
        runScript();
        EXPECT_TRUE(shown("Printer not ready."));
        EXPECT_EQ(typed.beeps() - beeps, 2);
        EXPECT_EQ(jobsAndFiles(dir), before);
    }
}

// ---- A queue with a driver: the print service lays the listing out on sheets ----

// The model of the Generic PDF Printer driver, empty when the scheduler has none.
std::string pdfModel() {
    std::string models;
    shell("lpinfo -m", models);
    for (size_t at = 0, end; at < models.size(); at = end + 1) {
        end = models.find('\n', at);
        if (end == std::string::npos) end = models.size();
        const std::string line = models.substr(at, end - at);
        if (line.find("Generic PDF Printer") != std::string::npos)
            return line.substr(0, line.find(' '));
    }
    return "";
}

// Every character of the listings below, for learning the filter's glyphs.
const std::string known_characters =
    "!\"#$%&'()*+,-./"
    "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~ éü";

class PdfQueue : public Scheduler {
  protected:
    static inline std::string model;
    static inline std::map<std::string, std::string> glyphs;

    EntryList list;

    void SetUp() override {
        Scheduler::SetUp();
        if (IsSkipped()) return;
        unsetenv("KESTRALO_PRINT_CHARSET");
        std::string output;
        if (shell("command -v pdfinfo && command -v gs", output) != 0)
            GTEST_SKIP() << "pdfinfo and gs are needed: " << output;
        if (model.empty()) model = pdfModel();
        if (model.empty()) GTEST_SKIP() << "the scheduler has no Generic PDF Printer driver";
    }
    void TearDown() override {
        freeList(list);
        unsetenv("KESTRALO_PRINT_CHARSET");
        Scheduler::TearDown();
    }

    // A new queue of the PDF driver on `media`.
    void makeQueue(const std::string& queue, const std::string& media) {
        std::string output;
        ASSERT_EQ(shell("lpadmin -p " + queue + " -E -v capture:" + dir + "/out/" + queue + " -m " +
                            model + " -o PageSize=" + media,
                        output),
                  0)
            << output;
    }
    // The job stored for the readers of PDF; its path.
    std::string saveJob(const std::string& job) {
        const std::string path = dir + "/job.pdf";
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(job.data(), 1, job.size(), f);
            std::fclose(f);
        }
        return path;
    }
    // Ghostscript's listing of the glyphs of a PDF.
    static std::vector<GlyphPage> glyphsOf(const std::string& path) {
        std::string listing;
        shell("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=txtwrite -dTextFormat=0 -sOutputFile=- '" +
                  path + "'",
              listing);
        return parseGlyphs(listing);
    }
    // What pdfinfo says of the PDF, in a line that begins with `field`.
    static std::string pdfInfo(const std::string& path, const std::string& field) {
        std::string info;
        shell("pdfinfo '" + path + "'", info);
        const size_t at = info.find("\n" + field);
        if (at == std::string::npos) return "";
        const size_t from = info.find_first_not_of(' ', at + 1 + field.size());
        return info.substr(from, info.find('\n', from) - from);
    }
    // Learns the filter's glyphs from a job of every character the listings use.
    void learnTheGlyphs() {
        if (!glyphs.empty()) return;
        const std::string queue = "PDFGLYPHS";
        makeQueue(queue, "Letter");
        const std::string text = dir + "/known.txt";
        if (std::FILE* f = std::fopen(text.c_str(), "wb")) {
            std::fputs((known_characters + "\n").c_str(), f);
            std::fclose(f);
        }
        std::string output;
        ASSERT_EQ(shell("lp -d " + queue + " -o document-format=text/plain '" + text + "'", output),
                  0)
            << output;
        auto jobs = jobsOf(queue, 1);
        ASSERT_EQ(jobs.size(), 1u);
        auto pages = glyphsOf(saveJob(jobs[0]));
        ASSERT_EQ(pages.size(), 1u);
        glyphs = learnGlyphs(pages[0], known_characters);
        ASSERT_FALSE(glyphs.empty()) << "the job of known characters did not read back";
    }
    // The formatted listing titled BOOK.IDX at `lines` lines a page, from the print menu.
    void printFormatted(int lines) {
        ProgramState state; // every listing starts from a run's settings
        std::swap(state.list, list);
        typed.type("l").ch(key::backspace).ch(key::backspace).type(std::to_string(lines));
        typed.ch(key::enter).type("f").ch(key::enter).type("e");
        std::snprintf(state.filename, sizeof state.filename, "%s", "BOOK.IDX");
        print(state);
        std::swap(state.list, list);
    }
};

// The lines of a listing, without trailing blanks, a page of `lines` lines each.
std::vector<std::vector<std::string>> listingPages(const std::string& job, int lines) {
    std::vector<std::vector<std::string>> pages;
    size_t at = 0, end;
    int row = 0;
    while ((end = job.find('\n', at)) != std::string::npos) {
        if (row++ % lines == 0) pages.emplace_back();
        std::string line = job.substr(at, end - at);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        pages.back().push_back(line);
        at = end + 1;
    }
    return pages;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

TEST_F(PdfQueue, EveryListingPageFillsOneSheet) {
    struct Case {
        const char* queue;
        const char* media;
        int lines;
        const char* size; // as pdfinfo gives it
    };
    const Case cases[] = {
        {"PDF20", "Letter", 20, "612 x 792 pts (letter)"},
        {"PDF66", "Letter", 66, "612 x 792 pts (letter)"},
        {"PDF132", "Letter", 132, "612 x 792 pts (letter)"},
        {"PDFA4", "A4", 72, "595 x 842 pts (A4)"},
    };
    learnTheGlyphs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        makeQueue(c.queue, c.media);
        useQueue(c.queue);
        // Three pages: a title and entries enough to go onto a third page.
        std::vector<std::string> items = {"Café Müller|1"};
        for (int i = 2; i <= 2 * (c.lines - 14) + 1; ++i)
            items.push_back("Entry " + std::to_string(i) + "|" + std::to_string(i));
        freeList(list);
        buildList(list, items);

        PrinterCapture capture;
        setPrinterCapture(&capture);
        printFormatted(c.lines);
        setPrinterCapture(nullptr);
        ASSERT_EQ(capture.jobs.size(), 1u);
        const auto expected = listingPages(capture.jobs[0], c.lines);
        ASSERT_EQ(expected.size(), 3u);

        printFormatted(c.lines);
        auto jobs = jobsOf(c.queue, 1);
        ASSERT_EQ(jobs.size(), 1u);
        const std::string pdf = saveJob(jobs[0]);
        EXPECT_EQ(pdfInfo(pdf, "Pages:"), "3");
        const std::string size = pdfInfo(pdf, "Page size:");
        EXPECT_EQ(size, c.size);
        double width = 0, height = 0;
        ASSERT_EQ(std::sscanf(size.c_str(), "%lf x %lf", &width, &height), 2);
        const auto sheets = glyphsOf(pdf);
        ASSERT_EQ(sheets.size(), expected.size());
        for (size_t n = 0; n < sheets.size(); ++n) {
            SCOPED_TRACE("sheet " + std::to_string(n + 1));
            EXPECT_EQ(joined(pageLines(sheets[n], glyphs, width, height, c.lines)),
                      joined(expected[n]));
        }
    }
}

TEST_F(PdfQueue, Cp437CharsetSendsTheBytesRaw) {
    makeQueue("PDFRAW", "Letter");
    useQueue("PDFRAW");
    buildList(list, {"Café Müller|1", "Esc\x1B[2J|2"});
    setenv("KESTRALO_PRINT_CHARSET", "cp437", 1);
    PrinterCapture capture;
    setPrinterCapture(&capture);
    printFormatted(66);
    setPrinterCapture(nullptr);
    ASSERT_EQ(capture.jobs.size(), 1u);
    ASSERT_NE(capture.jobs[0].find("     Caf\x82 M\x81ller. "), std::string::npos);
    ASSERT_NE(capture.jobs[0].find("     Esc?[2J. "), std::string::npos);

    printFormatted(66);
    auto jobs = jobsOf("PDFRAW", 1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0], capture.jobs[0]); // no filter touched it
}

} // namespace
} // namespace kestralo::test
