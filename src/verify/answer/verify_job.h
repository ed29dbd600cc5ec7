// quorvel-verify's job as its shards describe it in their partial files
// (base/partial_file.h): the files by path and SHA-256, and every option
// that decides the answers; the merge answers the same queries from it.
// The threads (-j) are left out: they never change an answer.
#pragma once

#include <string>
#include <string_view>

#include "base/source.h"
#include "verify/answer/verification.h"
#include "verify/stochastic/run_options.h"

namespace quorvel::verify {

constexpr const char* verifyProgram = "quorvel-verify";

struct VerifyJob {
    std::string modelPath;
    std::string modelHash;
    std::string queriesPath;
    std::string queriesHash;
    VerifyOptions options;        // its trace and maxStates
    stochastic::RunOptions runs;  // its choices, without threads, stop or shard
};

// The job of a run that read these files, of these digests, with these options.
VerifyJob describeJob(const Source& model, const std::string& modelDigest, const Source& queries,
                      const std::string& queriesDigest, const VerifyOptions& options,
                      const stochastic::RunOptions& runs);

// The job as one JSON object, its keys in a fixed order.
std::string jobText(const VerifyJob& job);
// Reads it back; throws Failure (Content) placed in `text`.
VerifyJob readJob(std::string_view text);

}  // namespace quorvel::verify
