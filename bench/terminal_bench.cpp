// What the terminal back end writes: the real program on a pseudo-terminal of 80x25,
// measuring the start-up time to the first screen and the bytes written for a full
// screen, a typed character, and a page of the browse display.
#include "pty_program.h"

#include <chrono>
#include <cstdio>

using kestralo::bench::Clock;
using kestralo::bench::Program;

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "./kestralo";
    double best_ms = 1e9;
    for (int run = 0; run < 5; ++run) {
        auto start = Clock::now();
        Program p(path);
        if (!p.waitFor("Select by number or first letter.")) {
            std::fprintf(stderr, "the program did not show its first screen\n");
            return 1;
        }
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        best_ms = ms < best_ms ? ms : best_ms;
    }
    Program p(path);
    p.waitFor("Select by number or first letter.");
    size_t first_screen = p.output.size() + p.drain();
    p.send("e");
    p.waitFor("Data entry mode");
    p.drain();
    p.send("a");
    size_t typed = p.drain();
    p.send("\x7f"); // Backspace
    p.drain();
    for (int i = 0; i < 25; ++i) {
        char entry[64];
        std::snprintf(entry, sizeof entry, "Entry number %02d\r%d, %d\r", i, i, i * 3);
        p.send(entry);
        p.drain(30);
    }
    p.send("\x1b");
    p.drain();
    p.send("d");
    size_t page = p.drain();
    p.send("\x1b[6~"); // PgDn
    size_t next_page = p.drain();
    std::printf("start-up to the first screen: %.1f ms (best of 5)\n", best_ms);
    std::printf("bytes for the first screen (full repaint): %zu\n", first_screen);
    std::printf("bytes for a typed character: %zu\n", typed);
    std::printf("bytes for the first browse page (20 entries): %zu\n", page);
    std::printf("bytes for PgDn to a page of 5 entries: %zu\n", next_page);
    return 0;
}
