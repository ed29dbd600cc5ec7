// The checker on a fuzz case's network, beside the converter: it must
// read what the converter reads and agree on where the converter stops.
#pragma once

#include <string>

#include "fuzz_case.h"

namespace quorvel::fuzz {

struct CheckerResult {
    int status = -1;
    std::string out;
};

// Checks `input` (a file in the working directory) with quorvel-check.
CheckerResult runChecker(const char* input);

// The first broken invariant, or empty: the status is 0, 3, 4 or 5; every
// line is a "quorvel-check: " finding or note, and the last the summary
// that counts them; an input the converter cannot parse the checker cannot
// either, at the same place; a network the converter stops on has exactly
// one error marked as where it stops, at the converter's place, and one it
// converts has none.
std::string compareWithChecker(const CaseResult& conversion, const CheckerResult& checker);

}  // namespace quorvel::fuzz
