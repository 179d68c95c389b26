/*
 * Asks for file names and other short texts in a box on the screen, and brings file names into the
 * upper-case 8.3 form. getFilename edits a copy, passes it through addExt and hands it back only
 * when it is accepted, while strRequester edits the caller's text directly. Both draw their field
 * with drawInputMask, whose position must match the one they give getStr.
 */
#include "disk.h"

#include "console.h"
#include "dosfs.h"
#include "editor.h"
#include "mess.h"
#include "screen.h"

#include <cstring>

namespace kestralo {

namespace {

void upperCase(char* text) {
    for (char* p = text; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
}

constexpr int name_capacity = 35; // characters of a 36-byte name buffer

} // namespace

void drawInputMask(const char* label, int leftedge, int topedge) {
    gotoxy(leftedge + 5, topedge + 2);
    textattr(attr_label);
    cputs(label);
    gotoxy(leftedge + 13, topedge + 2);
    cputNC(' ', attr_field, 36);
}

// Only the part behind the last separator is shortened: "c:\docs\longfilename.text" becomes
// "C:\DOCS\LONGFILE.TEX". An empty name, or a path ending in a separator, gives 0.
int addExt(char* filename) {
    if (!filename[0]) return 0;
    char* name = filename;
    for (char* p = filename; *p; ++p)
        if (*p == '\\' || *p == ':' || *p == '/') name = p + 1;
    if (!*name) {
        upperCase(filename);
        return 0;
    }
    char* point = name;
    for (int i = 0; i < 8 && *point && *point != '.'; ++i) ++point;
    // The base name keeps its first 8 characters.
    char* rest = point;
    while (*rest && *rest != '.') ++rest;
    // Source and target overlap within one buffer, hence memmove; the added 1 carries the closing
    // zero along.
    std::memmove(point, rest, std::strlen(rest) + 1);
    if (!*point) {
        // With the four characters of the extension the text must stay within 35, so 31 characters
        // still pass and 32 are refused.
        if (std::strlen(filename) + 4 > name_capacity) return 0;
        std::strcat(filename, ".IDX");
    } else {
        // A point already typed counts as an extension, even with nothing behind it: "a." becomes
        // "A.", without IDX.
        char* end = point + 1;
        for (int i = 0; i < 3 && *end; ++i) ++end;
        *end = '\0';
    }
    upperCase(filename);
    return 1;
}

int getFilename(char* filename, int leftedge, int topedge, int mode) {
    char buffer[36];
    // Reads 36 bytes whatever the text's length, so `filename` must be a buffer of at least that
    // size.
    std::memcpy(buffer, filename, sizeof buffer);
    buffer[35] = '\0';
    int column = leftedge;
    putMessage(23);
    putPrompt(9);
    clrMiddle();
    drawBox(mode == 0 ? "LOAD" : mode == 1 ? "SAVE" : "MERGE", leftedge, topedge, 56, 5, 1, 7, 14);
    drawInputMask("File :", leftedge, topedge);
    if (mode == 0) showFiles(buffer);
    textattr(attr_field);
    if (getStr(buffer, leftedge + 13, topedge + 2, 36, &column, 7, 1) == esc) return 0;
    if (!addExt(buffer)) {
        showMessage(52);
        return 0;
    }
    std::memcpy(filename, buffer, sizeof buffer);
    return 1;
}

int strRequester(const char* title, const char* label, char* string, int leftedge, int topedge,
                 int size, int mess) {
    int column = leftedge;
    putMessage(mess);
    putPrompt(9);
    clrMiddle();
    drawBox(title, leftedge, topedge, 56, 5, 1, 7, 14);
    drawInputMask(label, leftedge, topedge);
    textattr(attr_field);
    code exitcode = getStr(string, leftedge + 13, topedge + 2, size, &column, 7, 1);
    // An empty text counts as cancelled; otherwise the caller gets the key that ended the editing.
    if (exitcode == esc || !string[0]) return 0;
    return exitcode;
}

int showFiles(char*) {
    return 0;
}

int fileCheck(const char* filename) {
    // This mode neither creates nor empties a file. One that does not open gives 1 without a
    // question; otherwise the answer of getOK decides.
    std::FILE* fp = dosOpen(filename, "r+b");
    if (!fp) return 1;
    std::fclose(fp);
    return getOK(17, 43);
}

int saveFile(index_item*, index_item*, char*, int*) {
    return 0;
}
int loadFile(index_item*&, index_item*&, index_item*, char*, int*, int*) {
    return 0;
}

} // namespace kestralo
