// The private working directory a case runs in: made anew for each case
// and removed after it, so that no case sees another's files and a run
// leaves nothing behind. The caller's working directory is restored, so
// its relative paths (libFuzzer's corpus and artifacts) keep their meaning.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::fuzz {

class WorkDirectory {
public:
    // Creates the directory with its templates/ subdirectory and makes it
    // the working directory. Aborts if that is impossible.
    WorkDirectory();
    // Back to the previous working directory; the directory is removed.
    ~WorkDirectory();
    WorkDirectory(const WorkDirectory&) = delete;
    WorkDirectory& operator=(const WorkDirectory&) = delete;

private:
    int previous_;
    std::string path_;
};

// Replaces the file at `path` (relative to the working directory) with
// exactly `bytes`. Aborts on failure: a case must never run on stale files.
void writeFile(const char* path, std::string_view bytes);

}  // namespace quorvel::fuzz
