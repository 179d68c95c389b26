// What a file is besides its bytes, carried over to the new file that replaces it.
#pragma once

#include <string>
#include <sys/types.h>

namespace kestralo {

// Gives the open file `fd` exactly the extended attributes of the file at `old_path` (its
// POSIX ACLs are two of them, system.posix_acl_access and system.posix_acl_default),
// dropping any it got from its directory, and then exactly the permission bits `mode`
// (after the attributes: an ACL sets the group bits). False when any of it could not be
// given, in which case the old file is better rewritten in place.
bool carryAttributes(const std::string& old_path, int fd, mode_t mode);

} // namespace kestralo
