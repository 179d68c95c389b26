/*
 * Gives the tests a private directory, a console fed from a key queue, and ways to read the screen
 * and the entry list. A test creates a Console, which installs its key queue as the backend, fills
 * the queue, and runs the program through runProgram or ScriptRun::run until the program quits or
 * the script ends. Screens are kept as one code point per cell, so positions count columns and not
 * UTF-8 bytes. The checking functions return an empty string when all is well and otherwise
 * describe the first break they meet.
 */
#include "harness.h"

#include "item_text.h"
#include "pages_findings.h"

#include "file_bytes.h"

#include "cp437.h"
#include "editor.h"
#include "headless.h"
#include "store.h"
#include "store_testing.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace kestralo::test {

TempDir::TempDir() {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/kestralo-test-XXXXXX";
    char* made = mkdtemp(pattern);
    if (!made) std::abort();
    path = made;
    // Saved before the change of directory, because the destructor returns here. Nested TempDir
    // objects must therefore end in reverse order.
    previous = std::filesystem::current_path();
    std::filesystem::current_path(path);
}

TempDir::~TempDir() {
    // The error_code overloads report a failure instead of throwing, which would end the program
    // from a destructor. The old directory is restored first, so that the process is not left
    // standing in one that is being removed.
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(path, ignored);
}

std::string TempDir::read(const std::string& name) const {
    return readFile(path / name);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path / name, std::ios::binary);
    out << bytes;
}

// Console and allocation settings outlive a single test, so they are put back to their resting
// values both here and in the destructor. The backend points at the member keys, so it is valid
// just as long as this Console lives, and the destructor takes it out again.
Console::Console() {
    resetConsole();
    failAllocationAfter(-1);
    failAllocationAt(0);
    setBackend(&keys);
}

Console::~Console() {
    setBackend(nullptr);
    failAllocationAfter(-1);
    failAllocationAt(0);
}

// Returns true when the program ended by itself and false when ScriptEnd cut it off. In the second
// case the observer is set to null, since the exception has unwound runKestralo. A Console must be
// alive during the call, as it installs the backend.
bool runProgram(HeadlessBackend& keys, ProgramState** observer) {
    (void)keys;
    try {
        runKestralo(observer);
        return true;
    } catch (const ScriptEnd&) {
        if (observer) *observer = nullptr;
        return false;
    }
}

bool ScriptRun::run(const std::function<void()>& at_end) {
    // An extra key closes the script so that there is a moment after the last real key was
    // handled. With three scripted keys the hook sees queue sizes 4, 3, 2 and 1, and at 1 it calls
    // at_end. If the program quits earlier, at_end does not run.
    keys.ext(idle_scan);
    keys.before_key = [&] {
        if (each_key) each_key();
        if (keys.keys.size() == 1) at_end();
    };
    bool quit = runProgram(keys, &state);
    // The hook refers to at_end, which may not outlive this call, so it is removed.
    keys.before_key = nullptr;
    return quit;
}

std::vector<std::string> entries(const Entry* first, const Entry* last) {
    std::vector<std::string> out;
    const Entry* previous = nullptr;
    // Uses EXPECT, so a broken link is reported and the walk still returns the texts it finds.
    for (const Entry* e = first; e; e = e->next) {
        EXPECT_EQ(e->prior, previous) << "broken prior link at " << e->description;
        out.push_back(std::string(e->description) + "|" + e->references);
        previous = e;
    }
    EXPECT_EQ(previous, last) << "tail is not the last entry";
    return out;
}

// Queues the keys without running anything; the main menu must be showing when they are played.
// Apple pie|12 becomes the item, Enter, the pages, Enter. A text with no bar is all item, and its
// pages are left empty.
void typeEntries(HeadlessBackend& keys, const std::vector<std::string>& items) {
    keys.type("e");
    for (const std::string& text : items) {
        auto bar = text.find('|');
        keys.type(text.substr(0, bar)).ch(key::enter);
        const std::string pages = bar == std::string::npos ? "" : text.substr(bar + 1);
        keys.type(pages).ch(key::enter);
        // A pages text that check would report is stored by a second Enter.
        if (firstPagesFinding(pages, 0)) keys.ch(key::enter);
    }
    keys.ch(key::escape);
}

