// One fuzz case of quorvel-verify: a model text and, after the separator,
// a query text, run in process with the invariants every run keeps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz_case.h"

namespace quorvel::fuzz {

// Writes the model (and the queries, when the case has the separator)
// into the private working directory and runs quorvel-verify with --trace
// and a small state budget. Checks: the status is 0 or 2..6; a status of
// 2, 3 or 5 writes exactly one "quorvel-verify: ...error: ..." line and
// nothing else, and so does 4 apart from the answers before an evaluation
// error; 0 and 6 write no diagnostic, and only answer lines; and, where
// the packed loop applies, the exact engine's two loops agree on every
// E<> and A[] query (tests/verify/loop_agreement.h).
CaseResult runVerifyCase(const std::uint8_t* data, std::size_t size);

}  // namespace quorvel::fuzz
