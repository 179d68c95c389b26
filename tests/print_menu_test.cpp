// The print menu and the set-up of a job, driven by keys on the headless console.
#include "harness.h"
#include "print.h"
#include "print_support.h"
#include "printer.h"
#include "printer_testing.h"
#include "state.h"
#include "store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace kestralo::test {
namespace {

constexpr int esc_key = key::escape, enter_key = key::enter, backspace = key::backspace;

struct PrintMenu : ::testing::Test {
    Console console;
    TypedAhead typed;
    TempDir dir;
    PrinterCapture capture;
    ProgramState state;
    EntryList& list = state.list;
    std::vector<ScreenShot> screens; // the screen at every key the program reads

    PrintMenu() {
        setPrinterCapture(&capture);
        setBackend(&typed);
        typed.before_key = [this] { screens.push_back(takeScreenShot()); };
    }
    ~PrintMenu() override {
        setPrinterCapture(nullptr);
        freeList(list);
    }
    HeadlessBackend& keys() { return typed; }
    void fruit() { buildList(list, {std::begin(fruit_entries), std::end(fruit_entries)}); }
    int run(const char* filename = "") {
        std::snprintf(state.filename, sizeof state.filename, "%s", filename);
        return print(state);
    }

    // Whether the program, while waiting for some key, showed `text` at a place.
    bool seen(int col, int row, const std::string& text) const {
        for (const ScreenShot& s : screens)
            if (s.text(col, row, characterCount(text)) == text) return true;
        return false;
    }
    bool seenMessage(const std::string& text) const { return seen(2, 2, text); }
    // The lines of a job.
    static size_t lineCount(const std::string& bytes) {
        return static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    }
};

TEST_F(PrintMenu, MenuLooksAsDrawn) {
    fruit();
    keys().type("e");
    EXPECT_EQ(run(), 8);
    ASSERT_FALSE(screens.empty());
    EXPECT_TRUE(seen(35, 8, " PRINT MENU "));
    EXPECT_TRUE(seen(32, 10, " 1. Formatted      "));
    EXPECT_TRUE(seen(32, 17, " 8. Exit           "));
    EXPECT_TRUE(seenMessage("Menu mode"));
    EXPECT_TRUE(seen(2, 25, "Select by number or first letter."));
}

TEST_F(PrintMenu, TitleIsUpperCasedAndProposedFromFileName) {
    fruit();
    keys().type("f").ch(enter_key).type("r");
    for (int i = 0; i < 8; ++i) keys().ch(backspace);
    keys().type("my book").ch(enter_key).type("e");
    EXPECT_EQ(run("BOOK.IDX"), 8);
    EXPECT_TRUE(seen(26, 11, "BOOK.IDX"));
    EXPECT_TRUE(seen(18, 8, "Set the paper to top of form."));
    EXPECT_TRUE(seen(18, 11, "Title:"));
    EXPECT_TRUE(seen(2, 25, "Esc = cancel  Enter = print"));
    ASSERT_EQ(capture.jobs.size(), 2u);
    EXPECT_EQ(capture.jobs[0].substr(6, 23), "       * * BOOK.IDX * *");
    EXPECT_EQ(capture.jobs[1].substr(6, 22), "       * * MY BOOK * *");
    EXPECT_NE(capture.jobs[1].find("     Fruit^apples"), std::string::npos);
}

TEST_F(PrintMenu, EscKeepsEditedTitleForNextJob) {
    fruit();
    keys().type("f").type("my book").ch(esc_key).type("f");
    keys().ch(enter_key).type("e");
    run();
    EXPECT_TRUE(seen(26, 11, "my book")); // offered again as typed, not upper-cased
    ASSERT_EQ(capture.jobs.size(), 1u);
    EXPECT_EQ(capture.jobs[0].substr(6, 22), "       * * MY BOOK * *");
    EXPECT_EQ(keys().beeps(), 0);
}

TEST_F(PrintMenu, PrinterNotReadyWritesNothing) {
    fruit();
    capture.status = printer_bit::timeout;
    keys().type("f").ch(enter_key).type("x"); // Msg::printer_not_ready, a key
    keys().type("f").ch(esc_key).type("x");   // Esc still tests the printer
    keys().type("p").type("12").ch(enter_key).ch(enter_key).type("x");
    keys().type("e");
    run();
    EXPECT_TRUE(capture.jobs.empty());
    EXPECT_EQ(keys().beeps(), 3);
    EXPECT_TRUE(seenMessage("Printer not ready."));
}

TEST_F(PrintMenu, ReadinessFollowsStatusBits) {
    struct Case {
        int status;
        int ready;
    };
    const Case cases[] = {
        {0x90, 1}, {0xD0, 1}, {0x91, 0}, {0x98, 0}, {0xB0, 0}, {0x80, 0}, {0x10, 0}, {0x01, 0},
    };
    for (const Case& c : cases) {
        capture.status = c.status;
        EXPECT_EQ(checkPrinter(2), c.ready) << std::hex << c.status;
        EXPECT_EQ(checkPrinter(1), c.ready) << std::hex << c.status;
    }
}

TEST_F(PrintMenu, JobThePrinterLosesIsReportedOnceAfterListing) {
    fruit();
    capture.accept = false;
    keys().type("f").ch(enter_key).type("x").type("e");
    run();
    ASSERT_EQ(capture.jobs.size(), 1u);
    EXPECT_EQ(lineCount(capture.jobs[0]), 66u); // the listing ran to its end
    EXPECT_EQ(keys().beeps(), 1);
    EXPECT_TRUE(seenMessage("Printer not ready."));
}

TEST_F(PrintMenu, JobThatCannotStartIsReported) {
    fruit();
    capture.start = false;
    keys().type("r").ch(enter_key).type("x").type("e");
    run();
    EXPECT_TRUE(capture.jobs.empty());
    EXPECT_EQ(keys().beeps(), 1);
    EXPECT_TRUE(seenMessage("Printer not ready."));
}

TEST_F(PrintMenu, EmptyListRefusesEveryChoiceButExit) {
    for (char choice : std::string("frpidls")) keys().ch(choice).type("x");
    keys().ch(esc_key);
    EXPECT_EQ(run("BOOK.IDX"), 8);
    EXPECT_EQ(keys().beeps(), 7);
    EXPECT_TRUE(capture.jobs.empty());
    EXPECT_TRUE(seenMessage("No data in memory."));
    EXPECT_FALSE(seen(2, 25, "Esc = cancel  Enter = print"));
    EXPECT_FALSE(seenMessage("Lines per page."));
}

TEST_F(PrintMenu, SetReportsOnlyPrinterNotReady) {
    fruit();
    keys().type("s").type("e");
    run();
    EXPECT_EQ(keys().beeps(), 0);
    capture.status = printer_bit::selected | printer_bit::not_busy | printer_bit::out_of_paper;
    keys().type("s").type("x").type("e");
    run();
    EXPECT_EQ(keys().beeps(), 1);
    EXPECT_TRUE(seenMessage("Printer not ready."));
    EXPECT_TRUE(capture.jobs.empty());
}

TEST_F(PrintMenu, FilterTextsLastForTheRun) {
    fruit();
    keys().type("p").type("12").ch(esc_key);      // edited, then left: no job
    keys().type("p").ch(enter_key).ch(enter_key); // offered again: "12"
    keys().type("i").type("fruit").ch(enter_key).ch(enter_key);
    keys().type("e");
    run();
    EXPECT_TRUE(seen(26, 7, "12"));
    EXPECT_TRUE(seenMessage("Print mode"));
    ASSERT_EQ(capture.jobs.size(), 2u);
    EXPECT_NE(capture.jobs[0].find("       LISTING FOR PAGE: \"12\"\n\n     Apple"),
              std::string::npos);
    EXPECT_NE(capture.jobs[1].find("       LISTING FOR ITEM: \"fruit\"\n\n     Fruit."),
              std::string::npos);
    EXPECT_NE(capture.jobs[1].find("     Fruit^plums"), std::string::npos);

    // A new visit offers both texts again.
    screens.clear();
    keys().type("i").ch(esc_key).type("p").ch(esc_key).type("e");
    run();
    EXPECT_TRUE(seen(26, 7, "fruit"));
    EXPECT_TRUE(seen(26, 7, "12"));
}

TEST_F(PrintMenu, NewVisitStartsOnFormattedAndKeepsPageLength) {
    fruit();
    keys().type("l").ch(backspace).ch(backspace).type("20").ch(enter_key).type("r");
    keys().ch(esc_key).ch(esc_key); // Esc in the set-up box, then Exit with Esc
    run("BOOK.IDX");
    screens.clear();
    keys().ch(enter_key).ch(enter_key).type("e"); // Enter on the bar: Formatted
    run("BOOK.IDX");
    EXPECT_TRUE(seen(32, 10, " 1. Formatted      "));
    ASSERT_EQ(capture.jobs.size(), 1u);
    EXPECT_EQ(capture.jobs[0], fruit_listing_p20);
}

// Page lengths typed over the proposed 40: accepted, refused with a message, or kept.
TEST_F(PrintMenu, PageLengthRules) {
    struct Case {
        const char* typed;
        int result;
        const char* message; // shown before the requester comes back, or null
    };
    const Case cases[] = {
        {"20", 20, nullptr},
        {"132", 132, nullptr},
        {"66x", 66, nullptr},
        {"19", 40, "Error: Number too big or too small."},
        {"133", 40, "Error: Number too big or too small."},
        {"-5", 40, "Error: Number too big or too small."},
        {"0", 40, "Error: Invalid number."},
        {"abc", 40, "Error: Invalid number."},
        {"", 40, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        screens.clear();
        const int beeps = keys().beeps();
        keys().ch(backspace).ch(backspace).type(c.typed).ch(enter_key);
        if (c.message) keys().type("x").ch(esc_key);
        EXPECT_EQ(getPageSize(40, state.editor), c.result);
        EXPECT_EQ(keys().beeps() - beeps, c.message ? 1 : 0);
        if (c.message) {
            EXPECT_TRUE(seenMessage(c.message));
        }
        EXPECT_TRUE(seenMessage("Lines per page.  Min: 20  Max: 132"));
        EXPECT_TRUE(keys().keys.empty());
    }
    // After a refusal the requester shows the text as it was left.
    screens.clear();
    keys().ch(backspace).ch(backspace).type("19").ch(enter_key).type("x").ch(backspace).type("32");
    keys().ch(enter_key);
    EXPECT_EQ(getPageSize(40, state.editor), 132);
    keys().ch(esc_key);
    EXPECT_EQ(getPageSize(40, state.editor), 40);
}

// ---- Disk ----

TEST_F(PrintMenu, DiskWritesFormattedListingWithCrLf) {
    fruit();
    keys().type("l").ch(backspace).ch(backspace).type("20").ch(enter_key);
    keys().type("f").ch(enter_key);               // the same listing to the printer
    keys().type("d").ch(enter_key).ch(enter_key); // title BOOK.IDX, file BOOK.TXT
    keys().type("e");
    run("BOOK.IDX");
    EXPECT_TRUE(seen(18, 7, "Writes the \"Formatted\" listing into a text file."));
    EXPECT_TRUE(seen(26, 7, "BOOK.TXT"));
    const std::string file = dir.read("BOOK.TXT");
    ASSERT_EQ(capture.jobs.size(), 1u);
    EXPECT_EQ(file, withCrLf(capture.jobs[0]));
    EXPECT_EQ(file, withCrLf(fruit_listing_p20));
    EXPECT_TRUE(typed.showed("Sending item #   5 to printer."));
    EXPECT_TRUE(typed.showed("Sending item #   5 to disk."));
}

// The Disk set-up box names the text file's format; once the listing is written the menu
// comes back under the message that says so, and a failed one leaves "Menu mode".
TEST_F(PrintMenu, DiskBoxNamesTheFormatAndTheWrittenListingIsTold) {
    fruit();
    keys().type("d");
    EXPECT_THROW(run("BOOK.IDX"), ScriptEnd);
    const struct {
        int row;
        std::string text;
    } box[] = {{5, " PRINT TO DISK "},
               {7, "Writes the \"Formatted\" listing into a text file."},
               {8, "Format: UTF-8 text."},
               {9, "Enter or change the optional printout title."},
               {11, "Title:  BOOK.IDX"}};
    for (const auto& line : box)
        EXPECT_NE(rowText(line.row).find(line.text), std::string::npos) << rowText(line.row);

    keys().keys.clear();
    screens.clear();
    keys().type("d").ch(enter_key).ch(enter_key).type("e");
    run("BOOK.IDX");
    EXPECT_NE(dir.read("BOOK.TXT").find("Grape"), std::string::npos);
    ASSERT_FALSE(screens.empty());
    const ScreenShot& at_menu = screens.back(); // as the menu waited for its key
    EXPECT_EQ(at_menu.text(2, 2, 33), "Listing written to the text file.");
    EXPECT_NE(at_menu.row(8).find(" PRINT MENU "), std::string::npos);

    // Refused in favour of the index file: the menu says it is in menu mode again.
    keys().keys.clear();
    screens.clear();
    dir.write("BOOK.IDX", std::string("ELORVAN\0", 8) + std::string(66, '\0'));
    keys().type("d").ch(enter_key).ext(key::alt_x).type("book.idx").ch(enter_key).type("x");
    keys().type("e");
    run("BOOK.IDX");
    EXPECT_EQ(screens.back().text(2, 2, 9), "Menu mode");
}

// Entries whose texts hold accented letters and control bytes, as a loaded file can.
const std::vector<std::string> glyph_entries = {
    "Café Müller|12", "Esc\x1B[2J|3", "Line\nfeed|5", "Return\r|7\x1A", "Grün|9",
};

// The lines of a job or file, split at `end`.
std::vector<std::string> splitAt(const std::string& bytes, const std::string& end) {
    std::vector<std::string> lines;
    for (size_t from = 0, to; (to = bytes.find(end, from)) != std::string::npos;
         from = to + end.size())
        lines.push_back(bytes.substr(from, to - from));
    return lines;
}

// Characters of UTF-8 text: every byte but the continuation bytes.
size_t characters(const std::string& text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

TEST_F(PrintMenu, DiskFileIsUtf8WithEveryByteOfATextAsItsGlyph) {
    unsetenv("KESTRALO_PRINT_CHARSET");
    buildList(list, glyph_entries);
    keys().type("l").ch(backspace).ch(backspace).type("20").ch(enter_key);
    keys().type("f").ch(enter_key);
    keys().type("d").ch(enter_key).ch(enter_key).type("e");
    run("BOOK.IDX");
    const std::string file = dir.read("BOOK.TXT");
    ASSERT_EQ(capture.jobs.size(), 1u);
    EXPECT_EQ(file, withCrLf(capture.jobs[0])); // the printer job is the same UTF-8

    const std::vector<std::string> lines = splitAt(file, "\r\n");
    ASSERT_EQ(lines.size(), 40u); // two whole pages: no text broke a line
    EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
    for (const std::string& line : lines)
        for (char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << line;
    const std::vector<std::string> expected = {
        "     Café Müller. . . . . . . . . . . . . . . . . . . . . . . . . . . . .12",
        "     Esc←[2J. . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 3",
        "     Line◙feed. . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 5",
        "     Return♪. . . . . . . . . . . . . . . . . . . . . . . . . . . . . . .7→",
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[8 + i], expected[i]);
        EXPECT_EQ(characters(lines[8 + i]), 75u); // the margin and a 70-column line
    }
    EXPECT_EQ(lines[20 + 6],
              "     Grün . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 9");
}

// Accented twins in the entry order, and a heading the list lacks: its line ends the first
// page, and the second opens with it continued.
TEST_F(PrintMenu, DiskListingWithAccentsAndAnOrphanHeading) {
    unsetenv("KESTRALO_PRINT_CHARSET");
    buildList(list, {"Apfel|1", "Äpfel|2", "Straße|4", "Wien^Kaffeehaus|7", "Wien^Oper|9"});
    keys().type("l").ch(backspace).ch(backspace).type("20").ch(enter_key);
    keys().type("d").ch(enter_key).ch(enter_key).type("e");
    run("BOOK.IDX");
    std::vector<std::string> lines(40, "");
    lines[6] = "       * * BOOK.IDX * *";
    lines[8] = "     Apfel. . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 1";
    lines[9] = "     Äpfel. . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 2";
    lines[10] = "     Straße . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 4";
    lines[11] = "     Wien";
    lines[13] = "                                      (1)";
    lines[26] = "     Wien (continued...)";
    lines[27] = "          Kaffeehaus. . . . . . . . . . . . . . . . . . . . . . . . . . . 7";
    lines[28] = "          Oper. . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 9";
    lines[33] = "                                      (2)";
    std::string expected;
    for (const std::string& line : lines) expected += line + "\r\n";
    EXPECT_EQ(dir.read("BOOK.TXT"), expected);
}

TEST_F(PrintMenu, PrintCharsetCp437SendsTheBytesWithoutControlCodes) {
    struct Case {
        const char* charset;             // null: not set
        std::vector<std::string> starts; // how the first entry lines begin
    };
    const Case cases[] = {
        {"cp437",
         {"     Caf\x82 M\x81ller. ", "     Esc?[2J. ", "     Line?feed. ", "     Return?. "}},
        {"CP437",
         {"     Caf\x82 M\x81ller. ", "     Esc?[2J. ", "     Line?feed. ", "     Return?. "}},
        {nullptr, {"     Café Müller. ", "     Esc←[2J. ", "     Line◙feed. ", "     Return♪. "}},
        {"utf-8", {"     Café Müller. ", "     Esc←[2J. ", "     Line◙feed. ", "     Return♪. "}},
    };
    buildList(list, glyph_entries);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset ? c.charset : "unset");
        if (c.charset)
            setenv("KESTRALO_PRINT_CHARSET", c.charset, 1);
        else
            unsetenv("KESTRALO_PRINT_CHARSET");
        keys().type("f").ch(enter_key).type("e");
        run("BOOK.IDX");
        const std::vector<std::string> lines = splitAt(capture.jobs.back(), "\n");
        ASSERT_EQ(lines.size(), 66u);
        for (size_t i = 0; i < c.starts.size(); ++i)
            EXPECT_EQ(lines[8 + i].substr(0, c.starts[i].size()), c.starts[i]);
        for (const std::string& line : lines)
            for (char ch : line) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << line;
    }
    unsetenv("KESTRALO_PRINT_CHARSET");
}

// The listing's file is proposed from the index's name, never as the index itself.
TEST_F(PrintMenu, DiskProposalTakesTheWholeNameWithTxt) {
    const struct {
        const char* index;
        const char* proposed;
    } cases[] = {
        {"CHAPTER12-FINAL.IDX", "CHAPTER12-FINAL.TXT "},
        {"NOTES.V2.IDX", "NOTES.V2.TXT "},
        {"C:\\DATA.V2\\BOOK.IDX", "C:\\DATA.V2\\BOOK.TXT "},
        {"BOOK.DAT", "BOOK.DAT "}, // an extension of its own is proposed as it is
    };
    fruit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        screens.clear();
        keys().type("d").ch(enter_key).ch(esc_key).type("e");
        run(c.index);
        EXPECT_TRUE(seen(26, 7, c.proposed));
        EXPECT_TRUE(seen(26, 11, c.index)); // the title is the index's name
    }
}

