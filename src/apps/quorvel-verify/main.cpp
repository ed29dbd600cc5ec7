// quorvel-verify: reads a model as quorvel writes it and answers its
// reachability queries exactly.
#include <ostream>

#include "apps/quorvel-verify/run.h"
#include "base/fd_output.h"

int main(int argc, char** argv) {
    quorvel::FdOutputBuffer stdoutBuffer(1);
    // Answers come before a diagnostic that follows them when both streams
    // share a file.
    quorvel::FdOutputBuffer stderrBuffer(2, 64 * 1024, &stdoutBuffer);
    std::ostream out(&stdoutBuffer);
    std::ostream err(&stderrBuffer);
    return quorvel::runVerify(argc, argv, out, err);
}
