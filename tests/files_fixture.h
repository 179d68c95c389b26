// Shared pieces of the file tests: a program run in a temporary directory, a look at
// its state when the key script ends, and index files built byte by byte.
#pragma once

#include "dosfs.h"
#include "dosfs_testing.h"
#include "entry.h"
#include "harness.h"
#include "long_indexfile.h"

#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace kestralo::test {

// What the program held when its script ran out.
struct Snapshot {
    bool taken = false;
    std::vector<std::string> list;
    int total = 0;
    int warnflag = 0;
    std::string filename;
    std::string recent; // "item|references"
    OrderSettings settings;
    std::string screen;
    std::string invariants; // what checkInvariants found wrong
};

struct FilesTest : ::testing::Test {
    TempDir dir;
    ScriptRun script;
    HeadlessBackend& keys = script.keys;
    EditorSettings editor; // the field editor's insert mode, as a run starts
    ~FilesTest() override { clearFileFaults(); }

    // Runs the program on the keys given so far and looks at it once they are used up.
    Snapshot run();
    // Data entry of "item|references" texts, ending with Esc back at the main menu.
    void enterEntries(std::initializer_list<std::string> items);
    // Load from the main menu: the proposal cleared and `name` typed, or the proposal taken.
    void load(const std::string& name = "");
    // Files in the directory whose names start with ".kestralo-": temporary files left over.
    int leftoverTemps() const;
};

// One 66-byte record: each text, then zero bytes to the end of its field.
inline std::string record(const std::string& item, const std::string& refs);
// A whole index file: signature, recent and entries, each "item|references", the texts in
// code page 437 as the classic file holds them.
inline std::string indexBytes(const std::string& recent, const std::vector<std::string>& items);
// The same as a long index file, the texts in UTF-8.
inline std::string longIndexBytes(const std::string& recent, const std::vector<std::string>& items,
                                  const OrderSettings& settings = {});

namespace detail {

inline std::string itemAndRefs(const Entry& rec) {
    return std::string(rec.description) + "|" + rec.references;
}

} // namespace detail

inline Snapshot FilesTest::run() {
    Snapshot shot;
    script.run([&] {
        const ProgramState* state = script.state;
        if (!state) return;
        shot.taken = true;
        shot.list = entries(state->list);
        shot.total = state->list.size;
        shot.warnflag = state->unsaved_changes;
        shot.filename = state->filename;
        shot.recent = detail::itemAndRefs(state->recent);
        shot.settings = state->settings;
        shot.screen = screenText();
        shot.invariants = checkInvariants(*state);
    });
    return shot;
}

inline void FilesTest::enterEntries(std::initializer_list<std::string> items) {
    typeEntries(keys, items);
}

inline void FilesTest::load(const std::string& name) {
    keys.type("l");
    if (!name.empty()) keys.ext(key::alt_x).type(name);
    keys.ch(key::enter);
}

inline int FilesTest::leftoverTemps() const {
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
        if (e.path().filename().string().rfind(".kestralo-", 0) == 0) ++count;
    return count;
}

inline std::string record(const std::string& item, const std::string& refs) {
    std::string out(record_bytes, '\0');
    out.replace(0, item.size(), item);
    out.replace(36, refs.size(), refs);
    return out.substr(0, record_bytes);
}

inline std::string indexBytes(const std::string& recent, const std::vector<std::string>& items) {
    auto one = [](const std::string& text) {
        auto bar = text.find('|');
        return record(text.substr(0, bar), bar == std::string::npos ? "" : text.substr(bar + 1));
    };
    std::string out("ELORVAN\0", 8);
    out += one(recent);
    for (const std::string& text : items) out += one(text);
    return out;
}

inline std::string longIndexBytes(const std::string& recent, const std::vector<std::string>& items,
                                  const OrderSettings& settings) {
    auto one = [](const std::string& text) {
        auto bar = text.find('|');
        return StoredEntry{text.substr(0, bar),
                           bar == std::string::npos ? "" : text.substr(bar + 1)};
    };
    StoredIndex index;
    index.settings = settings;
    index.recent = one(recent);
    for (const std::string& text : items) index.entries.push_back(one(text));
    char* bytes = nullptr;
    size_t size = 0;
    std::FILE* fp = open_memstream(&bytes, &size);
    EXPECT_EQ(writeLongIndex(fp, index), LongWriteResult::done);
    std::fclose(fp);
    std::string out(bytes, size);
    std::free(bytes);
    return out;
}

} // namespace kestralo::test
