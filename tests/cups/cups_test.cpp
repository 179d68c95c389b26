// Printing through a real print scheduler: a private one, started for these tests
// with its own socket, spool and queues, whose capture backend stores every job.
#include "harness.h"
#include "print_support.h"
#include "printer.h"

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

std::string readFile(const fs::path& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    return bytes;
}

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

} // namespace
} // namespace kestralo::test
