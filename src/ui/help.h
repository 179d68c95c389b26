// F3 help: a box with the keys of the mode in progress, over the mode's screen, which
// comes back cell for cell when a key closes it.
#pragma once

#include "keys.h"

#include <vector>

namespace kestralo {

enum class Msg : int; // messages.h

// The modes that have a help box of their own.
enum class HelpTopic {
    none, // no help: F3 is a key like the others
    main_menu,
    print_menu,
    utilities_menu,
    data_entry,
    edit,
    browse,
    find_text,  // the search text box
    find_match, // a match shown
    file_name,  // the file name requesters: Load, Save, Merge and the listing's text file
    print_setup,
    page_prompt,
    item_prompt,
    page_length,
    settings,
    last_page, // the last page typed in the settings box
};

// The help of the mode in progress.
HelpTopic currentHelp();

// Makes `topic` the current help for the guard's life and gives the one before it back at
// its end, so that a mode entered from another one brings its own help.
class HelpScope {
  public:
    explicit HelpScope(HelpTopic topic);
    ~HelpScope();
    HelpScope(const HelpScope&) = delete;
    HelpScope& operator=(const HelpScope&) = delete;

  private:
    HelpTopic outer_;
};

// The lines of a topic's box, top to bottom.
std::vector<Msg> helpLines(HelpTopic topic);

// The box of the current help until a key, which is read and dropped; then the screen,
// the cursor and its shape as they were.
void showHelp();

// The next key, as getKey reads it; F3 shows the current help first and reads on, when a
// help is current.
Key getKeyWithHelp();

} // namespace kestralo
