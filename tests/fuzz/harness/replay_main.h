// The one replay loop of the fuzz targets' corpora in the ordinary test
// suite: every file of the given directories, then generated inputs too
// large to keep as files, each through the target's fuzz case.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_case.h"

namespace quorvel::fuzz {

struct Generated {
    const char* name;
    std::string text;
    int status;               // the status the case must end with
    const char* diagnostic;   // a part of its diagnostic, or null
};

using RunCase = CaseResult (*)(const std::uint8_t* data, std::size_t size);

inline int replay(int argc, char** argv, RunCase runCase, const std::vector<Generated>& generated) {
    namespace fs = std::filesystem;
    auto runText = [&](const std::string& text) {
        return runCase(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        std::size_t before = files.size();
        for (const auto& entry : fs::directory_iterator(argv[i]))
            if (entry.is_regular_file()) files.push_back(entry.path());
        if (files.size() == before) {
            std::fprintf(stderr, "no cases in %s\n", argv[i]);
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

    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(in), {});
        record(file.string(), runText(text).failure);
    }
    for (const Generated& c : generated) {
        CaseResult result = runText(c.text);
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

}  // namespace quorvel::fuzz
