// The release all programs report with --version: the project's version,
// set once in CMakeLists.txt.
#pragma once

namespace quorvel {

const char* quorvelVersion();

}  // namespace quorvel
