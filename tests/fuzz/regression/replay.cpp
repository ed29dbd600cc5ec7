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

namespace fs = std::filesystem;

namespace {

struct Generated {
    const char* name;
    std::string text;
    int status;               // the status the case must end with
    const char* diagnostic;   // a part of its diagnostic, or null
};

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

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

quorvel::fuzz::CaseResult runText(const std::string& text) {
    return quorvel::fuzz::runCase(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        fs::path dir = argv[i];
        std::size_t before = files.size();
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file()) files.push_back(entry.path());
        if (files.size() == before) {
            std::fprintf(stderr, "no cases in %s\n", dir.c_str());
            return 1;
        }
    }
    std::sort(files.begin(), files.end());

    int passed = 0;
    int failed = 0;
    auto record = [&](const std::string& name, const std::string& failure) {
        if (failure.empty()) {
            ++passed;
            return;
        }
        ++failed;
        std::fprintf(stderr, "FAIL %s: %s\n", name.c_str(), failure.c_str());
    };

    for (const fs::path& file : files) record(file.string(), runText(readFile(file)).failure);

    for (const Generated& c : generatedCases()) {
        quorvel::fuzz::CaseResult result = runText(c.text);
        std::string failure = result.failure;
        if (failure.empty() && result.status != c.status)
            failure = "status " + std::to_string(result.status) + ", expected " + std::to_string(c.status) +
                      "; standard error: " + result.err;
        if (failure.empty() && c.diagnostic && result.err.find(c.diagnostic) == std::string::npos)
            failure = "the diagnostic lacks \"" + std::string(c.diagnostic) + "\": " + result.err;
        record(c.name, failure);
    }

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
