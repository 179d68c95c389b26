// File names and the requesters, the index file format, loading and saving.
#pragma once

#include "header.h"

#include <cstdio>

namespace kestralo {

int getFilename(char* filename, int leftedge, int topedge, int mode);
int addExt(char* filename);
int showFiles(char* filename);
void moveCsr(int& col, int& row);
void drawInputMask(const char* label, int leftedge, int topedge);
int strRequester(const char* title, const char* label, char* string, int leftedge, int topedge,
                 int size, int mess);

int checkFile(std::FILE* fp);
int fileCheck(const char* filename);
int saveFile(index_item* first, index_item* recent, char* filename, int* warnflag);
int loadFile(index_item*& first, index_item*& last, index_item* recent, char* filename,
             int* warnflag, int* total);

} // namespace kestralo
