#include "apps/quorvel-verify/stochastic_arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "base/failure.h"
#include "base/printable.h"
#include "verify/stochastic/plot_writer.h"

namespace quorvel {
namespace {

// "--name VALUE" or "--name=VALUE"; null when argv[i] is not `name`.
const char* valueOf(int argc, char** argv, int& i, const char* name) {
    const std::string arg = argv[i];
    const std::string n = name;
    if (arg == n) {
        if (i + 1 >= argc) throw Failure(FailureCause::Usage, n + " needs a value");
        return argv[++i];
    }
    if (arg.compare(0, n.size() + 1, n + "=") == 0) return argv[i] + n.size() + 1;
    return nullptr;
}

std::uint64_t count(const char* text, const char* name, bool zeroAllowed) {
    const std::string value = text;
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(text, &end, 10);
    if (value.empty() || *end || errno || value[0] == '-' || value[0] == '+' || (n == 0 && !zeroAllowed))
        throw Failure(FailureCause::Usage, std::string(name) + " needs a " + (zeroAllowed ? "" : "positive ") +
                                              "whole number, not \"" + printable(value) + "\"");
    return n;
}

double fraction(const char* text, const char* name) {
    const std::string value = text;
    char* end = nullptr;
    errno = 0;
    const double x = std::strtod(text, &end);
    if (value.empty() || *end || errno || !(x > 0 && x < 1))
        throw Failure(FailureCause::Usage,
                      std::string(name) + " needs a number between 0 and 1, not \"" + printable(value) + "\"");
    return x;
}

}  // namespace

const char* const stochasticHelp =
    "Stochastic runs (simulate and Pr queries; an E<> whose search ran out):\n"
    "  --runs N          runs for each Pr query and for the E<> fallback\n"
    "                    (default: chosen from --epsilon and --alpha; 100 for E<>)\n"
    "  --epsilon E       wanted half-width of a probability's interval (default 0.05)\n"
    "  --alpha A         1 - the interval's confidence (default 0.05: 95%)\n"
    "  --seed S          the random seed (default 1); the same seed gives the same output\n"
    "  -j N, --jobs N    spread runs over N threads (default 1; 0: one per core);\n"
    "                    the results do not depend on N\n"
    "  --csv FILE        write every run of a simulate query as rows run,time,e1,e2,...\n"
    "  --plot FILE       plot a simulate query to FILE.svg or FILE.png (needs gnuplot,\n"
    "                    Debian package gnuplot-nox); N > 1 runs: mean and 5-95% band\n"
    "  --reach-runs N    runs tried for an E<> whose exact search ran out (default 100;\n"
    "                    0: none)\n"
    "  --reach-firings N firings per such run at most (default 1000000)\n"
    "  --exact-only      make no runs: simulate and Pr queries are not checked\n";

bool parseStochasticOption(int argc, char** argv, int& i, stochastic::RunOptions& options) {
    const std::string arg = argv[i];
    if (arg == "--exact-only") {
        options.enabled = false;
    } else if (const char* v = valueOf(argc, argv, i, "--runs")) {
        options.runs = count(v, "--runs", false);
    } else if (const char* v = valueOf(argc, argv, i, "--epsilon")) {
        options.epsilon = fraction(v, "--epsilon");
    } else if (const char* v = valueOf(argc, argv, i, "--alpha")) {
        options.alpha = fraction(v, "--alpha");
    } else if (const char* v = valueOf(argc, argv, i, "--seed")) {
        options.seed = count(v, "--seed", true);
    } else if (const char* v = arg.compare(0, 2, "-j") == 0 && arg.size() > 2 ? argv[i] + 2
                               : arg == "-j"                                ? valueOf(argc, argv, i, "-j")
                                                                            : valueOf(argc, argv, i, "--jobs")) {
        std::uint64_t n = count(v, arg == "-j" ? "-j" : "--jobs", true);
        if (n == 0) n = std::thread::hardware_concurrency();
        options.threads = static_cast<unsigned>(n == 0 ? 1 : n > 256 ? 256 : n);
    } else if (const char* v = valueOf(argc, argv, i, "--csv")) {
        if (!*v) throw Failure(FailureCause::Usage, "--csv needs a file name");
        options.csvPath = v;
    } else if (const char* v = valueOf(argc, argv, i, "--plot")) {
        if (!*v) throw Failure(FailureCause::Usage, "--plot needs a file name");
        stochastic::plotFormat(v);
        options.plotPath = v;
    } else if (const char* v = valueOf(argc, argv, i, "--reach-runs")) {
        options.reachRuns = count(v, "--reach-runs", true);
        options.reachByRuns = options.reachRuns > 0;
    } else if (const char* v = valueOf(argc, argv, i, "--reach-firings")) {
        options.reachFirings = count(v, "--reach-firings", false);
    } else {
        return false;
    }
    return true;
}

}  // namespace quorvel
