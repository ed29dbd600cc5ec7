// One fuzz case run through the whole conversion, in process, with the
// invariants every run must keep. The libFuzzer target and the replay test
// both call this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel::fuzz {

struct CaseResult {
    int status = -1;
    std::string out;
    std::string err;
    std::string failure;  // the first broken invariant; empty when all hold
};

// Writes the case's network (as "network.xgmml") and templates into the
// private working directory, empties the registries, converts, and checks:
// the status is 0 or 2..5; a failed run leaves standard output empty and
// writes exactly one "quorvel: ...error: ..." line; a successful one writes
// the header, the declaration and a closing ";</system></nta>", and ends
// the queries with the simulation query; the nesting scan agrees with
// the parser; and quorvel-import keeps its invariants on the same network
// (import_check.h).
CaseResult runCase(const std::uint8_t* data, std::size_t size);

}  // namespace quorvel::fuzz
