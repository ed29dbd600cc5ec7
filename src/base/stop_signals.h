// Ctrl-C and the other ending signals, as every program that makes runs
// handles them. A handler reaches only static storage, so the flags are
// the process's own; each run is given them by pointer.
#pragma once

#include <atomic>

namespace quorvel {

// While runs are in progress the flag is Running and a Ctrl-C makes it
// Stopping: the runs end and the results cover those finished. Otherwise
// (Idle) a Ctrl-C ends the program as usual.
enum StopState : int { Idle = 0, Running = 1, Stopping = 2 };

// The process's flag, and whether a job of several parts (an experiment's
// conditions, a fit's evaluations) is under way, so that a Ctrl-C between
// two parts stops the job too.
std::atomic<int>& processStop();
std::atomic<bool>& processJobRunning();

// SIGINT as above; a second Ctrl-C, or one with nothing to stop, ends the
// process by the signal. SIGTERM and SIGHUP end it (unless the caller
// ignores them, as nohup does). Both remove the temporary paths first
// (temporary_paths.h). SIGXFSZ is ignored, so that a file size limit fails
// the write (EFBIG), which the run reports and cleans up after, instead of
// killing it mid-file.
void installStopSignals();

}  // namespace quorvel
