// The subcommands run in the test process, and index files written for them.
#pragma once

#include "cli.h"
#include "entry.h"
#include "harness.h"
#include "indexio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace kestralo::test {

struct CliRun {
    int status;
    std::string out, err;
};

inline std::string readBack(std::FILE* fp) {
    std::string bytes;
    std::rewind(fp);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, fp)) > 0;) bytes.append(buffer, n);
    std::fclose(fp);
    return bytes;
}

// Runs `kestralo ARGS...` in this process, with `input` as standard input.
inline CliRun runCli(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), "kestralo");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    const int status = runSubcommand(static_cast<int>(args.size()), argv.data(), {in, out, err});
    std::fclose(in);
    return CliRun{status, readBack(out), readBack(err)};
}

using ItemsAndPages = std::vector<std::pair<std::string, std::string>>;

// Writes an index file of these entries (item, pages text), in this order.
inline void writeIndex(const char* name, const ItemsAndPages& list) {
    std::vector<Entry> recs(list.size() + 1);
    for (size_t i = 0; i < list.size(); ++i) {
        recs[i].description = list[i].first;
        recs[i].references = list[i].second;
        recs[i].next = i + 1 < list.size() ? &recs[i + 1] : nullptr;
    }
    ASSERT_EQ(writeIndexPath(name, list.empty() ? nullptr : &recs[0], &recs.back()), write_done);
}

// The entries of an index file as "item|references", in the order of the file, as the
// subcommands read them; none when it does not load.
inline std::vector<std::string> entriesOf(const TempDir& dir, const char* name) {
    LoadedIndex index;
    if (!loadIndexPath((dir.path / name).c_str(), index, stdin, stderr)) return {};
    std::vector<std::string> out;
    for (const Entry* rec = index.list.first; rec; rec = rec->next)
        out.push_back(rec->description + "|" + rec->references);
    return out;
}

} // namespace kestralo::test