TEST_F(PrintMenu, DiskNameWithoutExtensionAsksBeforeReplacing) {
    fruit();
    dir.write("LISTING.IDX", "old index");
    keys().type("d").ch(enter_key).type("listing").ch(enter_key).ch(esc_key); // declined
    keys().type("d").ch(enter_key);
    for (int i = 0; i < 11; ++i) keys().ch(backspace);
    keys().type("listing").ch(enter_key).ch(enter_key); // confirmed
    keys().type("e");
    run();
    EXPECT_TRUE(seen(26, 7, "LISTING.TXT")); // the accepted name, proposed with ".TXT"
    EXPECT_TRUE(seen(2, 2, "WARNING: Existing file will be replaced."));
    const std::string file = dir.read("LISTING.IDX");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 66);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\r'), 66);
    EXPECT_EQ(file.substr(0, 12), "\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(file.substr(12, 17), "     Apple. . . .");
}

// A name that holds an index file, the loaded one or another, is refused before any
// question, whatever its extension: the listing writes nothing.
TEST_F(PrintMenu, DiskRefusesToWriteOverAnIndexFile) {
    fruit();
    const std::string index = std::string("ELORVAN\0", 8) + std::string(66, '\0');
    dir.write("BOOK.IDX", index);
    dir.write("OTHER.TXT", index + std::string(66, 'x'));
    for (const char* name : {"book.idx", "other.txt"}) {
        SCOPED_TRACE(name);
        screens.clear();
        keys().keys.clear();
        keys().tones.clear();
        keys().type("d").ch(enter_key).ext(key::alt_x).type(name).ch(enter_key);
        keys().type("x").type("e");
        run("BOOK.IDX");
        EXPECT_TRUE(seenMessage("Error: An index file. The listing needs another name."));
        EXPECT_FALSE(seenMessage("WARNING: Existing file will be replaced."));
        EXPECT_EQ(keys().beeps(), 1);
        EXPECT_FALSE(typed.showed("Sending item #   1 to disk."));
    }
    EXPECT_EQ(dir.read("BOOK.IDX"), index);
    EXPECT_EQ(dir.read("OTHER.TXT"), index + std::string(66, 'x'));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 2);
}

