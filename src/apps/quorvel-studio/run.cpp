/*
 * Reads the options, then works out the folder to serve and the network to open first. It finds
 * the page's files beside the executable and builds the server. The first network is opened before
 * the port is bound, so an unreadable file fails before anything listens. Once bound, the address
 * is printed (and a browser opened if there is a display), and `started` is handed the server
 * before serve blocks until the server is stopped. Failures here are reported without a file
 * position and mapped to a status by studioStatus.
 */
#include "apps/quorvel-studio/run.h"

#include <spawn.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "apps/quorvel-studio/exit_status.h"
#include "base/command_line.h"
#include "base/diagnostic.h"
#include "base/failure.h"
#include "experiment/template_folder.h"
#include "studio/studio_server.h"

#ifndef QUORVEL_SHARE_FROM_BINDIR
// Relative to the executable's folder; a build may define it otherwise.
#define QUORVEL_SHARE_FROM_BINDIR "../share/quorvel"
#endif

// Passed to posix_spawnp so the browser gets this process's environment.
extern char** environ;

namespace quorvel {
namespace {

namespace fs = std::filesystem;

constexpr const char* program = "quorvel-studio";

const ProgramText text{
    program,
    "Usage: quorvel-studio [NETWORK.xgmml] [--port P] [--no-browser]\n",
    "Serves a page on 127.0.0.1 that draws a network as it was drawn, runs it,\n"
    "answers its queries and compares it with data. Ctrl-C ends it.\n",
    "  NETWORK.xgmml     the network to open first; the page may open the other\n"
    "                    files of its folder (of the working directory without it)\n",
    "Exit status: 0 ended by Ctrl-C or a termination signal, 1 usage, 2 the network\n"
    "cannot be read or the port cannot be bound, 4 the network is too large,\n"
    "5 the page's files are missing or an internal error.\n",
};

const std::vector<OptionSpec> studioOptions = {
    {"--port", nullptr, "P", "listen on this port of 127.0.0.1 (default 0: any free port)"},
    {"--no-browser", nullptr, nullptr, "print the address only; do not open a browser"},
};

// Port 0 is passed on to the server as is, and the help text calls it "any free port".
struct Options {
    const char* network = nullptr;
    int port = 0;
    bool browser = true;
};

Options readOptions(const CommandLine& line) {
    Options o;
    for (const Argument& a : line.arguments) {
        if (a.is("--port")) {
            char* end = nullptr;
            // Refused when empty, when followed by other characters, or when outside 0 to 65535.
            // For example, "80x" stops at 'x', and "99999999999999999999" saturates above 65535,
            // so both are refused.
            const long port = std::strtol(a.value, &end, 10);
            if (!*a.value || *end || port < 0 || port > 65535)
                throw ArgumentError(a.index, "--port needs a port number from 0 to 65535, not " + quotedArgument(a.value));
            o.port = static_cast<int>(port);
        } else if (a.is("--no-browser")) {
            o.browser = false;
        } else if (o.network) {
            // The first operand is the network, and a second one is refused.
            throw ArgumentError(a.index, "one network at most; what is " + quotedArgument(a.value) + "?");
        } else {
            o.network = a.value;
        }
    }
    return o;
}

// The installed data beside the program, or a build tree's share/ beside it.
fs::path shareDir() {
    // Errors are ignored here: if the link cannot be read, `exe` is empty and both candidates
    // become paths relative to the working directory.
    std::error_code ignored;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ignored);
    // The first folder that holds studio/index.html wins, and it is tried beside the executable
    // before the configured relative path.
    for (const fs::path& dir : {exe.parent_path() / "share/quorvel", exe.parent_path() / QUORVEL_SHARE_FROM_BINDIR})
        if (fs::is_regular_file(dir / "studio/index.html", ignored)) return dir.lexically_normal();
    // The message names the second candidate, resolved, as the place where the files were looked
    // for.
    throw Failure(FailureCause::Internal, "the page's files are not beside the program, in " +
                                              (exe.parent_path() / QUORVEL_SHARE_FROM_BINDIR / "studio").lexically_normal().string());
}

void openBrowser(const std::string& url, std::ostream& err) {
    // Without an X or Wayland display, no browser is tried and nothing is reported; the printed
    // address is then the only way in.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
    pid_t pid;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    // posix_spawnp searches PATH for xdg-open. Only a failure to start it is reported, and only as
    // a note, since the address is already printed.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        report(err, program, nullptr, nullptr, Severity::Note, "no browser could be opened: open the address above");
}

}  // namespace

int runStudio(int argc, char** argv, std::ostream& out, std::ostream& err,
              const std::function<void(studio::StudioServer&)>& started) {
    Options options;
    try {
        CommandLine line = readCommandLine(argc, argv, studioOptions);
        if (answerRequest(line, out, text, studioOptions)) return out ? 0 : studioStatus(FailureCause::Output);
        options = readOptions(line);
    } catch (const ArgumentError& e) {
        reportArgumentError(err, text, e);
        return studioStatus(FailureCause::Usage);
    }
    try {
        studio::StudioOptions s;
        std::string first;
        std::error_code error;
        if (options.network) {
            // Made absolute, so the served folder is the file's own folder and the page opens the
            // file by its bare name.
            const fs::path path = fs::absolute(options.network, error);
            s.folder = path.parent_path().string();
            first = path.filename().string();
        } else {
            s.folder = fs::current_path(error).string();
        }
        const fs::path share = shareDir();
        s.pageDir = (share / "studio").string();
        s.port = options.port;
        s.templates = findTemplateFolder();
        studio::StudioServer server(s);
        // Opened before binding, so an unreadable or oversized network ends the run before a port
        // is taken.
        if (!first.empty()) server.open(first);
        server.bind();
        // std::endl flushes, so the address shows at once even when output goes to a pipe.
        out << program << ": serving " << (first.empty() ? s.folder : first) << " at " << server.address() << std::endl;
        if (options.browser) openBrowser(server.address(), err);
        // This is where the caller's signal watcher gets the server it will stop.
        started(server);
        // Blocks until the server is stopped; a return from here ends with status 0.
        server.serve();
        return 0;
    } catch (const Failure& e) {
        // Failures before serving have no file position, so only the message is printed.
        report(err, program, nullptr, nullptr, Severity::Error, e.what());
        return studioStatus(e.cause());
    } catch (const std::bad_alloc&) {
        report(err, program, nullptr, nullptr, Severity::Error, "out of memory");
        return studioStatus(FailureCause::OutOfMemory);
    } catch (const std::exception& e) {
        report(err, program, nullptr, nullptr, Severity::Error, std::string("internal error: ") + e.what());
        return studioStatus(FailureCause::Internal);
    }
}

}  // namespace quorvel
