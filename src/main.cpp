// Process entry: checks that it runs in a terminal, starts the terminal back end and
// runs the program.
#include "console.h"
#include "kestralo.h"
#include "terminal.h"

#include <cstdio>
#include <string>

int main() {
    std::string error;
    kestralo::Backend* backend = kestralo::startTerminal(error);
    if (!backend) {
        std::fprintf(stderr, "kestralo: %s\n", error.c_str());
        return 1;
    }
    kestralo::setBackend(backend);
    int status = kestralo::runKestralo();
    backend->present(kestralo::screenModel()); // the cleared screen of Quit
    kestralo::setBackend(nullptr);
    kestralo::stopTerminal();
    return status;
}
