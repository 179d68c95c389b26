// A test tool: shows the PC code of every key the terminal back end decodes, so the
// terminal tests can check the decoding under several TERM values. Ctrl+C ends it.
#include "console.h"
#include "terminal.h"

#include <cstdio>
#include <string>

using namespace kestralo;

int main() {
    std::string error;
    Backend* backend = startTerminal(error);
    if (!backend) {
        std::fprintf(stderr, "keyecho: %s\n", error.c_str());
        return 1;
    }
    setBackend(backend);
    textattr(0x07);
    clrscr();
    gotoxy(1, 1);
    cputs("READY");
    int count = 0;
    for (;;) {
        Key k = getKey();
        if (k == 3) break;
        ++count;
        gotoxy(1, 2);
        if (k.extended)
            cprintf("KEY %d: 0 %02X      ", count, k.code);
        else
            cprintf("KEY %d: %d        ", count, k.code);
    }
    setBackend(nullptr);
    stopTerminal();
    return 0;
}
