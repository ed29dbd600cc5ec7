// Runs gnuplot on a script sent to its standard input and copies what it
// draws, which it writes to its standard output, into a stream of ours: so
// every byte of a plot passes through a write that is checked, which
// gnuplot's own writes to a file are not (it exits 0 on a full disk).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace quorvel::stochastic {

struct GnuplotResult {
    int spawnError = 0;         // why gnuplot could not be started (ENOENT: not installed), else 0
    bool succeeded = false;     // gnuplot exited with status 0
    bool drawingFailed = false; // a write to the drawing failed, and gnuplot was stopped
    std::uint64_t bytes = 0;    // bytes of the drawing copied
    std::string messages;       // the start of what gnuplot said on its standard error
};

// `program` is looked up in PATH. Waits for gnuplot to end.
GnuplotResult runGnuplot(const std::string& program, const std::string& script, std::ostream& drawing);

}  // namespace quorvel::stochastic
