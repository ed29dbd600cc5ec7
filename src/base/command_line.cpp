/*
 * Splits argv into Arguments matched against a program's OptionSpec table, and writes the help,
 * version and argument-error text from the same table. readCommandLine comes first. answerRequest
 * then handles --help or --version; otherwise the caller interprets each Argument, using
 * wholeNumberArgument and quotedArgument for values and messages. reportArgumentError prints any
 * ArgumentError thrown along the way. --help and --version are built in and matched before the
 * table.
 */
#include "base/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/diagnostic.h"
#include "base/printable.h"
#include "base/version.h"

namespace quorvel {
namespace {

const OptionSpec helpOption{"--help", "-h", nullptr, "print this help"};
const OptionSpec versionOption{"--version", nullptr, nullptr, "print the version"};

// Where an option's text begins in the help, as in the programs' old help.
constexpr std::size_t helpColumn = 20;

// Nameless entries are headings and are skipped. With duplicate names the first entry wins.
const OptionSpec* findLong(std::string_view name, const std::vector<OptionSpec>& options) {
    for (const OptionSpec& o : options)
        if (o.name && name == o.name) return &o;
    return nullptr;
}

// Names include the dash, as in "-j".
const OptionSpec* findShort(std::string_view name, const std::vector<OptionSpec>& options) {
    for (const OptionSpec& o : options)
        if (o.name && o.shortName && name == o.shortName) return &o;
    return nullptr;
}

// A label such as "  -j N, --jobs N" (15 bytes) is padded out to column 20. A label of 20 bytes or
// more ends its line, and its help starts on the next line, indented.
void writeOption(std::ostream& out, const OptionSpec& o) {
    std::string label = "  ";
    if (o.shortName) label += std::string(o.shortName) + (o.value ? std::string(" ") + o.value : "") + ", ";
    label += o.name;
    if (o.value) label += std::string(" ") + o.value;
    const std::string indent(helpColumn, ' ');
    out << label;
    if (label.size() < helpColumn) out << std::string(helpColumn - label.size(), ' ');
    else out << '\n' << indent;
    for (const char* c = o.help; *c; ++c) {
        out << *c;
        if (*c == '\n') out << indent;
    }
    out << '\n';
}

}  // namespace

// Positional arguments have a null option, so they never match.
bool Argument::is(const char* name) const { return option && std::strcmp(option->name, name) == 0; }

CommandLine readCommandLine(int argc, char** argv, const std::vector<OptionSpec>& options) {
    CommandLine line;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Anything not starting with '-', a lone "-", and everything after "--" are operands with
        // no option.
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            line.arguments.push_back(Argument{nullptr, argv[i], i});
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        // Parsing stops here, so arguments after --help are never read and cannot fail; a bad
        // option before it has already thrown.
        if (arg == helpOption.name || arg == helpOption.shortName) {
            line.request = Request::Help;
            return line;
        }
        if (arg == versionOption.name) {
            line.request = Request::Version;
            return line;
        }
        const bool isLong = arg[1] == '-';
        const std::size_t equals = isLong ? arg.find('=') : std::string_view::npos;
        // "--runs=5" gives the name "--runs"; "-j4" gives the name "-j", with "4" as its value
        // below.
        const std::string_view name = isLong ? arg.substr(0, equals) : arg.substr(0, 2);
        const OptionSpec* known = isLong ? findLong(name, options) : findShort(name, options);
        // A short flag takes nothing after it: "-hx" is no option of ours.
        if (!known || (!isLong && !known->value && arg.size() > 2))
            throw ArgumentError(i, "unknown option " + quotedArgument(std::string(arg)));
        const std::string spelled = quotedArgument(std::string(name));
        if (!known->value) {
            if (equals != std::string_view::npos) throw ArgumentError(i, "option " + spelled + " takes no value");
            line.arguments.push_back(Argument{known, nullptr, i});
        } else if (equals != std::string_view::npos) {
            // The value points into argv just past '=', so "--csv=" yields an empty value.
            line.arguments.push_back(Argument{known, argv[i] + equals + 1, i});
        } else if (!isLong && arg.size() > 2) {
            line.arguments.push_back(Argument{known, argv[i] + 2, i});
        } else if (i + 1 < argc) {
            // The next argument is taken even if it starts with '-', so "--seed -3" reaches
            // wholeNumberArgument, which refuses the sign. The index stays the option's, so errors
            // point at the option.
            line.arguments.push_back(Argument{known, argv[i + 1], i});
            ++i;
        } else {
            throw ArgumentError(i, "option " + spelled + " needs a value (" + std::string(name) + " " + known->value + ")");
        }
    }
    return line;
}

void writeHelp(std::ostream& out, const ProgramText& text, const std::vector<OptionSpec>& options) {
    out << text.usage;
    if (*text.about) out << text.about << '\n';
    out << text.operands;
    bool ownListed = false;
    // listOwn prints --help and --version once: before the first heading, or after all options
    // when the table has no heading.
    auto listOwn = [&] {
        if (ownListed) return;
        writeOption(out, helpOption);
        writeOption(out, versionOption);
        ownListed = true;
    };
    for (const OptionSpec& o : options) {
        if (!o.name) {
            // --help and --version close the first group, the program's own.
            listOwn();
            out << '\n' << o.help << '\n';
        } else if (o.help) {
            writeOption(out, o);
        }
    }
    listOwn();
    if (*text.epilogue) out << '\n' << text.epilogue;
}

void writeVersion(std::ostream& out, const ProgramText& text) {
    out << text.name << " (quorvel) " << quorvelVersion() << '\n';
}

bool answerRequest(const CommandLine& line, std::ostream& out, const ProgramText& text,
                   const std::vector<OptionSpec>& options) {
    if (line.request == Request::Run) return false;
    if (line.request == Request::Help) writeHelp(out, text, options);
    else writeVersion(out, text);
    out.flush();
    return true;
}

void reportArgumentError(std::ostream& err, const ProgramText& text, const ArgumentError& error) {
    // Index 0 means no particular argument; the usage line follows either way.
    if (error.index() > 0)
        reportAt(err, text.name, "argument " + std::to_string(error.index()), Severity::Error, error.what());
    else
        report(err, text.name, nullptr, nullptr, Severity::Error, error.what());
    err << text.usage;
    err.flush();
}

std::string quotedArgument(const std::string& text) { return "\"" + printable(text) + "\""; }

std::uint64_t wholeNumberArgument(const Argument& a, bool zeroAllowed) {
    const std::string value = a.value;
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(a.value, &end, 10);
    // strtoull accepts a leading '-' and negates the result, so "-1" would become a huge number;
    // the sign check refuses it instead. The empty check covers "", where end is already at the
    // terminator. errno catches overflow such as 99999999999999999999.
    if (value.empty() || *end || errno || value[0] == '-' || value[0] == '+' || (n == 0 && !zeroAllowed))
        throw ArgumentError(a.index, std::string(a.option->name) + " needs a " + (zeroAllowed ? "" : "positive ") +
                                         "whole number, not " + quotedArgument(value));
    return n;
}

}  // namespace quorvel
