// Replays fuzz cases through the harness of the fuzzer, without libFuzzer,
// so that every compiler and the sanitizer build run them: each file of the
// given directories (the seed corpus and the kept regressions), then a few
// generated inputs too large to keep as files.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_case.h"
#include "replay_main.h"

namespace fs = std::filesystem;

namespace {

using quorvel::fuzz::Generated;

std::string nested(std::size_t levels, const std::string& before = "", const std::string& inner = "") {
    std::string text = before;
    for (std::size_t i = 0; i < levels; ++i) text += "<a>";
    text += inner;
    for (std::size_t i = 0; i < levels; ++i) text += "</a>";
    return text;
}

std::vector<Generated> generatedCases() {
    const char* tooDeep = "error: elements nested deeper than 1000 levels";
    return {
        // The parser recurses once per level: the deepest accepted nesting
        // must fit the stack in every build.
        {"1000 nested elements", nested(1000), 0, nullptr},
        {"1001 nested elements", nested(1001), 3, tooDeep},
        {"an empty-element tag inside 999 nested elements", nested(999, "", "<b/>"), 0, nullptr},
        {"an empty-element tag inside 1000 nested elements", nested(1000, "", "<b/>"), 3, tooDeep},
        {"200000 nested elements", nested(200000), 3, tooDeep},
        {"200000 nested elements after a DOCTYPE with an empty internal subset",
         nested(200000, "<!DOCTYPE a []>"), 3, tooDeep},
        {"200000 nested elements after a DOCTYPE with a nested internal subset",
         nested(200000, "<!DOCTYPE a [[]<!ENTITY x 'y'>]>"), 3, tooDeep},
        {"200000 nested elements inside a graph element", nested(200000, "<graph>"), 3, tooDeep},
    };
}

}  // namespace

int main(int argc, char** argv) { return quorvel::fuzz::replay(argc, argv, quorvel::fuzz::runCase, generatedCases()); }
