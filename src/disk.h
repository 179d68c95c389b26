// File names and the requesters, the index file format, loading and saving.
#pragma once

#include "dosfs.h"
#include "store.h"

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
// Opens an index file for Load or Merge: the signature checked and the recent record
// read into `head`, with message `busy` shown while it reads. Null once a failure has
// been shown (24, 19 or 48).
FilePtr openToRead(const char* filename, int busy, index_item* head);
int fileCheck(const char* filename);
// Forgets the index file last loaded or saved: after Clear, and when a run starts.
void forgetIndexFile();
int saveFile(index_item* first, index_item* recent, char* filename, int* warnflag);
int loadFile(EntryList& list, index_item* recent, char* filename, int* warnflag, int* total);

} // namespace kestralo
