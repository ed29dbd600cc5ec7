// Stands in for quorvel in the end-to-end scripts, under the same file
// name: turns transparent huge pages off for the process, as on a system
// set to "never" (the kernel keeps the switch across exec), then runs the
// real binary with the same arguments, its own name included.
#include <cstdio>

#include <sys/prctl.h>
#include <unistd.h>

int main(int, char** argv) {
    if (::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0 || ::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) != 1) {
        std::perror("cannot turn transparent huge pages off");
        return 125;
    }
    ::execv(QUORVEL_BINARY, argv);
    std::perror(QUORVEL_BINARY);
    return 126;
}
