/*
 * Tests readCommandLine, writeHelp and reportArgumentError against one shared option table.
 * readAll flattens each reading into one string, so a table of cases can compare whole readings at
 * once, including the argument index that each value or error is tied to.
 */
#include "base/command_line.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// The entry with neither a name nor a short name is a group heading in the help. The last entry
// has no help text, and the expected help below shows no line for it.
const std::vector<OptionSpec> options = {
    {"--werror", nullptr, nullptr, "a flag"},
    {"--runs", nullptr, "N", "a value"},
    {"--jobs", "-j", "N", "a value with a short name"},
    {nullptr, nullptr, nullptr, "Second group:"},
    {"--quiet", "-q", nullptr, "a short flag"},
    {"--network", nullptr, "NAME", nullptr},
};

// Each argument read, as "NAME=VALUE@INDEX" ("=VALUE" only for a value,
// a bare "VALUE@INDEX" for an operand), or "help", "version", or the
// error as "error@INDEX: MESSAGE".
std::string readAll(std::vector<std::string> words) {
    // argv[0] is the program name, so the first word is index 1, as in the @1 of the expected
    // readings. The words are taken by value, so each &w[0] stays valid while the reading is made.
    std::vector<char*> argv{const_cast<char*>("prog")};
    for (std::string& w : words) argv.push_back(&w[0]);
    try {
        CommandLine line = readCommandLine(static_cast<int>(argv.size()), argv.data(), options);
        if (line.request == Request::Help) return "help";
        if (line.request == Request::Version) return "version";
        std::string s;
        for (const Argument& a : line.arguments) {
            if (!s.empty()) s += ' ';
            if (a.option) s += a.option->name;
            // An operand has no option, so only its value is written, with no '=' before it.
            if (a.value) s += std::string(a.option ? "=" : "") + a.value;
            s += "@" + std::to_string(a.index);
        }
        return s;
    } catch (const ArgumentError& e) {
        // The error carries the index of the word it blames.
        return "error@" + std::to_string(e.index()) + ": " + e.what();
    }
}

TEST(CommandLine, readsEverySpellingAndRefusesWhatIsWrong) {
    struct Case {
        std::vector<std::string> words;
        const char* read;
    };
    // Help or version wins over an earlier operand and over a later unknown option. After "--"
    // every word is an operand, and a lone "-" is one too. Unprintable bytes in a word are shown
    // escaped, as \x01.
    const Case cases[] = {
        {{"net.xgmml", "--werror"}, "net.xgmml@1 --werror@2"},
        {{"--runs", "5", "--runs=7", "--runs="}, "--runs=5@1 --runs=7@3 --runs=@4"},
        {{"-j", "4", "-j8", "--jobs", "2"}, "--jobs=4@1 --jobs=8@3 --jobs=2@4"},
        // A value is taken as it is, also when it looks like an option.
        {{"--runs", "--werror"}, "--runs=--werror@1"},
        {{"-q", "--network", "n"}, "--quiet@1 --network=n@2"},
        {{"-", "--", "--werror", "-x"}, "-@1 --werror@3 -x@4"},
        {{""}, "@1"},
        {{"a", "--help", "--bogus"}, "help"},
        {{"-h"}, "help"},
        {{"--version", "--help"}, "version"},
        {{"--", "--help"}, "--help@2"},
        {{"a", "--bogus"}, "error@2: unknown option \"--bogus\""},
        {{"--bogus=1"}, "error@1: unknown option \"--bogus=1\""},
        {{"-x"}, "error@1: unknown option \"-x\""},
        {{"-qx"}, "error@1: unknown option \"-qx\""},
        {{"--help=1"}, "error@1: unknown option \"--help=1\""},
        {{"--wer\x01"}, "error@1: unknown option \"--wer\\x01\""},
        {{"--werror=yes"}, "error@1: option \"--werror\" takes no value"},
        {{"a", "--runs"}, "error@2: option \"--runs\" needs a value (--runs N)"},
        {{"-j"}, "error@1: option \"-j\" needs a value (-j N)"},
    };
    for (const Case& c : cases) {
        std::string joined;
        // Brackets around each word show empty words in the failure message.
        for (const std::string& w : c.words) joined += " [" + w + "]";
        EXPECT_EQ(readAll(c.words), c.read) << joined;
    }
}

TEST(CommandLine, helpListsTheOptionsItsOwnLastInTheFirstGroup) {
    std::ostringstream out;
    // writeHelp adds the -h/--help and --version lines itself, at the end of the first group,
    // before the second group's heading.
    writeHelp(out, ProgramText{"prog", "Usage: prog FILE\n", "Does it.\n", "  FILE              the file\n", "End.\n"},
              options);
    EXPECT_EQ(out.str(),
              "Usage: prog FILE\n"
              "Does it.\n"
              "\n"
              "  FILE              the file\n"
              "  --werror          a flag\n"
              "  --runs N          a value\n"
              "  -j N, --jobs N    a value with a short name\n"
              "  -h, --help        print this help\n"
              "  --version         print the version\n"
              "\n"
              "Second group:\n"
              "  -q, --quiet       a short flag\n"
              "\n"
              "End.\n");
}

TEST(CommandLine, anErrorNamesItsArgumentThenTheUsage) {
    const ProgramText text{"prog", "Usage: prog FILE\n", "", "", ""};
    std::ostringstream err;
    reportArgumentError(err, text, ArgumentError(2, "unknown option \"-x\""));
    // Index 0 blames no single argument, so that report leaves out the "argument N:" part.
    reportArgumentError(err, text, ArgumentError(0, "no file given"));
    EXPECT_EQ(err.str(),
              "prog: argument 2: error: unknown option \"-x\"\nUsage: prog FILE\n"
              "prog: error: no file given\nUsage: prog FILE\n");
}

}  // namespace
}  // namespace quorvel::test
