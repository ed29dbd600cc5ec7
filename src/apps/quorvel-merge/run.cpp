/*
 * Reads the command line, reads every partial file on up to the chosen number of threads, puts
 * them in shard order, and hands them to the merge that the first partial's program names. Fit and
 * experiment merges write their folders and a summary; a verify merge prints answers and reports
 * whether all were exact. Each failure ends in `fail`, which looks for the file holding the
 * failure's position among the partials, a fit's first-stage partials, the re-read inputs and,
 * last, the experiment's setup. A Content failure counts as a refusal of the partials while the
 * inputs are unread, or when it is placed inside a partial.
 */
#include "apps/quorvel-merge/run.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "apps/quorvel-merge/exit_status.h"
#include "apps/quorvel-merge/experiment_merge.h"
#include "base/parallel_each.h"
#include "apps/quorvel-merge/verify_merge.h"
#include "apps/quorvel-merge/fit_merge.h"
#include "base/command_line.h"
#include "base/diagnostic.h"
#include "base/failed_output.h"
#include "base/failure.h"
#include "base/partial_file.h"
#include "base/printable.h"
#include "base/version.h"
#include "experiment/experiment_job.h"
#include "fit/fit_job.h"
#include "verify/answer/verify_job.h"

namespace quorvel {
namespace {

constexpr const char* program = "quorvel-merge";

const ProgramText text{
    program,
    "Usage: quorvel-merge [-j N] PARTIAL...\n",
    "Joins the partial files of a job's shards (quorvel-verify, quorvel-experiment or\n"
    "quorvel-fit --shard I/N --partial FILE) into the job's answers, CSV and plots, or\n"
    "the experiment's or the fit's folder, as the same job on one machine gives them.\n",
    "  PARTIAL           the partial files, one per shard, in any order\n",
    "Exit status: 0 merged, every query answered, 1 usage, 2 a file cannot be read,\n"
    "3 the partial files are refused (cut off, a shard missing or given twice, shards\n"
    "of different jobs or builds, an input file changed since the shards read it),\n"
    "4 the model or a query is refused, 5 output or memory, 6 some query could not\n"
    "be answered exactly.\n",
};

}  // namespace

int runMerge(int argc, char** argv, std::ostream& out, std::ostream& err) {
    // Only this option is declared, so the loop below takes any option argument as the thread
    // count without checking its name.
    const std::vector<OptionSpec> options = {
        {"--jobs", "-j", "N", "threads for reading the partial files, an experiment's conditions,\n"
                              "a fit's polish and profiles (default 0: one per core)"},
    };
    std::vector<std::string> paths;
    unsigned threads = 0;
    try {
        CommandLine line = readCommandLine(argc, argv, options);
        // When the line asks for the program's own text rather than a merge, it is printed, and
        // the status only tells whether `out` took it.
        if (answerRequest(line, out, text, options)) return out ? 0 : mergeStatus(FailureCause::Output);
        for (const Argument& arg : line.arguments) {
            if (arg.option) {
                // Capped at 1024: `-j 5000` gives 1024 threads, while `-j 0` stays 0 and is
                // replaced by the core count below.
                threads = static_cast<unsigned>(std::min<std::uint64_t>(wholeNumberArgument(arg, true), 1024));
                continue;
            }
            // An empty argument would name no file, so it is refused here rather than when it is
            // read.
            if (!*arg.value) throw ArgumentError(arg.index, "an empty file name");
            paths.emplace_back(arg.value);
        }
        if (paths.empty()) throw ArgumentError(0, "no partial files given");
        // hardware_concurrency may return 0 when the count is unknown; the max keeps at least one
        // thread.
        if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    } catch (const ArgumentError& e) {
        // Flushed first so that what was printed stays ahead of the diagnostic.
        out.flush();
        reportArgumentError(err, text, e);
        return mergeStatus(FailureCause::Usage);
    }

    std::vector<PartialFile> partials;
    std::vector<PartialFile> starts;  // a fit's first stage, under its second
    std::vector<std::unique_ptr<Source>> inputs;
    Setup experimentSetup;
    bool inputsRead = false;
    // Later matches overwrite earlier ones, so a position in a re-read input wins over one in a
    // partial. The experiment's setup is asked only when no file was found, and `at` may stay
    // null. Only loaded partial sources are searched. When `out` has already failed, the message
    // also withdraws the answers printed so far.
    auto fail = [&](const char* where, const std::string& message, int status) {
        out.flush();
        const Source* at = nullptr;
        for (const std::vector<PartialFile>* list : {&partials, &starts})
            for (const PartialFile& p : *list)
                if (p.source && p.source->loaded() && p.source->contains(where)) at = p.source.get();
        for (const auto& input : inputs)
            if (input->contains(where)) at = input.get();
        if (!at) {
            where = experimentSetup.placeInFile(where);
            at = experimentSetup.sourceOf(where);
        }
        report(err, program, at, where, Severity::Error, out ? message : message + withdrawOutput(out, "list of answers"));
        return status;
    };
    try {
        // Sized before the threads start, so each thread fills only its own slot and the vector
        // never moves under them.
        partials.resize(paths.size());
        parallelEach(paths.size(), [&](std::size_t i) { readPartial(partials[i], paths[i]); }, threads);
        orderShards(partials, quorvelVersion());
        // After ordering, the first partial's header names the job that every shard belongs to.
        const std::string& job = partials.front().header.program;
        if (job == fit::fitProgram || job == experiment::experimentProgram) {
            if (job == fit::fitProgram)
                mergeFit(partials, out, err, starts, inputsRead, threads);
            else
                mergeExperiment(partials, out, experimentSetup, inputsRead, threads);
            // A fit or experiment merge prints only a summary to `out`, and its failure to write
            // is reported here.
            out.flush();
            if (!out) {
                const int error = outputError(out);
                return fail(nullptr, std::string("cannot write the summary") + (error ? std::string(": ") + std::strerror(error) : ""),
                            mergeStatus(FailureCause::Output));
            }
            return 0;
        }
        // An unknown program is refused at the start of the first partial. inputsRead is still
        // false at this point, so this is a refusal.
        if (partials.front().header.program != verify::verifyProgram)
            throw Failure(FailureCause::Content,
                          "a partial of " + printable(partials.front().header.program) + "'s job, which this build cannot merge",
                          partials.front().source->data());
        const MergedAnswers answers = mergeVerify(partials, out, inputs, inputsRead, threads);
        out.flush();
        if (!out) {
            const int error = outputError(out);
            std::string message = "cannot write the results";
            if (error) message += std::string(": ") + std::strerror(error);
            return fail(nullptr, message, mergeStatus(FailureCause::Output));
        }
        // Every query answered, but some not exactly: the distinct status 6 from the help text.
        return answers.notExact ? mergeNotExactStatus : 0;
    } catch (const Failure& e) {
        // A record that does not follow is the partials' fault, found after
        // the inputs in an experiment's merge.
        bool inPartial = false;
        // Searched again here because `fail` only places the position; it does not decide the
        // status.
        for (const std::vector<PartialFile>* list : {&partials, &starts})
            for (const PartialFile& p : *list)
                if (e.where() && p.source && p.source->loaded() && p.source->contains(e.where())) inPartial = true;
        // For example, a record that breaks off after an experiment's inputs were read is still in
        // a partial, so it is refused (3). A model error found after the re-read is the model's,
        // so it gets Content's own status.
        const bool refused = e.cause() == FailureCause::Content && (!inputsRead || inPartial);
        return fail(e.where(), e.what(), refused ? mergeRefusedStatus : mergeStatus(e.cause()));
    } catch (const std::bad_alloc&) {
        return fail(nullptr, "out of memory", mergeStatus(FailureCause::OutOfMemory));
    } catch (const std::exception& e) {
        return fail(nullptr, std::string("internal error: ") + e.what(), mergeStatus(FailureCause::Internal));
    }
}

}  // namespace quorvel
