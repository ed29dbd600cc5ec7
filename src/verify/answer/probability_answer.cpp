/*
 * Turns Pr queries, and simulate queries answered exactly, into printed answers. Unless the method
 * is Runs, each probability first goes through exactValue. That function runs the transient engine
 * over the exact engine's states within the transient budget. When the exact value is not decided,
 * the Exact method stops with the reason. Otherwise the query falls back to stochastic runs if
 * they are allowed and prints why. Comparisons of two probabilities are decided when the exact
 * values differ by more than their errors, or when two Clopper-Pearson intervals do not overlap. A
 * --stats line is buffered and printed after the answer line.
 */
#include "verify/answer/probability_answer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "verify/stochastic/clopper_pearson.h"
#include "verify/stochastic/number_text.h"
#include "verify/stochastic/run_options.h"
#include "verify/transient/transient_engine.h"

namespace quorvel::verify {
namespace {

// Measures the calling thread's processor time, so the timing covers only this thread's work.
double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// 1e-9, not 1e-09.
std::string shortNumber(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", x);
    std::string s = text;
    const std::size_t e = s.find("e-0");
    // Drops the leading zero of an exponent. %.3g turns 1e-9 into 1e-09, and erasing the character
    // after "e-" gives 1e-9. A value like 1.5e-10 has no "e-0" and stays as it is.
    if (e != std::string::npos) s.erase(e + 2, 1);
    return s;
}

std::string stiff(double products, std::size_t states) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3g", products);
    // The stiffness value is printed with three significant digits as the number of matrix
    // products the analysis would need.
    return "the chain of " + grouped(states) + " states is too stiff for the exact analysis (its fastest rate times "
           "the time bound is " + text + ", as many matrix products)";
}

std::string formulaText(const stochastic::ProbabilityQuery& q) {
    return std::string("Pr(") + (q.always ? "[] " : "<> ") + q.formulaText + ")";
}

}  // namespace

std::string probabilityText(double p, double precision) {
    // Takes two fewer digits than the precision's decimal places, at least 7 and at most 17.
    // Precision 1e-12 gives 12 - 2 = 10 digits, and 1e-5 gives 3, which is raised to 7.
    const int digits = std::max(7, static_cast<int>(std::ceil(-std::log10(precision))) - 2);
    char text[400];
    std::snprintf(text, sizeof text, "%.*g", std::min(digits, 17), p);
    return text;
}

ExactValue exactValue(Engines& engines, const stochastic::ProbabilityQuery& query, std::ostream& out) {
    ExactValue value;
    const VerifyOptions& options = engines.options;
    // The Exact method takes the exact engine directly and lets its Failure propagate. Other
    // methods get null with the reason in value.why and return undecided.
    Reachability* states = options.method == Method::Exact ? &engines.exact() : engines.exactOrWhyNot(value.why);
    if (!states) return value;
    const std::size_t budget = engines.transientBudget();
    const double start = cpuSeconds();
    const transient::ExactProbability e = engines.transient().probability(*states, query, budget, options.precision);
    const double seconds = cpuSeconds() - start;
    if (options.stats) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "    exact: %zu states, %zu transitions, %zu bytes in memory (%.1f per state); %.6f s of processor time\n",
                      e.states, e.transitions, e.memoryBytes,
                      e.states ? static_cast<double>(e.memoryBytes) / static_cast<double>(e.states) : 0.0, seconds);
        out << line;
    }
    if (!e.decided) {
        // The reason is chosen in order: stiffness, then memory, then the state budget.
        // answerProbability looks for the budget text's opening words to suggest --max-states.
        value.why = e.stiffness > 0 ? stiff(e.stiffness, e.states)
                    : e.outOfMemory ? "memory ran out after " + grouped(e.states) + " states of the exact analysis"
                                    : "the state budget of " + grouped(budget) +
                                          " states ran out before the exact analysis ended";
        return value;
    }
    value.decided = true;
    value.probability = e.probability;
    value.error = e.error;
    value.states = e.states;
    value.iterations = e.iterations;
    return value;
}

