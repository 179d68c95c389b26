// The saved copy: before a file is rewritten in place, a complete copy of its old contents
// is written and flushed, beside it as ".kestralo-saved-NAME" or, where its directory
// takes no new file, under the state directory ($XDG_STATE_HOME/kestralo, by default
// ~/.local/state/kestralo) named by the file's whole path with '%' and '/' written as
// %25 and %2F. The copy is removed once the new contents are flushed; one that is left
// tells of a rewrite that did not finish (the program killed, the power cut), and holds
// the contents to put back.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <sys/stat.h>

namespace kestralo {

// Where the program keeps what lies beside no file of its own: $XDG_STATE_HOME/kestralo,
// the variable taken only when it is an absolute path, else ~/.local/state/kestralo; empty
// without a home.
std::string stateDirectory();

// Where the saved copy of the file at `path` (links followed) is, when a rewrite in place
// left one. In a sticky directory that everyone may write (as /tmp), a copy is taken only
// from the user, the directory's owner or the file's owner.
std::optional<std::string> savedCopyOf(const std::string& path);
// Puts the saved copy back: its bytes written into the file in place (so every name, the
// owner, the mode and the attributes stay), flushed, and then the copy removed. False, and
// the copy kept, when there is none, a link on the way is one that a save does not follow
// (links.h), or any of it failed.
bool restoreSavedCopy(const std::string& path);
// Removes the saved copy, the file kept as it is; false when there was none to remove.
bool discardSavedCopy(const std::string& path);

// For the rewrite in place: writes `bytes`, the contents of the file `target` (an absolute
// path, links followed) whose status is `old`, as its saved copy, flushed and under its
// name. The copy's path, or empty when no place took it.
std::string makeSavedCopy(const std::string& target, std::span<const unsigned char> bytes,
                          const struct stat& old);
// Removes a saved copy once the file is whole again, its directory flushed.
void removeSavedCopy(const std::string& copy);

} // namespace kestralo
