/*
 * Runs one fit in stages and writes its outputs. The starts run against an objective that records
 * why evaluations failed; the best finished start is chosen and polished again; profiles are built
 * around it, and rebuilt once if a profile finds a better point; then the parameter and start
 * tables, a summary and the network with the fitted values are written. Each stage makes its own
 * NotedObjective over the same notes vector, so failure causes from every stage collect in one
 * list, each cause once. bestOfStarts must come before runProfileWalks and finishProfiles, which
 * read result.best and result.bestValue.
 */
#include "fit/fit_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <limits>
#include <mutex>
#include <set>
#include <sstream>

#include "base/failure.h"
#include "experiment/condition_model.h"

namespace quorvel::fit {
namespace {

// NaN is written as NA and infinities as inf or -inf, so the tables never carry a locale- or
// library-dependent spelling; finite values get six significant digits.
std::string text(double value) {
    if (std::isnan(value)) return "NA";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    std::ostringstream out;
    out << std::setprecision(6) << value;
    return out.str();
}

}  // namespace

// The case with both sides open must be tested first, or it would be reported as no-lower.
const char* identifiability(const Profile& p) {
    if (p.lowerOpen && p.upperOpen) return "no";
    if (p.lowerOpen) return "no-lower";
    if (p.upperOpen) return "no-upper";
    return "yes";
}

namespace {

// The objective of every search of one fit, which keeps each cause of a
// failed evaluation once, in the order first seen.
struct NotedObjective {
    // Held by reference: the FitProblem and the notes vector must outlive this object and every
    // Objective it hands out.
    const FitProblem& problem;
    std::vector<std::string>& notes;
    // Guards seen and notes, because one objective may be called from several threads at once, as
    // in the parallelFor of runProfileWalks.
    std::mutex lock;
    std::set<std::string> seen;

