// Runs one command and prints its wall time in seconds, its peak resident
// memory in KiB, its exit status and its minor page faults, on one line to
// standard output.
//
//   quorvel-run-timed STDOUT STDERR COMMAND [ARGUMENT...]
//
// The command's standard output and error go to the two named files
// (/dev/null to discard them), its standard input is /dev/null.
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int openOrDie(const char* path, int flags) {
    int fd = ::open(path, flags, 0644);
    if (fd < 0) {
        std::perror(path);
        _exit(127);
    }
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "Usage: %s STDOUT STDERR COMMAND [ARGUMENT...]\n", argv[0]);
        return 1;
    }
    auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        ::dup2(openOrDie("/dev/null", O_RDONLY), 0);
        ::dup2(openOrDie(argv[1], O_WRONLY | O_CREAT | O_TRUNC), 1);
        ::dup2(openOrDie(argv[2], O_WRONLY | O_CREAT | O_TRUNC), 2);
        ::execvp(argv[3], argv + 3);
        std::perror(argv[3]);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (::wait4(child, &status, 0, &usage) < 0) {
        std::perror("wait4");
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("%.6f %ld %d %ld\n", seconds, usage.ru_maxrss, code, usage.ru_minflt);
    return 0;
}
