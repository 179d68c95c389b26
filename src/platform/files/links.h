// Symbolic links on the way to a file that is to be written. A save follows links, also
// to a file that does not exist yet, but not one that the kernel's rule for sticky
// world-writable directories (such as /tmp) forbids to follow: there a link is followed
// only when its owner is the follower (the effective user) or the directory's owner, so a
// link that another user planted cannot turn a save into a write of some other file.
#pragma once

#include <string>

namespace kestralo {

struct LinkFacts {
    bool is_link = false;     // the path's last name is itself a symbolic link
    std::string target;       // what writing the path reaches, absolute, every link followed
    std::string refused_link; // the first link on the way that may not be followed, or empty
};

// What the path leads to. A name that does not exist ends the walk: the rest of the path
// is taken as it is, so a link to no file yet leads to the file it names.
LinkFacts inspectLink(const std::string& path);

} // namespace kestralo
