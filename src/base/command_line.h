// The one option parser of the programs other than the converter (whose
// command line is fixed): the same spellings, the same --help and
// --version, the same located error for a wrong argument in every one.
#pragma once

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel {

struct OptionSpec {
    const char* name;       // "--runs"; null for a heading line in the help
    const char* shortName;  // "-j", or null
    const char* value;      // the value's name in the help ("N"), or null for a flag
    const char* help;       // its text in the help ('\n' starts a continuation line);
                            // null for an option the help does not list
};

// An argument as read: an option with its value, or an operand.
struct Argument {
    const OptionSpec* option;  // null for an operand
    const char* value;         // the option's value or the operand; null for a flag
    int index;                 // its place in argv, for a located error

    // Whether this is the option of that long name.
    bool is(const char* name) const;
};

// A wrong command line: what is wrong, and at which argument (its index
// in argv; 0 when it is no one argument, as for one that is missing).
class ArgumentError : public std::runtime_error {
public:
    ArgumentError(int index, const std::string& message) : std::runtime_error(message), index_(index) {}
    int index() const { return index_; }

private:
    int index_;
};

// What --help prints around the options, each part empty or whole lines:
// the usage, what the program does, its operands laid out like the
// options, and after them the exit statuses and the like.
struct ProgramText {
    const char* name;  // "quorvel-check"
    const char* usage;
    const char* about;
    const char* operands;
    const char* epilogue;
};

enum class Request { Run, Help, Version };

struct CommandLine {
    Request request = Request::Run;
    std::vector<Argument> arguments;  // in the order given
};

// Reads argv[1..argc) against `options`. An option is "--name VALUE",
// "--name=VALUE", "-x VALUE" or "-xVALUE"; "--" ends the options, and a
// lone "-" is an operand. -h, --help and --version, anywhere before "--",
// ask for the help or the version instead of a run. Throws ArgumentError
// at an unknown option, a value given to a flag, or a value missing.
CommandLine readCommandLine(int argc, char** argv, const std::vector<OptionSpec>& options);

// The usage, `about`, every listed option (with --help and --version) and
// the epilogue.
void writeHelp(std::ostream& out, const ProgramText& text, const std::vector<OptionSpec>& options);

// "NAME (quorvel) VERSION".
void writeVersion(std::ostream& out, const ProgramText& text);

// Answers a --help or --version request on `out`, flushed: true when
// there was one, so that the caller ends with its success status, or its
// output failure's when `out` failed.
bool answerRequest(const CommandLine& line, std::ostream& out, const ProgramText& text,
                   const std::vector<OptionSpec>& options);

// The one located diagnostic, "NAME: argument N: error: MESSAGE" (or
// "NAME: error: MESSAGE" when no one argument is at fault), then the usage;
// flushed.
void reportArgumentError(std::ostream& err, const ProgramText& text, const ArgumentError& error);

// `text` in double quotes, its unprintable bytes escaped: how an argument
// is quoted in an error.
std::string quotedArgument(const std::string& text);

// An option's value as a whole number, decimal digits only: throws
// ArgumentError ("NAME needs a [positive ]whole number, not "VALUE"") for
// anything else, and for 0 unless `zeroAllowed`.
std::uint64_t wholeNumberArgument(const Argument& a, bool zeroAllowed);

}  // namespace quorvel
