// The print menu, the page layout and the listings: the whole index, formatted or
// raw, to the printer or to a text file, or only the entries that mention a page or
// contain a text.
#pragma once

#include "header.h"

#include <cstdio>

namespace kestralo {

// The print menu and the set-up of a job.
int print(index_item*& first, const char* filename);
int printMenu(int leftedge, int topedge);
int getPrintNum();
int prePrint(int leftedge, int topedge, char* name, const char* title, int mode);
void drawPrintMask(int leftedge, int topedge);
void drawDiskMask(int leftedge, int topedge);
int getPageSize(int numlines);
int checkPrinter(int cmd);
void resetPrint();

// The page layout: six blank lines, the text lines, a foot with the page number.
void putNC(std::FILE* fp, char ch, int num);
void printTab(std::FILE* fp, int col);
void printHeader(std::FILE* fp, int numlines);
void putSCenter(std::FILE* fptr, const char* string, int width);
void printFooter(std::FILE* fp, int page);
int formatPage(std::FILE* fp, int& line, int& page, int pagesize);
void formFeed(std::FILE* fp, int page, int line, int pagesize);
int printEnd(std::FILE* fp, int line, int pagenum, int itemnum, int pagesize);
int keyPress();
void drawAbortMask(int leftedge, int topedge);

// The listings. `mode` 1 writes formatted lines, 0 raw lines.
int printLines(std::FILE* fp, const index_item* rec, const char* name, int pagesize, int mode);
int printPage(std::FILE* fp, const index_item* rec, const char* page, const char* name,
              int pagesize);
int printItem(std::FILE* fp, const index_item* rec, const char* substr, const char* name,
              int pagesize);
int doubleCheck(const char* host, const char* sub);
// The entries the Page and Item listings take: `page` among the references as a whole
// number, `text` within the item.
bool pageMatches(const index_item* rec, const char* page);
bool itemMatches(const index_item* rec, const char* text);

} // namespace kestralo