std::string ScreenShot::text(int col, int row, int length) const {
    std::string out;
    // Columns and rows count from 1, so column 1 of row 1 is offset 0. The length is in cells, and
    // the UTF-8 result can be longer in bytes.
    const auto start = static_cast<std::size_t>((row - 1) * screen_cols + (col - 1));
    for (char32_t c : std::u32string_view(characters).substr(start, length)) appendUtf8(out, c);
    return out;
}

ScreenShot takeScreenShot() {
    ScreenShot shot;
    // Cells are joined row after row with nothing between them; text and columnOf compute their
    // offsets from this layout.
    for (const auto& cells : screenModel().cells)
        for (const Cell& cell : cells) shot.characters += cell.ch;
    return shot;
}

namespace {

std::u32string codePoints(std::string_view utf8) {
    std::u32string out;
    char32_t c;
    while (std::size_t taken = decodeUtf8(utf8, c)) {
        utf8.remove_prefix(taken);
        out += c;
    }
    return out;
}

} // namespace

int columnOf(int row, std::string_view text) {
    const std::u32string cells =
        takeScreenShot().characters.substr((row - 1) * screen_cols, screen_cols);
    const std::size_t at = cells.find(codePoints(text));
    // Returns a column counted from 1, which leaves 0 free to mean that the row does not hold the
    // text.
    return at == std::u32string::npos ? 0 : static_cast<int>(at) + 1;
}

int characterCount(std::string_view utf8) {
    return static_cast<int>(codePoints(utf8).size());
}

std::string cp437(std::string_view utf8) {
    std::string out;
    char32_t c;
    while (std::size_t taken = decodeUtf8(utf8, c)) {
        utf8.remove_prefix(taken);
        // Gives one byte for each code point: ASCII stays as it is, and a character with no place
        // in the code page, reported as negative, becomes a question mark.
        int byte = c < 0x80 ? static_cast<int>(c) : unicodeToCp437(c);
        out += static_cast<char>(byte < 0 ? '?' : byte);
    }
    return out;
}

void buildList(EntryList& list, const std::vector<std::string>& items) {
    list = EntryList{};
    for (const std::string& text : items) {
        Entry* rec = newRecord();
        auto bar = text.find('|');
        std::string item = text.substr(0, bar);
        std::string refs = bar == std::string::npos ? "" : text.substr(bar + 1);
        rec->description = item;
        rec->references = refs;
        appendRecord(list, rec);
    }
}

} // namespace kestralo::test

namespace kestralo::test {

std::string checkList(const EntryList& list) {
    const Entry* previous = nullptr;
    int count = 0;
    if ((list.first == nullptr) != (list.last == nullptr)) return "head and tail disagree";
    if (list.first && list.first->prior) return "head has a predecessor";
    for (const Entry* e = list.first; e; e = e->next) {
        if (e->prior != previous) return "broken prior link";
        // Equal neighbours pass here, as just a greater item before a smaller one breaks the
        // order; checkInvariants decides whether equal ones may stand apart.
        if (previous && compareItems(previous->description, e->description) > 0)
            return std::string("out of order: ") + previous->description + " > " + e->description;
        previous = e;
        if (++count > 10000000) return "cycle";
    }
    if (previous != list.last) return "tail is not the last entry";
    if (count != list.size)
        return "size " + std::to_string(list.size) + " but " + std::to_string(count) + " entries";
    return "";
}

std::string checkInvariants(const ProgramState& state, bool status_line) {
    // The links are checked first, so the walk below runs on a list known to be whole.
    if (std::string broken = checkList(state.list); !broken.empty()) return broken;
    // Equal neighbours stand apart only when their references would not fit together.
    for (const Entry* e = state.list.first; e && e->next; e = e->next)
        if (compareItems(e->description, e->next->description) == 0 &&
            joinedFits(charCount(e->references), charCount(e->next->references)))
            return std::string("unmerged neighbours: ") + e->next->description;
    int count = state.list.size;
    if (!status_line) return "";
    char shown[32];
    // The count is padded to four places, so 7 is expected as three spaces and the digit, 19
    // characters in all. The comparison uses the real length, so a count of five digits is
    // compared in full.
    std::snprintf(shown, sizeof shown, "Total Entries: %4d", count);
    if (textAt(61, 2, static_cast<int>(std::strlen(shown))) != shown)
        return "status line shows " + textAt(61, 2, 19) + " for " + std::to_string(count);
    return "";
}

} // namespace kestralo::test
