// The records of quorvel-fit's shards (fit_job.h for their job): a shard
// of the first stage makes its block of the starts (base/shard.h), one of
// the second its block of the profile walks from the best of the first
// stage's partials; the merge finishes the fit from them as one machine
// would.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/partial_file.h"
#include "base/shard.h"
#include "fit/fit_job.h"
#include "fit/fit_problem.h"
#include "fit/fit_run.h"
#include "fit/profile_likelihood.h"

namespace quorvel::fit {

// A shard's records: one per start of its block, in order, then one of its
// evaluation counts and the causes of its failed evaluations.
std::vector<std::string> fitShardRecords(const FitStarts& made, const EvaluationCounts& counts);

struct FitShardPart {
    FitStarts made;  // each start's `start` left empty: the merge draws them again
    std::vector<ProfileWalk> walks;
    std::uint64_t evaluations = 0, failures = 0, simulatorNanos = 0, conversionNanos = 0;
};

// Refuses (Content, placed in the record) records that are not those of
// shard `shard` of a fit of `starts` starts; `file` is the partial's first
// byte, for a file without records.
FitShardPart readFitShard(const Shard& shard, std::size_t starts, const std::vector<std::string_view>& records,
                          const char* file);

// A second-stage shard's records: one per walk of its block, then its counts.
std::vector<std::string> walkShardRecords(const std::vector<ProfileWalk>& walks, std::size_t first,
                                          const std::vector<std::string>& notes, const EvaluationCounts& counts);
// Refuses records that are not those of shard `shard` of `walks` walks.
FitShardPart readWalkShard(const Shard& shard, std::size_t walks, const std::vector<std::string_view>& records,
                           const char* file);

// The first stage's partial files in `folder` (every *.partial) read into
// `partials` (the caller's, so that a failure's place outlives the throw),
// checked as the merge checks them, put in shard order, their records
// read; and the SHA-256 of their bytes in that order. Refuses (Content) a
// folder whose partials are not every shard of `job`'s starts.
struct StartsFolder {
    std::vector<FitShardPart> parts;
    std::string hash;
};
StartsFolder readStartsFolder(std::vector<PartialFile>& partials, const std::string& folder, const FitJob& job);

// The starts of every shard in start order, their points drawn again, the
// shards' counts added to the problem's; the causes of failed evaluations
// each once, in shard order. Refuses a start of another number of
// parameters than the problem's.
FitStarts gatherStarts(const FitProblem& problem, const FitJobInputs& inputs, std::vector<FitShardPart>& parts,
                       const std::vector<PartialFile>& partials);

}  // namespace quorvel::fit
