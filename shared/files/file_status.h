#pragma once
// What the safe open asks of an open file on a POSIX system: its type, its number of names
// and its identity. Linux answers through statx (the type without a round trip to a share's server);
// the browser's C library has only fstat.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace mojitan {

// The S_IFMT bits of the open file; 0 when they cannot be had.
mode_t fileType(int descriptor);

// How many names the open file has, asked of the server where the file lies on a share
// (another name may have been made there since the client last looked); 1 when unknown.
std::uint64_t linkCount(int descriptor);

// Which file an open file is: its device and inode, from the client's cache where it allows
// (a file's identity never changes while it is open).
using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;
std::optional<FileIdentity> identityOf(int descriptor);

} // namespace mojitan
