#include "textfile.h"

#include "dosfs.h"

#include <cstring>

namespace kestralo {

namespace {

struct TextFile {
    std::FILE* file = nullptr;
    bool failed = false;
};

bool put(TextFile* t, const char* bytes, size_t n) {
    if (n && std::fwrite(bytes, 1, n, t->file) != n) t->failed = true;
    return !t->failed;
}

ssize_t textWrite(void* cookie, const char* buf, size_t size) {
    TextFile* t = static_cast<TextFile*>(cookie);
    const char* run = buf;
    const char* end = buf + size;
    while (!t->failed && run < end) {
        const char* lf = static_cast<const char*>(std::memchr(run, '\n', end - run));
        if (!lf) {
            put(t, run, end - run);
            break;
        }
        if (put(t, run, lf - run)) put(t, "\r\n", 2);
        run = lf + 1;
    }
    // After a failure the rest is dropped, so the writer is not held up retrying.
    return static_cast<ssize_t>(size);
}

int textClose(void* cookie) {
    TextFile* t = static_cast<TextFile*>(cookie);
    if (std::fclose(t->file) != 0) t->failed = true;
    const bool failed = t->failed;
    delete t;
    return failed ? -1 : 0;
}

} // namespace

std::FILE* openTextFile(const char* dosname) {
    std::FILE* file = dosOpen(dosname, "w+b");
    if (!file) return nullptr;
    TextFile* t = new TextFile{file, false};
    cookie_io_functions_t io{};
    io.write = textWrite;
    io.close = textClose;
    std::FILE* fp = fopencookie(t, "w", io);
    if (!fp) {
        std::fclose(file);
        delete t;
    }
    return fp;
}

int closeTextFile(std::FILE* fp) {
    // The stream's close hands the rest to textWrite, then textClose closes the file
    // and reports whether any write failed.
    return std::fclose(fp) == 0 ? 1 : 0;
}

} // namespace kestralo
