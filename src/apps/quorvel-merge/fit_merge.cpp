/*
 * Merges a quorvel-fit job's shards into the fit folder one machine would write. The job is read
 * from the first partial's header and its fingerprint is checked. Each shard is read in parallel,
 * either as starts or as profile walks; for walks, the first stage's starts folder is read again
 * and held to the job's hash. After the inputs are checked, the fit is prepared and its folder is
 * made before any costly work. Then the best of the starts is taken, the walks are gathered and
 * checked against the parameter count, and the profiles are finished. Last, the folder is written
 * and published, and the summary and notes are printed.
 */
#include "apps/quorvel-merge/fit_merge.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "base/diagnostic.h"
#include "base/failure.h"
#include "base/parallel_each.h"
#include "fit/fit_folder.h"
#include "fit/fit_job.h"
#include "fit/fit_records.h"
#include "fit/fit_run.h"
#include "fit/fit_setup.h"

namespace quorvel {

void mergeFit(const std::vector<PartialFile>& partials, std::ostream& out, std::ostream& err,
              std::vector<PartialFile>& starts, bool& inputsRead, unsigned threads) {
    // Handed to finishProfiles as the merge's start time.
    const auto begin = std::chrono::steady_clock::now();
    const PartialFile& first = partials.front();
    const fit::FitJob job = fit::readFitJob(first.header.job);
    if (fit::fitJobFingerprint(first.header.job) != first.header.fingerprint)
        throw Failure(FailureCause::Content, "the fingerprint is not that of the job this header describes",
                      first.fingerprintAt);

    // A job of starts, or of profile walks whose starts are the first
    // stage's partials, read again and held to the bytes the walks read.
    const bool walks = !job.startsFrom.empty();
    std::vector<fit::FitShardPart> parts(partials.size());
    // Each task writes only parts[i].
    parallelEach(partials.size(), [&](std::size_t i) {
        const PartialFile& p = partials[i];
        parts[i] = walks ? fit::readWalkShard(p.header.shard, job.walks, p.records, p.source->data())
                         : fit::readFitShard(p.header.shard, job.inputs.starts, p.records, p.source->data());
    }, threads);
    fit::StartsFolder folder;
    if (walks) {
        folder = fit::readStartsFolder(starts, job.startsFrom, job);
        // A starts folder whose hash differs from the one the job recorded is refused.
        if (folder.hash != job.startsHash)
            throw Failure(FailureCause::Content,
                          "the starts' partial files in " + job.startsFrom +
                              " are not those the profile walks started from: their bytes have changed since");
    }

    fit::checkFitJobFiles(job);
    inputsRead = true;
    fit::FitSetup setup(job.inputs.network);
    fit::prepareFit(setup, job.inputs);
    const fit::FitProblem& problem = *setup.problem;
    // Made before the profiles, so that a folder the fit cannot write into
    // is refused before their time is spent.
    // A folder in the way is the merge's output problem (5), as for an
    // experiment's: the merge's 1 means its own command line is wrong.
    std::unique_ptr<fit::HiddenFolder> hiddenFolder;
    try {
        hiddenFolder = std::make_unique<fit::HiddenFolder>(setup.dir, job.inputs.force);
    } catch (const Failure& e) {
        if (e.cause() != FailureCause::Usage) throw;
        throw Failure(FailureCause::Output, e.what());
    }
    fit::HiddenFolder& hidden = *hiddenFolder;

    // With walks, the fit's best comes from the starts folder's shards, not the walk shards.
    const fit::FitStarts made =
        walks ? fit::gatherStarts(problem, job.inputs, folder.parts, starts)
              : fit::gatherStarts(problem, job.inputs, parts, partials);
    fit::FitOptions options;
    options.starts.starts = job.inputs.starts;
    options.starts.seed = job.inputs.seed;
    options.starts.local = job.inputs.local;
    options.starts.global = job.inputs.global;
    options.starts.threads = threads;
    options.profiles = setup.profiles;
    fit::FitResult result = fit::bestOfStarts(problem, options, made, nullptr);
    std::vector<fit::ProfileWalk> allWalks;
    if (walks) {
        // The job's walk count must match what profileWalks gives for the fit's parameter count.
        if (job.walks != fit::profileWalks(result.best.size()))
            throw Failure(FailureCause::Content, "a job of " + std::to_string(job.walks) + " profile walks, where the fit has " +
                                                     std::to_string(fit::profileWalks(result.best.size())),
                          first.source->data());
        for (fit::FitShardPart& part : parts) {
            for (fit::ProfileWalk& w : part.walks) allWalks.push_back(std::move(w));
            // Once the walks are moved out and the starts cleared, the gatherStarts call below
            // yields only the walk shards' notes.
            part.made.starts.clear();
        }
        const fit::FitStarts walkNotes = fit::gatherStarts(problem, job.inputs, parts, partials);
        // A walk note already among the fit's notes is not added again.
        for (const std::string& note : walkNotes.notes)
            if (std::find(result.notes.begin(), result.notes.end(), note) == result.notes.end())
                result.notes.push_back(note);
        // Every profile point must have as many values as the best fit has parameters.
        for (const fit::ProfileWalk& w : allWalks)
            for (const std::vector<double>& at : w.at)
                if (at.size() != result.best.size())
                    throw Failure(FailureCause::Content, "a profile point of another number of parameters than the fit's",
                                  first.source->data());
    }
    fit::finishProfiles(problem, options, result, walks ? &allWalks : nullptr, begin, nullptr);

    fit::writeFitFolder(hidden.path(), setup.name, problem, result);
    // Published only after writeFitFolder returns.
    hidden.publish();
    fit::writeSummary(out, problem, result);
    // Each note goes to standard error, in order, as its own note.
    for (const std::string& note : result.notes)
        report(err, "quorvel-merge", nullptr, nullptr, Severity::Note,
               "an evaluation failed and counts as infinite: " + note);
    out << fit::folderListing(setup.dir, setup.name, result) << '\n';
}

}  // namespace quorvel