namespace {

std::string intervalText(const stochastic::Interval& i) {
    char text[96];
    std::snprintf(text, sizeof text, "[%.6g, %.6g]", i.low, i.high);
    return text;
}

// Pr(...) >= Pr(...) or <=: exactly when both can be, else by runs, each
// probability's interval at 1 - alpha/2 so that both hold together with
// confidence 1 - alpha.
Answered answerComparison(Engines& engines, const stochastic::ProbabilityQuery& query, std::size_t place,
                          std::ostream& out) {
    const VerifyOptions& options = engines.options;
    const stochastic::ProbabilityQuery& other = *query.other;
    std::string why;
    if (options.method != Method::Runs) {
        std::ostringstream stats;
        const ExactValue a = exactValue(engines, query, stats);
        // The second probability is computed only if the first was decided. Otherwise b stays
        // undecided and the reason comes from a.
        const ExactValue b = a.decided ? exactValue(engines, other, stats) : ExactValue{};
        if (a.decided && b.decided) {
            const std::string values = formulaText(query) + " = " + probabilityText(a.probability, options.precision) +
                                       ", " + formulaText(other) + " = " +
                                       probabilityText(b.probability, options.precision);
            const std::string exact = " (exact, error below " +
                                      shortNumber(std::max({a.error, b.error, options.precision})) + " each; " +
                                      grouped(a.states) + " and " + grouped(b.states) + " states)";
            // When the difference is within the sum of errors, the order could flip, so nothing is
            // claimed. For example, 0.5 and 0.5000001 with errors of 1e-7 each differ by 1e-7,
            // which is at most 2e-7.
            if (std::fabs(a.probability - b.probability) <= a.error + b.error) {
                out << " -- Formula is not decided exactly: " << values << " lie within their errors of each other"
                    << exact << ".\n"
                    << stats.str();
                return Answered::NotExact;
            }
            // The values differ by more than their errors, so a > b settles the order. The formula
            // holds when that order agrees with otherAtLeast.
            const bool holds = (a.probability > b.probability) == query.otherAtLeast;
            out << (holds ? " -- Formula is satisfied: " : " -- Formula is NOT satisfied: ") << values << exact
                << ".\n"
                << stats.str();
            return Answered::Exact;
        }
        why = a.decided ? b.why : a.why;
        // Exact, or Auto without runs, stops here with the reason. Auto with runs prints the
        // buffered stats and falls through to the runs.
        if (options.method == Method::Exact || !engines.runsAllowed()) {
            out << " -- Formula is not decided exactly: " << why << ".\n" << stats.str();
            return Answered::NotExact;
        }
        out << stats.str();
    }
    if (!engines.runsAllowed()) {
        out << " -- Not checked: Pr queries need stochastic runs, which the exact engine does not make.\n";
        return Answered::NotChecked;
    }
    stochastic::StochasticEngine& runs = engines.runs();
    // A shard leaves the two estimates to the merge, which makes them whole.
    if (runs.recordingShard()) return Answered::Stochastic;
    const std::uint64_t wanted = runs.wantedRuns();
    // The second probability's runs have streams of their own.
    const stochastic::Estimate a = runs.estimate(query, place, wanted);
    const stochastic::Estimate b =
        a.runs < wanted ? stochastic::Estimate{} : runs.estimate(other, place | (std::uint64_t{1} << 63), wanted);
    if (a.runs < wanted || b.runs < wanted) {
        out << " -- Not decided: interrupted.\n";
        return Answered::Interrupted;
    }
    const double alpha = options.runs->alpha;
    // Each interval is taken at 1 - alpha/2. With alpha 0.05, each is a 97.5% interval, and by the
    // union bound both hold together with at least 95% confidence.
    const stochastic::Interval ia = stochastic::clopperPearson(a.successes, a.runs, 1 - alpha / 2);
    const stochastic::Interval ib = stochastic::clopperPearson(b.successes, b.runs, 1 - alpha / 2);
    const std::string values = formulaText(query) + " in " + intervalText(ia) + ", " + formulaText(other) + " in " +
                               intervalText(ib);
    char confidence[160];
    std::snprintf(confidence, sizeof confidence,
                  " with %.6g%% confidence (each Clopper-Pearson interval at %.6g%%): %llu and %llu of %llu runs each",
                  (1 - alpha) * 100, (1 - alpha / 2) * 100, static_cast<unsigned long long>(a.successes),
                  static_cast<unsigned long long>(b.successes), static_cast<unsigned long long>(wanted));
    const std::string tail = std::string(confidence) + " (seed " + std::to_string(options.runs->seed) + ")";
    // Overlapping intervals cannot order the probabilities. For example, [0.2, 0.4] and [0.35,
    // 0.6] overlap, since 0.2 <= 0.6 and 0.35 <= 0.4.
    if (ia.low <= ib.high && ib.low <= ia.high) {
        out << " -- Formula is not decided: the intervals overlap: " << values << tail << ".\n";
        if (!why.empty()) out << "    (by runs, not exactly: " << why << ")\n";
        return Answered::NotExact;
    }
    // The intervals are disjoint, so ia lies wholly above or wholly below ib.
    const bool holds = (ia.low > ib.high) == query.otherAtLeast;
    out << (holds ? " -- Formula is satisfied: " : " -- Formula is NOT satisfied: ") << values << tail << ".\n";
    if (!why.empty()) out << "    (by runs, not exactly: " << why << ")\n";
    return Answered::Stochastic;
}

}  // namespace

