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
#include "replay_main.h"

namespace fs = std::filesystem;

namespace {

using quorvel::fuzz::Generated;

// For example, repeat("<a>", 3) is "<a><a><a>", and an n of 0 gives an empty text.
std::string repeat(const std::string& piece, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += piece;
    return s;
}

// Builds a one-template model whose single location loops to itself under `guard`, with
// `declaration` as its global declarations. The guard sits inside XML, so && must be written
// &amp;&amp; and > as &gt;.
std::string model(const std::string& declaration, const std::string& guard) {
    return "<nta><declaration>" + declaration + "</declaration><template><name>T</name><location id=\"a\"/>"
           "<init ref=\"a\"/><transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"guard\">" + guard +
           "</label></transition></template><system>system T;</system></nta>";
}

// Each case fixes its status and a piece of its diagnostic. A conjunction of 500 terms must still
// convert with status 0. Chains of 20000 && or + terms must fail on the 1000-level limit, while
// 100000 parentheses or negations fail on the 200-level one.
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

}  // namespace

// The directories named on the command line are replayed first; replay returns 1 if any of them
// holds no regular file or if any case fails.
int main(int argc, char** argv) { return quorvel::fuzz::replay(argc, argv, quorvel::fuzz::runVerifyCase, generatedCases()); }
