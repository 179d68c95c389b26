#include "harness.h"

#include "cp437.h"
#include "editor.h"
#include "headless.h"
#include "store.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace kestralo::test {

TempDir::TempDir() {
    char pattern[] = "/tmp/kestralo-test-XXXXXX";
    char* made = mkdtemp(pattern);
    if (!made) std::abort();
    path = made;
    previous = std::filesystem::current_path();
    std::filesystem::current_path(path);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(path, ignored);
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path / name, std::ios::binary);
    out << bytes;
}

Console::Console() {
    resetConsole();
    resetEditor(); // the insert mode lasts for a run; every test starts a new one
    failAllocationAfter(-1);
    failAllocationAt(0);
    setBackend(&keys);
}

Console::~Console() {
    setBackend(nullptr);
    failAllocationAfter(-1);
    failAllocationAt(0);
}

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
    keys.ext(idle_scan);
    keys.before_key = [&] {
        if (each_key) each_key();
        if (keys.keys.size() == 1) at_end();
    };
    bool quit = runProgram(keys, &state);
    keys.before_key = nullptr;
    return quit;
}

std::vector<std::string> entries(const index_item* first, const index_item* last) {
    std::vector<std::string> out;
    const index_item* previous = nullptr;
    for (const index_item* e = first; e; e = e->next) {
        EXPECT_EQ(e->prior, previous) << "broken prior link at " << e->description;
        out.push_back(std::string(e->description) + "|" + e->references);
        previous = e;
    }
    EXPECT_EQ(previous, last) << "tail is not the last entry";
    return out;
}

void typeEntries(HeadlessBackend& keys, const std::vector<std::string>& items) {
    keys.type("e");
    for (const std::string& text : items) {
        auto bar = text.find('|');
        keys.type(text.substr(0, bar)).ch(key::enter);
        if (bar != std::string::npos) keys.type(text.substr(bar + 1));
        keys.ch(key::enter);
    }
    keys.ch(key::escape);
}

std::string cp437(std::string_view utf8) {
    std::string out;
    char32_t c;
    while (std::size_t taken = decodeUtf8(utf8, c)) {
        utf8.remove_prefix(taken);
        int byte = c < 0x80 ? static_cast<int>(c) : unicodeToCp437(c);
        out += static_cast<char>(byte < 0 ? '?' : byte);
    }
    return out;
}

void buildList(index_item*& first, index_item*& last, const std::vector<std::string>& items) {
    first = last = nullptr;
    for (const std::string& text : items) {
        index_item* rec = newRecord();
        auto bar = text.find('|');
        std::string item = text.substr(0, bar);
        std::string refs = bar == std::string::npos ? "" : text.substr(bar + 1);
        std::snprintf(rec->description, sizeof rec->description, "%s", item.c_str());
        std::snprintf(rec->references, sizeof rec->references, "%s", refs.c_str());
        appendRecord(first, last, rec);
    }
}

} // namespace kestralo::test

namespace kestralo::test {

std::string checkInvariants(const ProgramState& state, bool status_line) {
    const index_item* previous = nullptr;
    int count = 0;
    if ((state.first == nullptr) != (state.last == nullptr)) return "head and tail disagree";
    if (state.first && state.first->prior) return "head has a predecessor";
    for (const index_item* e = state.first; e; e = e->next) {
        if (e->prior != previous) return "broken prior link";
        if (previous) {
            int order = compareItems(previous->description, e->description);
            if (order > 0)
                return std::string("out of order: ") + previous->description + " > " +
                       e->description;
            // Equal neighbours stand apart only when their references would not fit together.
            if (order == 0 && std::strlen(previous->references) + std::strlen(e->references) < 28)
                return std::string("unmerged neighbours: ") + e->description;
        }
        if (!std::memchr(e->description, 0, sizeof e->description) ||
            !std::memchr(e->references, 0, sizeof e->references))
            return "unterminated text";
        previous = e;
        if (++count > 10000000) return "cycle";
    }
    if (previous != state.last) return "tail is not the last entry";
    if (count != *state.total)
        return "count " + std::to_string(*state.total) + " but " + std::to_string(count) +
               " entries";
    if (!status_line) return "";
    char shown[32];
    std::snprintf(shown, sizeof shown, "Total Entries: %4d", count);
    if (textAt(61, 2, static_cast<int>(std::strlen(shown))) != shown)
        return "status line shows " + textAt(61, 2, 19) + " for " + std::to_string(count);
    return "";
}

} // namespace kestralo::test