TEST_F(PrintMenu, DiskFileThatCannotBeOpened) {
    fruit();
    keys().type("d").ch(enter_key).type("nodir\\list.txt").ch(enter_key).type("x").type("e");
    run();
    EXPECT_TRUE(seenMessage("Cannot open file."));
    EXPECT_EQ(keys().beeps(), 1);
}

// A listing that does not fit the disk replaces nothing: the text file that was there stays
// as it was, and a new one is not left behind in part.
TEST_F(PrintMenu, FullDiskIsReportedOnceAfterListingAndLeavesTheOldFile) {
    fruit();
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "over an old listing" : "a new file");
        keys().keys.clear();
        keys().tones.clear();
        if (existed) dir.write("LIST.TXT", "old listing\r\n");
        struct rlimit old;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 300; // the listing needs 66 lines and more
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        keys().type("d").ch(enter_key).type("list.txt").ch(enter_key);
        if (existed) keys().ch(enter_key); // replace it
        keys().type("x").type("e");
        run();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(keys().beeps(), existed ? 2 : 1);
        EXPECT_TRUE(seenMessage("Disk full."));
        EXPECT_TRUE(typed.showed("Sending item #   5 to disk."));
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names,
                  existed ? std::vector<std::string>{"LIST.TXT"} : std::vector<std::string>{});
        if (existed) {
            EXPECT_EQ(dir.read("LIST.TXT"), "old listing\r\n");
        }
    }
}

} // namespace
} // namespace kestralo::test
