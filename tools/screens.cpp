// Draws the program's main screens as SVG pictures from the screen model, by running
// the program on the headless console with a script of keys for each. The README shows
// these pictures; a test regenerates them and compares, so they stay true.
#include "console.h"
#include "cp437.h"
#include "headless.h"
#include "kestralo.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kestralo;

namespace {

// Runs the program once per scene and writes the screen it stops at as one SVG file, in the
// directory given as argument or in docs/screens. A scene's script only queues keys; when they run
// out, ScriptEnd breaks off the program and the screen model still holds the last picture, which
// toSvg turns into text. The scenes share the console and its backend, so main resets the one and
// sets the other anew for each.
const char* const palette[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                 "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                 "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

constexpr int cell_w = 9, cell_h = 18;

// A cell's character as SVG text.
void appendGlyph(std::string& out, char32_t cp) {
    // These three would be read as markup. Quotes need no care, as the character stands in element
    // content and not in an attribute.
    if (cp == '<')
        out += "&lt;";
    else if (cp == '>')
        out += "&gt;";
    else if (cp == '&')
        out += "&amp;";
    else
        appendUtf8(out, cp);
}

std::string toSvg(const ScreenModel& m) {
    std::string out;
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                  "font-family=\"DejaVu Sans Mono, monospace\" font-size=\"15\">\n",
                  cell_w * screen_cols, cell_h * screen_rows);
    out += buf;
    for (int row = 0; row < screen_rows; ++row) {
        // Backgrounds as runs of equal colour.
        for (int col = 0; col < screen_cols;) {
            // Bits 4 to 6 of the attribute give the background; bit 7 is left out, so 0x1F and
            // 0x9F both take colour 1. A run over columns 10 to 14 ends at 15 and is drawn at x
            // 90, 45 wide.
            int bg = (m.cells[row][col].attr >> 4) & 7, end = col;
            while (end < screen_cols && ((m.cells[row][end].attr >> 4) & 7) == bg) ++end;
            std::snprintf(buf, sizeof buf,
                          "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n",
                          col * cell_w, row * cell_h, (end - col) * cell_w, cell_h, palette[bg]);
            out += buf;
            col = end;
        }
        // Glyphs, one text element per cell that is not blank.
        for (int col = 0; col < screen_cols; ++col) {
            const Cell& c = m.cells[row][col];
            const char32_t cp = c.ch;
            if (cp == ' ' || cp == 0xA0) continue;
            // Each character gets its own x, so a font of another width cannot shift the rest of
            // the row. y is the baseline: row 2 gives 50, which leaves 4 units below it in the
            // cell.
            std::snprintf(buf, sizeof buf, "<text x=\"%d\" y=\"%d\" fill=\"%s\">", col * cell_w,
                          row * cell_h + 14, palette[c.attr & 0x0F]);
            out += buf;
            appendGlyph(out, cp);
            out += "</text>\n";
        }
    }
    out += "</svg>\n";
    return out;
}

struct Scene {
    const char* name;
    void (*script)(HeadlessBackend&);
};

// Leaves the program in data entry with an empty form, so scenes type on from there or send Escape
// (27) first.
void entries(HeadlessBackend& k) {
    const char* list[][2] = {{"Apple", "12, 15"},           {"Fruit", "3"},
                             {"Fruit^apples", "7"},         {"Fruit^pears", "9"},
                             {"Fruit^plums", "11"},         {"Grape", "5"},
                             {"Harvest festival", "40-42"}, {"Orchard", "8, 19, 23"}};
    k.type("e");
    for (auto& e : list) k.type(e[0]).ch(13).type(e[1]).ch(13);
}

const Scene scenes[] = {
    {"main-menu", [](HeadlessBackend&) {}},
    {"data-entry",
     [](HeadlessBackend& k) {
         entries(k);
         k.type("Pear");
     }},
    {"browse-formatted",
     [](HeadlessBackend& k) {
         entries(k);
         k.ch(27).type("d").ext(0x52);
     }},
    {"find",
     [](HeadlessBackend& k) {
         entries(k);
         k.ch(27).type("f").type("apple").ch(13);
     }},
    {"print-menu",
     [](HeadlessBackend& k) {
         entries(k);
         k.ch(27).type("p");
     }},
};

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path dir = argc > 1 ? argv[1] : "docs/screens";
    std::filesystem::create_directories(dir);
    // Made absolute before the change of directory, or a relative path would lead into the
    // temporary one, which is removed at the end.
    dir = std::filesystem::absolute(dir);
    // The program lists index files of the current directory: draw in an empty one.
    char pattern[] = "/tmp/kestralo-screens-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    std::filesystem::current_path(pattern);
    for (const Scene& s : scenes) {
        resetConsole();
        HeadlessBackend keys;
        s.script(keys);
        setBackend(&keys);
        try {
            runKestralo();
        } catch (const ScriptEnd&) {
        }
        // keys dies at the end of this round, so the console must let go of its address first.
        setBackend(nullptr);
        std::ofstream(dir / (std::string(s.name) + ".svg")) << toSvg(screenModel());
    }
    std::filesystem::current_path("/");
    std::filesystem::remove_all(pattern);
    return 0;
}
