#include "apps/quorvel-merge/fit_merge.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/diagnostic.h"
#include "base/failure.h"
#include "base/parallel_each.h"
#include "fit/fit_folder.h"
#include "fit/fit_job.h"
#include "fit/fit_run.h"
#include "fit/fit_setup.h"

namespace quorvel {

void mergeFit(const std::vector<PartialFile>& partials, std::ostream& out, std::ostream& err, bool& inputsRead) {
    const auto begin = std::chrono::steady_clock::now();
    const PartialFile& first = partials.front();
    const fit::FitJob job = fit::readFitJob(first.header.job);
    if (fit::fitJobFingerprint(first.header.job) != first.header.fingerprint)
        throw Failure(FailureCause::Content, "the fingerprint is not that of the job this header describes",
                      first.fingerprintAt);

    std::vector<fit::FitShardPart> parts(partials.size());
    parallelEach(partials.size(), [&](std::size_t i) {
        parts[i] = fit::readFitShard(partials[i].header.shard, job.inputs.starts, partials[i].records,
                                     partials[i].source->data());
    });

    fit::checkFitJobFiles(job);
    inputsRead = true;
    fit::FitSetup setup(job.inputs.network);
    fit::prepareFit(setup, job.inputs);
    const fit::FitProblem& problem = *setup.problem;
    // Made before the profiles, so that a folder the fit cannot write into
    // is refused before their time is spent.
    fit::HiddenFolder hidden(setup.dir, job.inputs.force);

    const fit::Box box{problem.lowerScaled(), problem.upperScaled()};
    const std::vector<std::vector<double>> points = fit::latinHypercube(box, job.inputs.starts, job.inputs.seed);
    fit::FitStarts made;
    std::vector<std::string> seen;
    fit::EvaluationCounts& counts = problem.counts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        fit::FitShardPart& part = parts[i];
        for (fit::StartResult& s : part.made.starts) {
            if (s.result.x.size() != box.lower.size())
                throw Failure(FailureCause::Content,
                              "start " + std::to_string(s.index) + " has " + std::to_string(s.result.x.size()) +
                                  " parameter values, where the fit has " + std::to_string(box.lower.size()),
                              partials[i].source->data());
            s.start = points[s.index];
            made.starts.push_back(std::move(s));
        }
        for (std::string& note : part.made.notes) made.notes.push_back(std::move(note));
        counts.evaluations.fetch_add(part.evaluations);
        counts.failures.fetch_add(part.failures);
        counts.simulatorNanos.fetch_add(part.simulatorNanos);
        counts.conversionNanos.fetch_add(part.conversionNanos);
    }
    // Each cause once, in shard order.
    std::vector<std::string> notes;
    for (std::string& note : made.notes)
        if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(std::move(note));
    made.notes = std::move(notes);

    fit::FitOptions options;
    options.starts.starts = job.inputs.starts;
    options.starts.seed = job.inputs.seed;
    options.starts.local = job.inputs.local;
    options.starts.global = job.inputs.global;
    options.starts.threads = std::max(1u, std::thread::hardware_concurrency());
    options.profiles = setup.profiles;
    const fit::FitResult result = fit::finishFit(problem, options, std::move(made), begin, nullptr);

    fit::writeFitFolder(hidden.path(), setup.name, problem, result);
    hidden.publish();
    fit::writeSummary(out, problem, result);
    for (const std::string& note : result.notes)
        report(err, "quorvel-merge", nullptr, nullptr, Severity::Note,
               "an evaluation failed and counts as infinite: " + note);
    out << fit::folderListing(setup.dir, setup.name, result) << '\n';
}

}  // namespace quorvel
