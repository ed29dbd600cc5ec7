// Two conversions in one process share nothing: each pair of runs, made one
// after the other with the same state holder, gives what the same runs give
// in fresh processes of the program.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/quorvel/run.h"
#include "test_support.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

struct Step {
    std::string network;      // the input's bytes
    bool templates = true;    // whether templates/ holds the shipped files
};

struct Outcome {
    int status;
    std::string out;
    std::string err;
    bool operator==(const Outcome& o) const { return status == o.status && out == o.out && err == o.err; }
    bool operator!=(const Outcome& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "status " << o.status << ", " << o.out.size() << " bytes out, stderr:\n" << o.err;
}

// A missing template's diagnostic names the installed templates' folder
// beside the running program, which is this test here and quorvel in a
// fresh process: that folder is left out of the comparison.
std::string withoutProgramsFolder(const std::string& err) {
    static const std::regex folder("(beside this program, in |an installed copy of the templates is in )[^:]*:");
    return std::regex_replace(err, folder, "$1FOLDER:");
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A two-reactant network; `settings` goes into its graph element.
std::string network(const std::string& settings) {
    return "<graph>" + settings +
           R"(<node label="A" id="a"><att name="canonicalName" value="A"/><att name="initialConcentration" value="3"/>)"
           R"(<att name="levels" value="9"/><att name="levels scale factor" value="1"/></node>)"
           R"(<node label="B" id="b"><att name="canonicalName" value="B-1"/><att name="initialConcentration" value="0"/>)"
           R"(<att name="levels" value="9"/><att name="levels scale factor" value="2"/></node>)"
           R"(<edge source="a" target="b" id="e"><att name="k" value="0.5"/><att name="scenario" value="1"/>)"
           R"(<att name="increment" value="1"/><graphics cy:targetArrow="6"/></edge></graph>)";
}

struct Sequence {
    const char* what;
    Step first;
    Step second;
};

std::ostream& operator<<(std::ostream& os, const Sequence& s) { return os << s.what; }

class TwoRunsTest : public ::testing::TestWithParam<Sequence> {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "quorvel-two-runs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }

    static void prepare(const Step& step) {
        std::ofstream("input.xgmml", std::ios::binary | std::ios::trunc) << step.network;
        fs::remove_all("templates");
        if (step.templates) fs::copy(fs::path(QUORVEL_SOURCE_DIR) / "templates", "templates");
    }

    static Outcome inProcess(const Step& step, std::optional<Conversion>& state) {
        prepare(step);
        std::string program = "quorvel", input = "input.xgmml";
        char* argv[] = {program.data(), input.data(), nullptr};
        std::ostringstream out, err;
        int status = run(2, argv, out, err, state);
        return {status, out.str(), withoutProgramsFolder(err.str())};
    }

    static Outcome inFreshProcess(const Step& step) {
        prepare(step);
        std::string command = std::string("'") + QUORVEL_BINARY + "' input.xgmml >out 2>err";
        int raw = std::system(command.c_str());
        int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return {status, readFile("out"), withoutProgramsFolder(readFile("err"))};
    }

    fs::path previous_;
    fs::path dir_;
};

TEST_P(TwoRunsTest, eachRunGivesWhatAFreshProcessGives) {
    const Sequence& s = GetParam();
    Outcome first = inFreshProcess(s.first);
    Outcome second = inFreshProcess(s.second);

    std::optional<Conversion> state;
    EXPECT_EQ(inProcess(s.first, state), first);
    EXPECT_EQ(inProcess(s.second, state), second);
    EXPECT_NE(first, second) << "the table row shows nothing";
}

// Node A loses its name, so the conversion stops at the first reaction.
std::string unnamed() {
    std::string text = network("");
    std::string name = R"(<att name="canonicalName" value="A"/>)";
    return text.replace(text.find(name), name.size(), "");
}

const std::string slow = R"(<att name="seconds per point" value="2"/><att name="time scale factor" value="30"/>)";

INSTANTIATE_TEST_SUITE_P(
    Sequences, TwoRunsTest,
    ::testing::Values(Sequence{"ok then ok with other time settings", {network("")}, {network(slow)}},
                      Sequence{"parse failure then ok", {"<graph><node></graph>"}, {network(slow)}},
                      Sequence{"network failure then ok", {unnamed()}, {network("")}},
                      Sequence{"ok then a missing template", {network(slow)}, {network(""), false}}),
    rowName<Sequence>);

}  // namespace
}  // namespace quorvel::test
