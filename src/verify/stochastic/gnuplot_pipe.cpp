/*
 * Starts an external program with the script on its standard input, copies its standard output to
 * the drawing stream, and keeps the start of its error output. A single poll loop over nonblocking
 * descriptors sends the script and reads both outputs in turn, so neither side stalls when a
 * buffer fills. The result carries the spawn error, the bytes drawn, the kept messages, and
 * whether drawing failed or the child exited with status 0.
 */
#include "verify/stochastic/gnuplot_pipe.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorvel::stochastic {
namespace {

// Enough of gnuplot's messages to quote the first; the rest is read and
// dropped so that gnuplot never blocks on them.
constexpr std::size_t keptMessages = 64 * 1024;

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

GnuplotResult runGnuplot(const std::string& program, const std::string& script, std::ostream& drawing) {
    GnuplotResult result;
    // The script goes through a socket, whose send() can refuse SIGPIPE
    // when gnuplot ends before reading it all; a pipe would raise it.
    int input[2] = {-1, -1}, output[2] = {-1, -1}, messages[2] = {-1, -1};
    // Close-on-exec keeps these descriptors out of the child except as the dup2 copies, which
    // become its fds 0, 1 and 2.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0 || ::pipe2(output, O_CLOEXEC) != 0 ||
        ::pipe2(messages, O_CLOEXEC) != 0) {
        // If creating any of them fails, its errno is returned as the spawn error and whatever was
        // opened is closed; closeFd skips -1.
        result.spawnError = errno;
        for (int* pair : {input, output, messages})
            for (int i = 0; i < 2; ++i) closeFd(pair[i]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[1], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, messages[1], 2);
    std::string name = program;
    // argv needs mutable char pointers, hence the copy.
    char* argv[] = {name.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns an error number instead of setting errno.
    result.spawnError = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends, so its reads see end of file once the child exits.
    closeFd(input[1]);
    closeFd(output[1]);
    closeFd(messages[1]);
    if (result.spawnError != 0) {
        closeFd(input[0]);
        closeFd(output[0]);
        closeFd(messages[0]);
        return result;
    }
    for (int fd : {input[0], output[0], messages[0]}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    std::size_t sent = 0;
    // An empty script closes input at once, so the child reads end of file immediately.
    if (script.empty()) closeFd(input[0]);
    char chunk[1 << 16];
    // Ends when both outputs are closed; the input may close earlier.
    while (output[0] >= 0 || messages[0] >= 0) {
        pollfd fds[3];
        nfds_t count = 0;
        auto watch = [&](int fd, short events) {
            if (fd >= 0) fds[count++] = pollfd{fd, events, 0};
        };
        watch(input[0], POLLOUT);
        watch(output[0], POLLIN);
        watch(messages[0], POLLIN);
        // A timeout of -1 waits without limit; EINTR retries, and any other error leaves the loop.
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (!fds[i].revents) continue;
            const int fd = fds[i].fd;
            if (fd == input[0]) {
                const ssize_t n = ::send(fd, script.data() + sent, script.size() - sent, MSG_NOSIGNAL);
                if (n > 0) sent += static_cast<std::size_t>(n);
                // At the end, or when gnuplot stopped reading: its status tells.
                if (sent == script.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) closeFd(input[0]);
                continue;
            }
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            // Nothing to read yet: it is retried on the next poll.
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            // End of file or a read error closes that output.
            if (n <= 0) {
                closeFd(fd == output[0] ? output[0] : messages[0]);
                continue;
            }
            if (fd == messages[0]) {
                // The size is checked before appending, so the kept text can exceed keptMessages
                // by at most one chunk.
                if (result.messages.size() < keptMessages) result.messages.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            drawing.write(chunk, n);
            result.bytes += static_cast<std::uint64_t>(n);
            if (!drawing) {
                // Nothing more can be kept: stop drawing.
                result.drawingFailed = true;
                ::kill(pid, SIGTERM);
                closeFd(input[0]);
                closeFd(output[0]);
                closeFd(messages[0]);
            }
        }
    }
    closeFd(input[0]);
    closeFd(output[0]);
    closeFd(messages[0]);

    int status = 0;
    pid_t reaped = 0;
    // Retried while interrupted, so the child is always reaped.
    while ((reaped = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // Success needs a normal exit with status 0 and the whole drawing written; a child ended by a
    // signal fails.
    result.succeeded = reaped == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !result.drawingFailed;
    return result;
}

}  // namespace quorvel::stochastic
