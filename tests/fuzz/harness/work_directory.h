// The private working directory the cases run in: created once per
// process, removed at exit, and entered only while a case runs, so that
// relative paths of the caller (libFuzzer's corpus and artifacts) keep
// their meaning.
#pragma once

#include <string_view>

namespace quorvel::fuzz {

class InWorkDirectory {
public:
    // Creates the directory (with its templates/ subdirectory) on first use
    // and makes it the working directory. Aborts if that is impossible.
    InWorkDirectory();
    // Back to the working directory of before.
    ~InWorkDirectory();
    InWorkDirectory(const InWorkDirectory&) = delete;
    InWorkDirectory& operator=(const InWorkDirectory&) = delete;

private:
    int previous_;
};

// Replaces the file at `path` (relative to the working directory) with
// exactly `bytes`. Aborts on failure: a case must never run on stale files.
void writeFile(const char* path, std::string_view bytes);

}  // namespace quorvel::fuzz
