// Files a run is still writing, which must not outlive it when a signal
// ends the process before their owners can remove them. The list lives in
// static storage because a signal handler can reach nothing else.
#pragma once

#include <cstddef>

namespace quorvel {

// Adds a path to the list; returns its slot, or -1 when the list is full
// or the path too long (the file is then removed only on the usual ways
// out). Thread-safe.
int registerTemporaryPath(const char* path);

// The same for a folder of our own making (a hidden output folder): the
// handler removes what it holds, then the folder. Its files must be plain
// files directly inside it.
int registerTemporaryFolder(const char* path);

// Takes the slot's path off the list (-1 is ignored).
void releaseTemporaryPath(int slot);

// Unlinks every file on the list, then empties and removes every folder.
// Async-signal-safe: for handlers that end the process.
void removeTemporaryPaths();

}  // namespace quorvel
