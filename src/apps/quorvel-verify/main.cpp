// quorvel-verify: reads a model as quorvel writes it and answers its
// reachability queries exactly.
#include <cstdint>
#include <limits>
#include <ostream>

#include "apps/quorvel-verify/run.h"
#include "base/fd_output.h"
#include "base/memory_limit.h"
#include "base/stop_signals.h"
#include "verify/stochastic/run_options.h"

int main(int argc, char** argv) {
    quorvel::installStopSignals();
    // Memory that runs out is then a message and status 5, not the kernel's kill.
    quorvel::limitMemoryToAvailable();
    quorvel::FdOutputBuffer stdoutBuffer(1);
    // Answers come before a diagnostic that follows them when both streams
    // share a file.
    quorvel::FdOutputBuffer stderrBuffer(2, 64 * 1024, &stdoutBuffer);
    std::ostream out(&stdoutBuffer);
    std::ostream err(&stderrBuffer);
    // As the converter does: the process ends right after the run, and
    // releasing the compiled model (per process its locations, programs
    // and names: millions of small blocks at 100,000 reactions) would take
    // a tenth of the run for memory the system takes back at once anyway. A
    // static keeps it reachable, so no leak is reported.
    static auto* kept = new quorvel::VerifyKept;
    return quorvel::runVerify(argc, argv, out, err, &quorvel::processStop(), std::numeric_limits<std::uint64_t>::max(), kept);
}
