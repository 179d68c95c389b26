// A temporary directory of its own for the files of one benchmark run, made the current
// directory while it lives and removed with everything in it afterwards. It lies under root:
// /tmp by default, where a save's flush reaches the disk.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace kestralo::bench {

struct BenchDir {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path path;
    explicit BenchDir(const std::filesystem::path& root = "/tmp") {
        std::string pattern = (root / "kestralo-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path = pattern;
        std::filesystem::current_path(path);
    }
    ~BenchDir() {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(path);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
};

} // namespace kestralo::bench
