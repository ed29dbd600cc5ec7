// libFuzzer entry point for quorvel-verify's reader and engine: any broken
// invariant is a crash, so the fuzzer keeps the input as an artifact.
#include <cstdio>
#include <cstdlib>

#include "verify_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvel::fuzz::CaseResult result = quorvel::fuzz::runVerifyCase(data, size);
    if (!result.failure.empty()) {
        std::fprintf(stderr, "invariant broken (status %d): %s\nstandard error was:\n%s\n", result.status,
                     result.failure.c_str(), result.err.c_str());
        std::abort();
    }
    return 0;
}
