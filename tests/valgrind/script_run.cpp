// A long scripted run of the whole program on the headless console, for valgrind:
// it enters, finds, edits, deletes, browses, undoes and redoes, clears and quits in a
// temporary directory.
#include "console.h"
#include "headless.h"
#include "kestralo.h"
#include "store.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace kestralo;

namespace {

void entry(HeadlessBackend& k, const std::string& item, const std::string& pages) {
    k.type(item).ch(13).type(pages).ch(13);
}

void script(HeadlessBackend& k) {
    k.type("e");
    for (int i = 0; i < 300; ++i) {
        char item[40];
        std::snprintf(item, sizeof item, "Item %03d^sub %d", (i * 37) % 300, i % 7);
        // Two pages in ascending order, so that each Enter stores the entry at once.
        entry(k, item, std::to_string(i + 1) + ", " + std::to_string((i + 1) * 3));
    }
    entry(k, "Apple", "12");
    entry(k, "apple", "15");
    k.ch(0x1A).ch(0x1A).ch(0x19); // Ctrl+Z twice, Ctrl+Y: only the merge of apple stays undone
    k.ch(27);
    // Browse both styles, page and jump.
    k.type("d").ext(0x51).ext(0x51).ext(0x49).ext(0x4F).ext(0x47).type("i").ext(0x52).ch(27);
    // Find, step, edit, move, delete; Esc ends edit, and find either shows a match (Esc
    // leaves it) or says "No more matches." (Esc is the key that message waits for).
    k.type("f").type("item 1").ch(13).ch(9).ch(9).ext(0x0F).ch(13);
    k.ext(0x2D).type("Changed item").ext(0x3C).ext(0x51).ext(0x49).ext(0x77).ext(0x75);
    k.ext(0x44).type("y").ext(0x44).type("n").ch(27).ch(27);
    // Save as RUN.IDX, load it back from the directory list, merge it into itself.
    k.type("s").type("RUN").ch(13);
    k.type("l").ch(13);
    k.type("u").type("m").ext(0x2D).type("RUN").ch(13);
    // The merge taken back and made again; Load left nothing before it to undo.
    k.ch(0x1A).ch(0x1A).ch(0x19).ch(0x1A).ch(0x19);
    // The formatted listing into RUN.TXT, the proposal taken; then back to the main menu.
    // The keys behind the listing are held back from its stop-key polls.
    k.type("p").type("d").ch(13).ch(13).keyAfterPolls(1000000, 27);
    // Clear (the merge left changes: confirm), then Quit.
    k.type("c").ch(13);
    k.type("q");
}

} // namespace

int main() {
    char pattern[] = "/tmp/kestralo-script-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    std::filesystem::current_path(pattern);
    HeadlessBackend keys;
    script(keys);
    setBackend(&keys);
    int status = 0;
    bool quit = true;
    bool listing = false;
    keys.before_key = [&] {
        if (keys.keys.size() == 3) listing = std::filesystem::exists("RUN.TXT");
    };
    try {
        status = runKestralo();
    } catch (const ScriptEnd&) {
        quit = false;
    }
    if (!quit) std::fputs(screenText().c_str(), stdout);
    setBackend(nullptr);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(pattern);
    std::printf("%s, %zu keys left, %s\n", quit ? "quit" : "script ended", keys.keys.size(),
                listing ? "listing written" : "no listing");
    // Records live in slabs the leak checker cannot see into: count what was never freed.
    if (long left = liveRecords(); left != 0) {
        std::printf("%ld records never freed\n", left);
        return 1;
    }
    return status;
}
