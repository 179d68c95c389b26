// The print menu, the page layout and the listings: the whole index, formatted or
// raw, to the printer or to a text file, or only the entries that mention a page or
// contain a text.
#pragma once

#include "editor.h"
#include "entry.h"
#include "lines.h"
#include "menu.h"
#include "page_lengths.h"
#include "screen.h"

#include <cstdio>
#include <string_view>

namespace kestralo {

struct ProgramState;

// Where a listing goes: the printer, or a text file in place of the printer.
enum class PrintTarget { printer, text_file };

// The print menu and the set-up of a job. print returns the choice that left the menu.
int print(ProgramState& state);
MenuKey getPrintNum();
int setUpPrintJob(Place place, char* name, const char* title, PrintTarget target,
                  EditorSettings& editor);
void drawPrintMask(Place place);
void drawDiskMask(Place place);
int getPageSize(int numlines, EditorSettings& editor);
int checkPrinter(int cmd);

// The page layout: six blank lines, the text lines, a foot with the page number.
void putRepeated(std::FILE* fp, char ch, int num);
void printTab(std::FILE* fp, int col);
void printHeader(std::FILE* fp, int numlines);
void putCentered(std::FILE* fptr, const char* string, int width);
void printFooter(std::FILE* fp, int page);
int formatPage(std::FILE* fp, int& line, int& page, int pagesize);
void formFeed(std::FILE* fp, int page, int line, int pagesize);
void printEnd(std::FILE* fp, int line, int pagenum, int itemnum, int pagesize);
int keyPress();
void drawAbortMask(Place place);

// The listings, of raw or formatted lines. The filtered ones, always raw, return how
// many entries they listed.
// Formatted lines write their references as `writing` says.
void printLines(std::FILE* fp, const Entry* rec, const char* name, int pagesize, LineStyle style,
                const WritingSettings& writing = {});
int printPage(std::FILE* fp, const Entry* rec, std::string_view page, const char* name,
              int pagesize);
int printItem(std::FILE* fp, const Entry* rec, std::string_view substr, const char* name,
              int pagesize);

} // namespace kestralo
