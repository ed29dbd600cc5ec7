// A fit's output folder: the tables, the fitted network and the plots,
// each file whole or not at all; for the merge of a sharded fit, the whole
// folder made hidden beside its place and put there only when whole.
#pragma once

#include <string>

#include "fit/fit_problem.h"
#include "fit/fit_run.h"

namespace quorvel::fit {

// The folder made, or refused (Usage) when it holds anything and `force` is not given.
void prepareFolder(const std::string& dir, bool force);

// parameters.tsv, starts.tsv, NAME-fitted.xgmml, waterfall, fit and (with
// profiles) profiles plots, .svg and .png, into `dir`. Throws Failure (Output).
void writeFitFolder(const std::string& dir, const std::string& name, const FitProblem& problem,
                    const FitResult& result);

// The line that tells what writeFitFolder wrote.
std::string folderListing(const std::string& dir, const std::string& name, const FitResult& result);

// A hidden folder beside `dir`, removed with what it holds unless
// publish() puts it in place of `dir` first.
class HiddenFolder {
public:
    // Refuses (Usage) a `dir` that holds anything when `force` is not
    // given, before anything is made; throws Output when it cannot be made.
    HiddenFolder(const std::string& dir, bool force);
    ~HiddenFolder();
    HiddenFolder(const HiddenFolder&) = delete;
    HiddenFolder& operator=(const HiddenFolder&) = delete;

    const std::string& path() const { return path_; }
    // Renames it to `dir` (which may exist empty); into a folder that holds
    // files (--force), each file is renamed into it. Throws Output.
    void publish();

private:
    std::string dir_, path_;
    bool force_;
    bool published_ = false;
    int slot_ = -1;  // in the list an ending signal's handler empties
};

}  // namespace quorvel::fit
