#include "apps/quorvel-merge/verify_merge.h"

#include "base/parallel_each.h"
#include "base/failure.h"
#include "base/job_fingerprint.h"
#include "base/printable.h"
#include "verify/answer/query_reader.h"
#include "verify/answer/verification.h"
#include "verify/answer/verify_job.h"
#include "verify/model/model_reader.h"
#include "verify/stochastic/run_shards.h"

namespace quorvel {

MergedAnswers mergeVerify(const std::vector<PartialFile>& partials, std::ostream& out,
                          std::vector<std::unique_ptr<Source>>& inputs, bool& inputsRead, unsigned threads) {
    const PartialFile& first = partials.front();
    verify::VerifyJob job = verify::readJob(first.header.job);
    // The fingerprint covers the job as written: a header edited by hand
    // is not the job the shards ran.
    if (jobFingerprint(verify::verifyProgram, first.header.job) != first.header.fingerprint)
        throw Failure(FailureCause::Content, "the fingerprint is not that of the job this header describes",
                      first.fingerprintAt);

    // Every shard's records read whole before anything is written, the
    // shards apart on several threads; the first refusal in shard order is
    // the one reported.
    std::vector<stochastic::ShardPart> parts(partials.size());
    parallelEach(partials.size(), [&](std::size_t i) {
        parts[i] = stochastic::readShard(partials[i].header.shard, partials[i].records);
    }, threads);
    stochastic::ShardReplay replay;
    for (stochastic::ShardPart& part : parts) replay.add(std::move(part));
    replay.finish();

    inputs.push_back(std::make_unique<Source>(job.modelPath));
    Source& model = *inputs.back();
    model.load();
    checkUnchangedFile(model, job.modelHash);
    inputs.push_back(std::make_unique<Source>(job.queriesPath));
    Source& queries = *inputs.back();
    queries.load();
    checkUnchangedFile(queries, job.queriesHash);
    inputsRead = true;

    const verify::Model compiled = verify::readModel(model);
    const std::vector<verify::Query> list = verify::readQueries(queries, compiled);
    job.options.queryPath = printable(queries.path());
    job.runs.replay = &replay;
    if (job.runs.enabled) job.options.runs = &job.runs;
    const verify::Answers answers = verify::answerQueries(compiled, list, job.options, out);
    MergedAnswers merged;
    merged.notExact = answers.notExact > 0;
    return merged;
}

}  // namespace quorvel
