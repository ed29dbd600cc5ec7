// The kernel grants more memory than it has and, when the pages are
// touched, kills a process without a word. Limiting the address space to
// what the machine can give turns that into a failed allocation, which
// the program reports (std::bad_alloc: "out of memory", its status for
// memory).
#pragma once

namespace quorvel {

// Sets the address-space limit to the memory available now (free and
// reclaimable, and free swap) plus room for reservations never touched
// (thread stacks, malloc's arenas). A limit the caller set stands; so
// does everything under AddressSanitizer, whose shadow memory needs the
// whole address space.
void limitMemoryToAvailable();

}  // namespace quorvel
