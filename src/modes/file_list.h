// The index files of the current directory listed under the Load and Merge requesters, and
// the name proposed from them, which Up and Down step through with the list's highlight.
#pragma once

#include <string>
#include <vector>

namespace kestralo {

struct FileList {
    std::vector<std::string> names; // as the list shows them, in its order
    int chosen = -1;                // the name proposed; -1 for none
    int page = 0;                   // the page of names on the screen
};

// Names to a page of the list: three columns of eleven.
inline constexpr int names_per_page = 33;

// The index files that a name typed as shown leads back to, in the list's order.
std::vector<std::string> listedIndexFiles();
// The name proposed from the list: the first, or the first that is not `current_file` (a
// name as typed; empty for none); -1 when there is no such name.
int proposedFile(const std::vector<std::string>& names, const char* current_file);
// Shows the list page after page, waiting for a key after each full one; its last page
// stays, with the highlight on the chosen name when it stands there.
void showFileList(FileList& list);
// Steps the chosen name by `step` (1 down, -1 up) and shows it highlighted, its page drawn
// when it stands on another; from none, Down takes the first and Up the last. At either end
// the name stays, with a beep. The chosen name is copied into `filename` (36 bytes).
void stepFileList(FileList& list, int step, char* filename);

} // namespace kestralo
