/*
 * Merges quorvel-experiment shards into the folder the job would have written on one machine. The
 * job is rebuilt from the first partial's header, its fingerprint and input files are checked, and
 * its conditions are prepared with the merge's thread count. Each shard's record count is checked
 * against its block of runs before any output exists. Then every condition's counts are summed
 * over the shards on parallel threads, runs.csv is optionally streamed in run order, and the
 * results are written, committed and summarised. A shard's records are laid out per condition:
 * with runs.csv, the block's run records first, then one counts record.
 */
#include "apps/quorvel-merge/experiment_merge.h"

#include <optional>
#include <string>

#include "base/failure.h"
#include "base/parallel_each.h"
#include "base/replacing_file.h"
#include "base/shard.h"
#include "experiment/experiment_job.h"
#include "experiment/experiment_output.h"
#include "experiment/experiment_shard.h"
#include "experiment/output_folder.h"
#include "experiment/runs_csv.h"

namespace quorvel {
namespace {

// Where shard's records of condition c begin: with runs.csv, the block's
// run records come before each condition's counts.
std::size_t firstRecord(std::size_t condition, std::uint64_t block, bool csv) {
    // Each condition takes one counts record, plus one per run with runs.csv. For example, with a
    // block of 3 runs and csv, condition 1 begins at 1 × (1 + 3) = 4.
    return condition * (1 + (csv ? block : 0));
}

}  // namespace

void mergeExperiment(const std::vector<PartialFile>& partials, std::ostream& out, Setup& setup, bool& inputsRead,
                     unsigned threads) {
    const PartialFile& first = partials.front();
    // The fingerprint is checked before the job it describes is read.
    if (experiment::jobFingerprint(first.header.job) != first.header.fingerprint)
        throw Failure(FailureCause::Content, "the fingerprint is not that of the job this header describes",
                      first.fingerprintAt);
    const experiment::ExperimentJob job = experiment::readJob(first.header.job);
    const ExperimentArguments args = experiment::jobArguments(job, first.fingerprintAt);
    experiment::checkJobFiles(job, args);
    // Set only after checkJobFiles, so a later Content failure not placed in a partial is blamed
    // on the inputs.
    inputsRead = true;

    try {
        // The merge's own -j, not the job's.
        prepareExperiment(args, setup, nullptr, threads);
    } catch (const ArgumentError& e) {
        // An argument error comes from the job in the header, not from the merge's command line,
        // so it counts as content.
        throw Failure(FailureCause::Content, e.what());
    }
    experiment::ExperimentResult result = experiment::beginResult(args, setup);
    const experiment::RunPlan plan = experiment::runPlan(args, setup, result);
    const std::size_t conditions = setup.conditions.size();
    const std::size_t width = result.times.size() * result.observables.size();

    // Every shard holds what its blocks make it hold, checked before anything is written.
    std::vector<ItemBlock> blocks;
    for (const PartialFile& p : partials) {
        blocks.push_back(shardBlock(plan.runs, p.header.shard));
        // Passing the condition count gives the total. For example, 2 conditions with a block of 3
        // and csv want 2 × 4 = 8 records.
        const std::size_t want = firstRecord(conditions, blocks.back().size(), args.csv);
        if (p.records.size() != want)
            throw Failure(FailureCause::Content,
                          std::to_string(p.records.size()) + " records, where this shard of the job's " +
                              std::to_string(conditions) + " conditions has " + std::to_string(want),
                          p.source->data());
    }

    const std::string outPath = experiment::outputPath(args, result);
    try {
        experiment::checkOutputFolder(outPath, args.force);
    } catch (const Failure& e) {
        // A folder in the way is an output problem for the merge; any other failure is rethrown
        // unchanged.
        if (e.cause() != FailureCause::Usage) throw;
        throw Failure(FailureCause::Output, e.what());
    }
    experiment::checkPlotter(args);
    std::vector<std::int32_t> levels;
    for (const auto& o : result.observables) levels.push_back(o.levels);

    // The counts of every condition, the conditions apart on several threads.
    std::vector<experiment::ConditionRuns> made(conditions,
                                                experiment::ConditionRuns{experiment::LevelStatistics({}, 0)});
    // Each task writes only made[c], and it adds shards in shard order.
    parallelEach(conditions, [&](std::size_t c) {
        made[c] = experiment::ConditionRuns{experiment::LevelStatistics(levels, result.times.size())};
        for (std::size_t s = 0; s < partials.size(); ++s) {
            // The counts record follows the block's run records. For example, with c = 1, a block
            // of 3 and csv: 4 + 3 = 7.
            const std::size_t at = firstRecord(c, blocks[s].size(), args.csv) + (args.csv ? blocks[s].size() : 0);
            experiment::addConditionRecord(partials[s].records[at], c, setup.conditions[c].name, plan.runs, blocks[s],
                                           made[c]);
        }
    }, threads);

    experiment::OutputFolder folder(outPath, args.force);
    if (args.csv) {
        ReplacingFile file(folder.file("runs.csv"));
        experiment::RunsCsv csv(file.stream(), result.observables, result.times, result.gridPoints, result.unit);
        // The runs in order, read and made rows a chunk at a time on several
        // threads, written in order; each slot's room is kept for the next chunk.
        struct Run {
            std::size_t shard;
            std::uint64_t k;
        };
        // `values` and `rows` have one slot per chunk position; slot i serves order[i] and keeps
        // its room for the next chunk.
        constexpr std::size_t chunk = 1024;
        std::vector<Run> order;
        std::vector<std::vector<std::int32_t>> values(chunk);
        std::vector<std::string> rows(chunk);
        for (std::size_t c = 0; c < conditions; ++c) {
            const std::string& name = setup.conditions[c].name;
            // Captures `c` and `name` by reference, so it must run within this condition's pass.
            // Rows are formatted in parallel but written in `order`, then `order` is emptied.
            auto flush = [&] {
                parallelEach(order.size(), [&](std::size_t i) {
                    const Run& r = order[i];
                    // The run's number in the whole job is the block's first run plus its place in
                    // the block.
                    const std::uint64_t run = blocks[r.shard].begin + r.k;
                    // For example, with c = 1 and a block of 3, run k is record 4 + k.
                    const std::size_t at = firstRecord(c, blocks[r.shard].size(), true) + r.k;
                    experiment::readRunRecord(partials[r.shard].records[at], c, run, width, values[i]);
                    csv.format(rows[i], name, run, values[i]);
                }, threads);
                for (std::size_t i = 0; i < order.size(); ++i)
                    file.stream().write(rows[i].data(), static_cast<std::streamsize>(rows[i].size()));
                order.clear();
            };
            for (std::size_t s = 0; s < partials.size(); ++s)
                for (std::uint64_t k = 0; k < blocks[s].size(); ++k) {
                    order.push_back(Run{s, k});
                    if (order.size() == chunk) flush();
                }
            // Drains the last partial chunk, so no condition's runs are carried into the next
            // condition.
            flush();
        }
        try {
            file.commit();
        } catch (const Failure& e) {
            // The commit failure is rethrown naming runs.csv in the folder.
            throw experiment::writeFailure(folder, "runs.csv", e);
        }
    }
    // Moves each condition's counts out of `made`, which is not read again.
    for (std::size_t c = 0; c < conditions; ++c)
        result.conditions.push_back(
            experiment::ConditionResult{setup.conditions[c].name, setup.conditions[c].scan, std::move(made[c]), {}, {}, {}});
    experiment::addReadouts(result);
    experiment::writeResults(folder, result, setup, args);
    // Committed only after every file is written; the summary follows the commit.
    folder.commit();
    experiment::printSummary(out, result, plan, folder);
}

}  // namespace quorvel
