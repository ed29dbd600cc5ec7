// Loads a whole file as zero-terminated writable text, the form the parser
// works on in place.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace quorvel {

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

struct LoadedFile {
    std::unique_ptr<char, FreeDeleter> bytes;  // size bytes, then one zero byte
    std::size_t size = 0;

    char* data() { return bytes.get(); }
    const char* data() const { return bytes.get(); }
};

// Regular files are read at their measured size; pipes, FIFOs and devices
// are read as a stream to their end. Throws Failure (FailureKind::File)
// with "cannot open file " and the path when the file cannot be opened or
// is a directory.
LoadedFile loadFile(const char* path);

}  // namespace quorvel
