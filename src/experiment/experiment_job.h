// quorvel-experiment's job as its shards describe it in their partial
// files (base/partial_file.h): the arguments that decide the folder, as
// words the merge reads back through the same option parser, and every
// file they name by path and SHA-256. -j, --shard and --partial are left
// out: they never change an output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "experiment/experiment_arguments.h"

namespace quorvel::experiment {

constexpr const char* experimentProgram = "quorvel-experiment";

struct JobFile {
    std::string path;
    std::string sha256;
};

struct ExperimentJob {
    std::vector<std::string> arguments;  // ExperimentArguments::jobWords
    std::vector<JobFile> files;          // the network, the conditions tables, the data
    std::string templatesSha256;         // folderDigest of the converter's templates, wherever they are
};

// Reads every file the arguments name for its digest. Throws Failure
// (CannotOpen, CannotRead) as loading it does.
ExperimentJob describeJob(const ExperimentArguments& args);

// The job as one JSON object, its keys in a fixed order.
std::string jobText(const ExperimentJob& job);
// Reads it back; throws Failure (Content) placed in `text`.
ExperimentJob readJob(std::string_view text);

// SHA-256 of the program, the build and the job's text.
std::string jobFingerprint(const std::string& jobText);

// The arguments the job's words give; throws Failure (Content) placed at
// `where` when they are not quorvel-experiment's.
ExperimentArguments jobArguments(const ExperimentJob& job, const char* where);

// Throws Failure (Content) naming the first file whose bytes are not
// those the shards read, or the templates `args` find when they are not
// the shards', and as loading them does.
void checkJobFiles(const ExperimentJob& job, const ExperimentArguments& args);

}  // namespace quorvel::experiment
