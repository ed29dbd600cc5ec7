// One studio session, from the command line to the exit status. Everything
// it can fail with before serving is caught here, and only here, to be
// printed.
#pragma once

#include <functional>
#include <ostream>

namespace quorvel {

namespace studio {
class StudioServer;
}

// Serves until `started`'s server is stopped (the caller's signal watcher
// stops it). `started` is called once the address is printed.
int runStudio(int argc, char** argv, std::ostream& out, std::ostream& err,
              const std::function<void(studio::StudioServer&)>& started);

}  // namespace quorvel
