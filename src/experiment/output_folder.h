// The experiment's output folder, written whole or not at all: every file
// goes into a hidden folder beside the target, which takes the target's
// place when all of them are written. With --force an existing folder's
// files of ours are replaced (and those of ours this run did not write
// removed); any other file in it stays.
#pragma once

#include <string>
#include <vector>

namespace quorvel::experiment {

// Throws a Usage failure when `path` is a non-empty folder and `force` is
// false, or is something else than a folder; an Output failure when its
// parent cannot be written. Changes nothing.
void checkOutputFolder(const std::string& path, bool force);

// Whether a file name is one an experiment writes (what --force replaces).
bool isExperimentOutput(const std::string& name);

class OutputFolder {
public:
    // Makes the hidden folder; throws an Output failure when it cannot.
    OutputFolder(std::string path, bool force);
    // Without commit(), removes the hidden folder and what it holds.
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Where to write the file `name` now (inside the hidden folder).
    std::string file(const std::string& name);
    // Puts the files in place; throws an Output failure naming the cause.
    void commit();

    const std::string& path() const { return path_; }
    const std::vector<std::string>& names() const { return names_; }

private:
    void removeHidden();

    std::string path_;
    std::string hidden_;
    bool force_;
    bool committed_ = false;
    int slot_ = -1;  // in the list an ending signal's handler empties
    std::vector<std::string> names_;
};

}  // namespace quorvel::experiment
