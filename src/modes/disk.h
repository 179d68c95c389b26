// File names and their requesters, the directory list, loading and saving.
#pragma once

#include "dosfs.h"
#include "entry.h"
#include "state.h"

#include <cstdio>

namespace kestralo {

enum class Msg : int;

// What a file name is asked for: the requester's title, and Load's directory list.
enum class FileRequest { load, save, merge };

// The file name requester of Load, Save or Merge: 1 with the accepted name in `filename`,
// 0 when cancelled or invalid. Load and Merge list the index files beneath it and propose
// one (proposedFile); Up and Down step the name through the list.
int getFilename(char* filename, Place place, FileRequest request, EditorSettings& editor,
                const char* current_file = "");
// The letters a to z of a text as A to Z, in place: file names and listing titles.
void upperCase(char* text);
// A typed file name made ready to use, in place: ".IDX" added to a name without a period,
// upper-cased; 0 when it is refused (empty, longer than 35 characters, a control
// character, or nothing after the last separator).
int addExtension(char* filename);
void drawInputMask(const char* label, Place place);
int strRequester(const char* title, const char* label, char* string, Place place, int size,
                 Msg mess, EditorSettings& editor);
// The same for a UTF-8 text of up to `max_chars` characters, in a field `size` cells wide;
// a `note` shows on the message line in place of `mess`.
int strRequester(const char* title, const char* label, std::string& text, Place place, int size,
                 int max_chars, Msg mess, EditorSettings& editor, std::string_view note = {});

// Reads and checks an index file's signature; 0 once a bad one has been shown.
int checkSignature(std::FILE* fp, IndexHead* head = nullptr);
// Opens an index file for Load or Merge: the signature checked and the recent record
// read into `head`, with message `busy` shown while it reads. Null once a failure has
// been shown (file_not_found, cannot_read_file or not_an_index_file).
FilePtr openToRead(const char* filename, Msg busy, Entry* head, IndexHead* index_head = nullptr);
// Asks before an existing file is replaced; 1 to go on (at once when there is none).
int confirmReplace(const char* filename);
bool saveFile(ProgramState& state);
bool loadFile(ProgramState& state);

} // namespace kestralo