Answered answerProbability(Engines& engines, const stochastic::ProbabilityQuery& query, std::size_t place,
                           std::ostream& out) {
    if (query.comparison == stochastic::Comparison::WithAnother) return answerComparison(engines, query, place, out);
    const VerifyOptions& options = engines.options;
    std::string why;
    if (options.method != Method::Runs) {
        // The --stats line comes first, then the answer.
        std::ostringstream stats;
        const ExactValue v = exactValue(engines, query, stats);
        if (v.decided) {
            // The printed error is at least the requested precision, even when the engine reports
            // a smaller one.
            const double bound = std::max(v.error, options.precision);
            const std::string exact = " (exact, error below " + shortNumber(bound) + "; " + grouped(v.states) +
                                      " states, " + grouped(v.iterations) + " iterations)";
            const std::string value = formulaText(query) + " = " + probabilityText(v.probability, options.precision);
            if (query.comparison == stochastic::Comparison::None) {
                out << " -- " << value << exact << '\n' << stats.str();
                return Answered::Exact;
            }
            const std::string p = stochastic::numberText(query.bound);
            // Within its error of the bound, the comparison cannot be settled. This test uses
            // v.error alone, not the precision floor that is printed.
            if (std::fabs(v.probability - query.bound) <= v.error) {
                out << " -- Formula is not decided exactly: " << value << " is within its error of the bound " << p
                    << exact << ".\n"
                    << stats.str();
                return Answered::NotExact;
            }
            const bool above = v.probability > query.bound;
            // AtLeast holds when the value is above the bound, and the other comparison holds when
            // it is below. For example, 0.3 against a bound of 0.25 with AtLeast holds.
            const bool holds = above == (query.comparison == stochastic::Comparison::AtLeast);
            out << (holds ? " -- Formula is satisfied: " : " -- Formula is NOT satisfied: ") << value
                << (above ? " > " : " < ") << p << exact << ".\n"
                << stats.str();
            return Answered::Exact;
        }
        why = v.why;
        if (options.method == Method::Exact || !engines.runsAllowed()) {
            // rfind at position 0 is a prefix test for the budget message that exactValue writes.
            // Only that reason brings the --max-states advice.
            const bool budget = why.rfind("the state budget", 0) == 0;
            const bool exact = options.method == Method::Exact;
            out << " -- Formula is not decided exactly: " << why
                << (budget && exact ? " (raise it with --max-states, or answer by runs with --method runs)"
                    : budget        ? " (raise it with --max-states)"
                    : exact         ? " (answer by runs with --method runs)"
                                    : "")
                << ".\n"
                << stats.str();
            return Answered::NotExact;
        }
        out << stats.str();
    }
    if (!engines.runsAllowed()) {
        out << " -- Not checked: Pr queries need stochastic runs, which the exact engine does not make.\n";
        return Answered::NotChecked;
    }
    // A query with no comparison gets an estimate; one compared with a bound becomes a hypothesis
    // test. Both go to the runs engine, which prints its own answer line.
    const stochastic::Outcome outcome = query.comparison == stochastic::Comparison::None
                                            ? engines.runs().probability(query, place, out)
                                            : engines.runs().hypothesis(query, place, out);
    if (!why.empty()) out << "    (by runs, not exactly: " << why << ")\n";
    return outcome.interrupted ? Answered::Interrupted : Answered::Stochastic;
}

bool answerExactSimulate(Engines& engines, const stochastic::SimulateQuery& query, std::ostream& out) {
    const VerifyOptions& options = engines.options;
    const std::size_t budget = engines.transientBudget();
    const double start = cpuSeconds();
    // This calls exact() directly, so a model the exact engine refuses throws its Failure here
    // instead of falling back to runs.
    const transient::ExactDistribution d = engines.transient().distribution(
        engines.exact(), query.watched, query.horizon, options.grid, budget, options.precision);
    const double seconds = cpuSeconds() - start;
    if (!d.decided) {
        out << " -- Not decided exactly: "
            << (d.stiffness > 0 ? stiff(d.stiffness, d.states) : d.outOfMemory ? "memory ran out after " + grouped(d.states) + " states of the exact analysis"
                              : "the state budget of " + grouped(budget) +
                                    " states ran out before the exact analysis ended")
            << " (raise it with --max-states, or answer by runs with --method runs).\n";
        return false;
    }
    out << " -- Distribution computed exactly up to time " << stochastic::numberText(query.horizon)
        << " (error below " << shortNumber(std::max(d.error, options.precision))
        << " in total probability at each time; " << grouped(d.states) << " states, " << grouped(d.iterations)
        << " iterations); per expression the mean, standard deviation and quantiles at " << options.grid
        << " times:\n";
    d.summary.print(out, query.names);
    // CSV and plot paths are reported as skipped, since no runs are made.
    if (options.runs && (!options.runs->csvPath.empty() || !options.runs->plotPath.empty()))
        out << "    (no CSV or plot: they show runs, and --method exact makes none)\n";
    if (options.stats) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "    exact: %zu states, %zu transitions, %zu bytes in memory; %.6f s of processor time\n", d.states,
                      d.transitions, d.memoryBytes, seconds);
        out << line;
    }
    return true;
}

}  // namespace quorvel::verify
