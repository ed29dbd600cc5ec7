// Replays quorvel-verify's fuzz corpus through its fuzz case, without
// libFuzzer, in the ordinary test suite: each file of the given
// directories, then generated inputs too large to keep as files.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "verify_case.h"

namespace fs = std::filesystem;

namespace {

// One generated input, with the status its case must end with and a piece of text its standard
// error must contain; a null diagnostic skips that check.
struct Generated {
    const char* name;
    std::string text;
    int status;
    const char* diagnostic;
};

// Joins n copies of piece; for example, repeat("<a>", 2) gives "<a><a>", and n of 0 gives an empty
// string.
std::string repeat(const std::string& piece, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += piece;
    return s;
}

// Builds a model whose one template T has a single location a, starts in it and has one transition
// from a to a, guarded by `guard`. The guard goes into XML text, so '&' and '>' must be written as
// &amp; and &gt;.
std::string model(const std::string& declaration, const std::string& guard) {
    return "<nta><declaration>" + declaration + "</declaration><template><name>T</name><location id=\"a\"/>"
           "<init ref=\"a\"/><transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"guard\">" + guard +
           "</label></transition></template><system>system T;</system></nta>";
}

// Depth limits: 200000 nested elements must end with status 3, while deep parentheses or negations
// must end with status 4 at 200 levels. A 5000-letter name must also end with status 4. A
// conjunction of 500 terms passes with status 0, but one of 20000 terms, like a sum of 20000
// terms, ends with status 4 and the 1000-level diagnostic.
std::vector<Generated> generatedCases() {
    return {
        {"200000 nested elements", repeat("<a>", 200000) + repeat("</a>", 200000), 3, "nested deeper than 1000 levels"},
        {"a guard nested 100000 parentheses deep", model("int x;", repeat("(", 100000) + "x" + repeat(")", 100000)), 4,
         "nested deeper than 200 levels"},
        {"a guard of 100000 negations", model("int x;", repeat("!", 100000) + "x"), 4, "nested deeper than 200 levels"},
        {"a name of 5000 letters", model("int " + std::string(5000, 'a') + ";", "true"), 4, "longer than 4000"},
        {"a conjunction of 500 terms", model("int x;", "x == 0" + repeat(" &amp;&amp; x == 0", 499)), 0, nullptr},
        {"a conjunction of 20000 terms", model("int x;", "x == 0" + repeat(" &amp;&amp; x == 0", 19999)), 4,
         "nested deeper than 1000 levels"},
        {"a sum of 20000 terms", model("int x;", "x" + repeat(" + x", 19999) + " &gt; 0"), 4, "nested deeper than 1000 levels"},
    };
}

// Read in binary mode, so the case gets the file's bytes with no newline translation; a file that
// cannot be opened gives an empty text.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Passes the text's bytes and size, without a terminating null byte.
quorvel::fuzz::CaseResult runText(const std::string& text) {
    return quorvel::fuzz::runVerifyCase(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace

// Collects the regular files of each directory given. A directory without any ends the run with
// status 1 before any case runs; with no arguments, only the generated cases run.
int main(int argc, char** argv) {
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
    // Sorted so that the order of runs and reports does not depend on the order in which
    // directory_iterator yields entries, which is unspecified.
    std::sort(files.begin(), files.end());

    int passed = 0, failed = 0;
    // An empty failure counts as a pass; any other text is printed with the case's name.
    auto record = [&](const std::string& name, const std::string& failure) {
        if (failure.empty()) {
            ++passed;
            return;
        }
        ++failed;
        std::fprintf(stderr, "FAIL %s: %s\n", name.c_str(), failure.c_str());
    };
    // Corpus files are judged only by the failure their case reports itself; their status and
    // diagnostic are not checked.
    for (const fs::path& file : files) record(file.string(), runText(readFile(file)).failure);
    for (const Generated& c : generatedCases()) {
        quorvel::fuzz::CaseResult result = runText(c.text);
        // The checks run in order: the case's own failure, then the status, then the diagnostic.
        // Only the first one that fails is recorded.
        std::string failure = result.failure;
        if (failure.empty() && result.status != c.status)
            failure = "status " + std::to_string(result.status) + ", expected " + std::to_string(c.status) + ": " + result.err;
        if (failure.empty() && c.diagnostic && result.err.find(c.diagnostic) == std::string::npos)
            failure = "the diagnostic lacks \"" + std::string(c.diagnostic) + "\": " + result.err;
        record(c.name, failure);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    // Exits with 1 if any case failed, so the test suite marks the run as failed.
    return failed == 0 ? 0 : 1;
}
