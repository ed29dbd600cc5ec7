// quorvel-fit's job as its shards describe it in their partial files
// (base/partial_file.h): every input file by path and SHA-256, every
// option that decides an output. The threads are left out: they never
// change an output.
#pragma once

#include <string>
#include <string_view>

#include "fit/fit_setup.h"

namespace quorvel::fit {

constexpr const char* fitProgram = "quorvel-fit";

struct FitJob {
    FitJobInputs inputs;
    // SHA-256 of each input file's bytes; empty for a table not given.
    std::string networkHash, parametersHash, conditionsHash, dataHash;
    std::string templatesHash;  // folderDigest of the converter's templates, wherever they are
    // A job of profile walks (the second stage): the folder of the first
    // stage's partial files, the SHA-256 of their bytes in shard order,
    // and the number of walks. Empty and 0 for a job of starts.
    std::string startsFrom, startsHash;
    std::uint64_t walks = 0;
};

// The job of a fit with these inputs, the files hashed as they are now.
// Throws Failure (CannotOpen, CannotRead) for a file that cannot be read.
FitJob describeFitJob(const FitJobInputs& inputs);

// The job as one JSON object, its keys in a fixed order.
std::string fitJobText(const FitJob& job);
// Reads it back; throws Failure (Content) placed in `text`.
FitJob readFitJob(std::string_view text);
// SHA-256 of the program, the build and the job's text.
std::string fitJobFingerprint(const std::string& text);

// Throws Failure (Content) when a file of the job is not the one the shards read.
void checkFitJobFiles(const FitJob& job);

}  // namespace quorvel::fit
