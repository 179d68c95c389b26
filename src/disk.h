// File names and the requesters, the index file format, loading and saving.
#pragma once

#include "dosfs.h"
#include "header.h"
#include "state.h"

#include <cstdio>

namespace kestralo {

// The file name requester of Load (mode 0, with the directory list), Save (1) or
// Merge (2): 1 with the accepted name in `filename`, 0 when cancelled or invalid.
int getFilename(char* filename, int leftedge, int topedge, int mode, int& t_mode);
// The letters a to z of a text as A to Z, in place: file names and listing titles.
void upperCase(char* text);
int addExt(char* filename);
int showFiles(char* filename);
void moveCsr(int& col, int& row);
void drawInputMask(const char* label, int leftedge, int topedge);
int strRequester(const char* title, const char* label, char* string, int leftedge, int topedge,
                 int size, int mess, int& t_mode);

int checkFile(std::FILE* fp);
// Opens an index file for Load or Merge: the signature checked and the recent record
// read into `head`, with message `busy` shown while it reads. Null once a failure has
// been shown (24, 19 or 48).
FilePtr openToRead(const char* filename, int busy, index_item* head);
int fileCheck(const char* filename);
bool saveFile(ProgramState& state);
bool loadFile(ProgramState& state);

} // namespace kestralo
