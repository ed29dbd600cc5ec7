#include "base/version.h"

// Passed by CMake from project(VERSION); a build without it says so
// rather than claiming a number.
#ifndef QUORVEL_VERSION
#define QUORVEL_VERSION "unknown"
#endif

namespace quorvel {

const char* quorvelVersion() { return QUORVEL_VERSION; }

}  // namespace quorvel
