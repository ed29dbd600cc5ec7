// quorvel: converts one XGMML signalling network into a network of timed
// automata (standard output) and its property queries (standard error).
#include <ostream>

#include "driver/run.h"
#include "output/fd_output.h"

int main(int argc, char** argv) {
    quorvel::FdOutputBuffer stdoutBuffer(1);
    // Standard output is flushed before anything goes to standard error, so
    // the model precedes the queries when both streams share a file.
    quorvel::FdOutputBuffer stderrBuffer(2, 64 * 1024, &stdoutBuffer);
    std::ostream out(&stdoutBuffer);
    std::ostream err(&stderrBuffer);
    return quorvel::run(argc, argv, out, err);
}
