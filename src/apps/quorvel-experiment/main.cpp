// quorvel-experiment: runs a network under conditions and writes tables
// and plots of what it does.
#include <ostream>

#include "apps/quorvel-experiment/run.h"
#include "base/fd_output.h"
#include "base/stop_signals.h"

int main(int argc, char** argv) {
    quorvel::installStopSignals();
    quorvel::FdOutputBuffer stdoutBuffer(1);
    quorvel::FdOutputBuffer stderrBuffer(2, 64 * 1024, &stdoutBuffer);
    std::ostream out(&stdoutBuffer);
    std::ostream err(&stderrBuffer);
    return quorvel::runExperiment(argc, argv, out, err, &quorvel::processStop(),
                                  // set while the conditions run: a Ctrl-C between two stops them all
                                  &quorvel::processJobRunning());
}
