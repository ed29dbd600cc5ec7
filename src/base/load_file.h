// Loads a whole file as zero-terminated writable text, the form the parser
// works on in place.
#pragma once

#include <cstddef>

#include "base/line_index.h"
#include "base/page_region.h"

namespace quorvel {

struct LoadedFile {
    PageRegion bytes;  // size bytes, then one zero byte
    std::size_t size = 0;

    char* data() { return bytes.data(); }
    const char* data() const { return bytes.data(); }
};

// Regular files are read at their measured size; pipes, FIFOs and devices
// are read as a stream to their end. Throws Failure (CannotOpen, with
// "cannot open file " and the path) when the file cannot be opened or is a
// directory, and Failure (CannotRead) when reading it fails; both carry
// the errno. A large file lands on huge pages (base/page_region.h).
// `lines`, when given, indexes the bytes as they arrive.
LoadedFile loadFile(const char* path, LineIndex* lines = nullptr);

}  // namespace quorvel
