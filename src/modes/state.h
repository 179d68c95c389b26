// The state of one run: the entry list and what goes with it, the settings that last
// for the run, and where each menu's highlight bar stands. runKestralo owns the one
// record of a run and hands it to the modes by reference.
#pragma once

#include "dosfs.h"
#include "editor.h"
#include "entry.h"
#include "indexfile.h"
#include "lines.h"
#include "menu.h"
#include "page_lengths.h"
#include "store.h"
#include "undo.h"

#include <optional>
#include <string>

namespace kestralo {

// The index file as this run last loaded or saved it: a save over it that finds it
// changed since then warns that someone else changed it.
struct SeenFile {
    std::string path; // the file's host path, links followed; empty for none
    FileStamp stamp;
};

struct ProgramState {
    EntryList list;
    Entry recent{};               // the entry stored last, saved in the file's head
    OrderSettings settings;       // of the index's order, saved with it
    ReferenceSettings references; // how its references are written, saved with it
    // The layout of the index file as last loaded or saved; none for an index never saved.
    std::optional<IndexFormat> file_format;
    bool unsaved_changes = false; // the list has changes that are not saved
    char filename[36] = {};
    SeenFile seen_file; // forgotten by Clear
    // The recovery file the list was loaded from at the start, removed once the list is
    // saved; forgotten by Clear and Load.
    std::string recovery_file;
    // The steps Ctrl+Z takes back and Ctrl+Y makes again; forgotten by Load.
    Journal journal;

    // Settings that last for the run; Clear leaves them alone.
    EditorSettings editor;              // the field editor's insert mode
    int pagesize = default_page_length; // lines per printed page
    std::string pagestr;                // the page and the text of the last filtered
    std::string itemstr;                // listings, proposed again
    char print_title[36] = {};          // a print menu visit's listing title and text
    char print_textfile[36] = {};       // file name, proposed from the index file's name
    // The browse display's lines.
    LineStyle browse_style = LineStyle::raw;

    bool credits_shown = false; // the main menu's first visit shows the credits
    MenuCursor main_menu, print_menu, util_menu;

    ProgramState() = default;
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;
};

} // namespace kestralo