    NotedObjective(const FitProblem& p, std::vector<std::string>& into) : problem(p), notes(into) {
        // Seeding seen with the notes already kept stops a later stage from adding a cause an
        // earlier stage noted.
        for (const std::string& note : notes) seen.insert(note);
    }
    Objective objective() {
        // The lambda captures this, so each caller keeps the NotedObjective alive as a local for
        // as long as the objective is used.
        return [this](const std::vector<double>& x, bool& stopped) {
            // An evaluation runs to its end, so that a Ctrl-C keeps every
            // value seen; the searches stop after it.
            Evaluation e = problem.evaluate(x, nullptr);
            stopped = e.interrupted;
            if (!e.note.empty()) {
                std::lock_guard<std::mutex> guard(lock);
                // insert(...).second is true only the first time a cause is seen, so notes keeps
                // first-seen order without duplicates.
                if (seen.insert(e.note).second) notes.push_back(e.note);
            }
            return e.value;
        };
    }
};

}  // namespace

FitStarts runFitStarts(const FitProblem& problem, const FitOptions& options, const std::atomic<int>* stop) {
    FitStarts made;
    NotedObjective noted(problem, made.notes);
    // The search box is in scaled coordinates; every point passed to the objective is on the
    // parameter scale.
    const Box box{problem.lowerScaled(), problem.upperScaled()};
    made.starts = runStarts(noted.objective(), box, options.starts, stop);
    return made;
}

namespace {

// The runs' means are steps in the parameters, where a simplex may
// settle early: a fresh search from the best, while it still gains.
void repolish(const Objective& objective, const Box& box, const FitOptions& options, FitResult& result,
              const std::atomic<int>* stop) {
    // At most three rounds, each a local search started from the current best, and none once
    // interrupted.
    for (int round = 0; round < 3 && !result.interrupted; ++round) {
        const LocalResult r =
            polish(objective, box, result.best, options.starts.local, GlobalMethod::None, options.starts.budget, stop);
        if (r.interrupted) result.interrupted = true;
        // A round must gain more than 1e-3 to be kept, and a NaN value also fails the test: a best
        // of 10.0 polished to 9.9995 is dropped and the loop ends.
        if (!(r.value < result.bestValue - 1e-3)) break;
        result.best = r.x;
        result.bestValue = r.value;
    }
}

// Profiles take only the local method and the thread count from the start options.
ProfileOptions profileOptions(const FitOptions& options) {
    ProfileOptions p;
    p.local = options.starts.local;
    p.threads = options.starts.threads;
    return p;
}

}  // namespace

FitResult bestOfStarts(const FitProblem& problem, const FitOptions& options, FitStarts made,
                       const std::atomic<int>* stop) {
    FitResult result;
    // The starts' notes move in first, so the NotedObjective made next is seeded with them.
    result.notes = std::move(made.notes);
    NotedObjective noted(problem, result.notes);
    const Objective objective = noted.objective();
    const Box box{problem.lowerScaled(), problem.upperScaled()};
    result.startsAsked = options.starts.starts;
    result.starts = std::move(made.starts);
    // Starting at infinity lets any finite value win; the strict < keeps the first start of a tie
    // in the vector's order.
    result.bestValue = std::numeric_limits<double>::infinity();
    for (const StartResult& s : result.starts) {
        if (s.result.interrupted) result.interrupted = true;
        if (s.result.value < result.bestValue) {
            result.bestValue = s.result.value;
            result.best = s.result.x;
            result.secondsToBest = s.bestAt;
        }
    }
    // Fewer finished starts than asked means the run was stopped, even if no start reports an
    // interruption itself.
    if (result.starts.size() < result.startsAsked) result.interrupted = true;
    // No finite best means either nothing finished before a stop, or every start failed; the
    // second message carries the first recorded cause, if any.
    if (!std::isfinite(result.bestValue)) {
        if (result.interrupted && result.starts.empty())
            throw Failure(FailureCause::Content, "interrupted before any start was finished; nothing to keep");
        throw Failure(FailureCause::Content,
                      "no start found a point the model can be evaluated at" +
                          (result.notes.empty() ? std::string() : ": " + result.notes.front()));
    }
    // The best start itself is counted, so reachedBest is at least 1 here.
    for (const StartResult& s : result.starts)
        if (s.result.value <= result.bestValue + 0.1) ++result.reachedBest;
    // Saved before repolish, so the summary can tell whether later searches improved on the
    // starts.
    result.startsBest = result.bestValue;
    repolish(objective, box, options, result, stop);
    return result;
}

std::vector<ProfileWalk> runProfileWalks(const FitProblem& problem, const FitOptions& options, FitResult& result,
                                         const ItemBlock& block, const std::atomic<int>* stop) {
    NotedObjective noted(problem, result.notes);
    const Objective objective = noted.objective();
    const Box box{problem.lowerScaled(), problem.upperScaled()};
    const ProfileOptions profile = profileOptions(options);
    // One walk per item of the block, item k being parameter block.begin + k; each task writes
    // only its own slot, so walks needs no lock.
    std::vector<ProfileWalk> walks(block.size());
    parallelFor(walks.size(), options.starts.threads, [&](std::size_t k) {
        walks[k] = walkProfile(objective, box, result.best, result.bestValue, block.begin + k, profile, stop);
    });
    return walks;
}

void finishProfiles(const FitProblem& problem, const FitOptions& options, FitResult& result,
                    const std::vector<ProfileWalk>* walks, std::chrono::steady_clock::time_point begin,
                    const std::atomic<int>* stop) {
    NotedObjective noted(problem, result.notes);
    const Objective objective = noted.objective();
    const Box box{problem.lowerScaled(), problem.upperScaled()};
    const ProfileOptions profile = profileOptions(options);
    // At most two passes, and none when profiles are off or the fit was already interrupted.
    for (int pass = 0; pass < 2 && options.profiles && !result.interrupted; ++pass) {
        // Walks made elsewhere are used only on the first pass; the second pass, or a call without
        // walks, profiles here from the current best.
        result.profiles = pass == 0 && walks
                              ? assembleProfiles(result.best, result.bestValue, *walks)
                              : profileLikelihood(objective, box, result.best, result.bestValue, profile, stop);
        const Profile* better = nullptr;
        for (const Profile& p : result.profiles) {
            if (p.interrupted) result.interrupted = true;
            // The chosen profile is the one with the lowest value that beats the best by more than
            // 1e-3.
            if (p.lowest < result.bestValue - 1e-3 && (!better || p.lowest < better->lowest)) better = &p;
        }
        // Intervals are only meaningful around the best fit: from a better
        // one the profiles are made again (once).
        if (!better || pass == 1 || result.interrupted) break;
        // The better point becomes the best and is polished, and the second pass profiles around
        // it.
        result.best = better->lowestPoint;
        result.bestValue = better->lowest;
        repolish(objective, box, options, result, stop);
        result.profilesRedone = true;
    }
    // A profile cut short bounds nothing: none rather than intervals that look open.
    if (result.interrupted) result.profiles.clear();
    // The best is evaluated once more, even after a stop, so the summary has each observable's
    // scale, offset, noise and sum of squares.
    result.bestEvaluation = problem.evaluate(result.best, nullptr);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

FitResult finishFit(const FitProblem& problem, const FitOptions& options, FitStarts made,
                    std::chrono::steady_clock::time_point begin, const std::atomic<int>* stop) {
    FitResult result = bestOfStarts(problem, options, std::move(made), stop);
    // No walks are passed, so finishProfiles computes every profile itself.
    finishProfiles(problem, options, result, nullptr, begin, stop);
    return result;
}

FitResult runFit(const FitProblem& problem, const FitOptions& options, const std::atomic<int>* stop) {
    const auto begin = std::chrono::steady_clock::now();
    // The copy covers every start, 0 to options.starts.starts; begin is taken first, so
    // result.seconds includes the starts.
    FitOptions all = options;
    all.starts.begin = 0;
    all.starts.end = options.starts.starts;
    return finishFit(problem, options, runFitStarts(problem, all, stop), begin, stop);
}


void writeParametersTable(std::ostream& out, const FitProblem& problem, const FitResult& result) {
    out << "parameterId\testimate\tlower95\tupper95\tidentifiable\tparameterScale\tlowerBound\tupperBound\tnominalValue\n";
    const auto& fitted = problem.fitted();
    for (std::size_t i = 0; i < fitted.size(); ++i) {
        const FitParameter& p = *fitted[i];
        // Stored values are on the parameter scale; fromScale turns each back into the network's
        // units.
        out << p.id << '\t' << text(p.fromScale(result.best[i])) << '\t';
        // profiles is shorter than fitted, or empty, when profiles were off or cleared after a
        // stop; those rows get NA.
        if (i < result.profiles.size()) {
            const Profile& q = result.profiles[i];
            out << text(p.fromScale(q.lower)) << '\t' << text(p.fromScale(q.upper)) << '\t' << identifiability(q);
        } else {
            out << "NA\tNA\tNA";
        }
        out << '\t' << scaleName(p.scale) << '\t' << text(p.lower) << '\t' << text(p.upper) << '\t' << text(p.nominal)
            << '\n';
    }
}

void writeStartsTable(std::ostream& out, const FitProblem& problem, const FitResult& result) {
    const auto& fitted = problem.fitted();
    out << "start\tobjective\tevaluations\tseconds\tstatus";
    for (const FitParameter* p : fitted) out << '\t' << p->id;
    for (const FitParameter* p : fitted) out << '\t' << p->id << "@start";
    out << '\n';
    for (const StartResult& s : result.starts) {
        // Start numbers are written 1-based.
        out << s.index + 1 << '\t' << text(s.result.value) << '\t' << s.result.evaluations << '\t' << text(s.seconds)
            << '\t' << s.result.status;
        for (std::size_t i = 0; i < fitted.size(); ++i) out << '\t' << text(fitted[i]->fromScale(s.result.x[i]));
        for (std::size_t i = 0; i < fitted.size(); ++i) out << '\t' << text(fitted[i]->fromScale(s.start[i]));
        out << '\n';
    }
}

void writeSummary(std::ostream& out, const FitProblem& problem, const FitResult& result) {
    const MeasuredData& data = *problem.inputs().data;
    const EvaluationCounts& counts = problem.counts();
    out << "best negative log-likelihood " << text(result.bestValue);
    // startsBest exceeds bestValue only when repolish or a profile improved the fit.
    if (result.startsBest > result.bestValue) out << " (the starts' best " << text(result.startsBest) << ", bettered by a search from it"
                                                  << (result.profilesRedone ? " and by a profile" : "") << ")";
    out << "; " << result.reachedBest << " of " << result.starts.size() << " starts reached the starts' best (within 0.1)\n";
    out << "evaluations " << counts.evaluations.load() << " (" << counts.failures.load() << " failed), simulator "
        << text(counts.simulatorNanos.load() * 1e-9) << " s, conversion " << text(counts.conversionNanos.load() * 1e-9)
        << " s, fit " << text(result.seconds) << " s, best found after " << text(result.secondsToBest) << " s\n";
    const auto& fitted = problem.fitted();
    // At least 9 wide, the length of the parameter header.
    std::size_t width = 9;
    for (const FitParameter* p : fitted) width = std::max(width, p->id.size());
    out << std::left << std::setw(static_cast<int>(width)) << "parameter" << "  " << std::setw(12) << "estimate"
        << "95% interval\n";
    for (std::size_t i = 0; i < fitted.size(); ++i) {
        const FitParameter& p = *fitted[i];
        out << std::setw(static_cast<int>(width)) << p.id << "  " << std::setw(12) << text(p.fromScale(result.best[i]));
        if (i < result.profiles.size()) {
            const Profile& q = result.profiles[i];
            // An open side is shown with a parenthesis and a closed one with a bracket.
            out << (q.lowerOpen ? "(" : "[") << text(p.fromScale(q.lower)) << ", " << text(p.fromScale(q.upper))
                << (q.upperOpen ? ")" : "]");
            if (q.lowerOpen && q.upperOpen)
                out << "  not identifiable: the data do not bound it on either side";
            else if (q.lowerOpen)
                out << "  not identifiable below: the profile stays under the threshold down to the lower bound";
            else if (q.upperOpen)
                out << "  not identifiable above: the profile stays under the threshold up to the upper bound";
            // This 1e-6 test is finer than the 1e-3 that triggers a redo, so small improvements
            // are reported without having changed the fit.
            if (q.lowest < result.bestValue - 1e-6) out << " (the profile found a better fit, " << text(q.lowest) << ")";
        } else {
            out << "no profile";
        }
        out << '\n';
    }
    // Restores right alignment after the std::left used for the parameter columns.
    out << std::right;
    for (std::size_t o = 0; o < data.observables.size(); ++o) {
        // at() throws if the best's evaluation has fewer observables than the data.
        const ObservableFit& f = result.bestEvaluation.observables.at(o);
        out << "observable " << data.observables[o].label << ":";
        const ObservableForm form = problem.forms()[o];
        if (form.scaled) out << " scale " << text(f.scale);
        if (form.offset) out << " offset " << text(f.offset);
        // sigma is positive only when the noise was fitted, that is, when the data gave no sd.
        if (f.sigma > 0) out << " noise sd " << text(f.sigma);
        out << " weighted sum of squares " << text(f.sumOfSquares) << "\n";
    }
}

// Rebuilds the condition model from the input's own bytes with the fitted parameters' changes, and
// renders the edited text.
std::string fittedNetwork(const FitProblem& problem, const std::vector<double>& best) {
    const FitInputs& in = problem.inputs();
    ConditionModel model(in.networkPath);
    std::vector<ValueChange> changes;
    const std::vector<ValueChange> all = problem.changesAt(best);
    std::size_t i = 0;
    for (const FitParameter& p : in.parameters) {
        // all is indexed in in.parameters order, one entry per parameter; only those with estimate
        // set are applied.
        if (p.estimate) changes.push_back(all[i]);
        ++i;
    }
    buildConditionModel(model, in.bytes, changes, in.templates);
    return model.edit.render(LoadedText{model.network->data(), in.bytes});
}

}  // namespace quorvel::fit
