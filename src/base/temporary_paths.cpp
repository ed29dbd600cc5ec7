#include "base/temporary_paths.h"

#include <atomic>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorvel {
namespace {

// A run writes a CSV and a plot at a time, into one output folder; a few
// slots spare.
constexpr int slots = 8;

struct Slot {
    std::atomic<bool> claimed{false};
    std::atomic<bool> ready{false};
    bool folder = false;
    char path[PATH_MAX];
};

Slot table[slots];

int claim(const char* path, bool folder) {
    const std::size_t length = std::strlen(path);
    if (length >= PATH_MAX) return -1;
    for (int i = 0; i < slots; ++i) {
        bool expected = false;
        if (!table[i].claimed.compare_exchange_strong(expected, true)) continue;
        std::memcpy(table[i].path, path, length + 1);
        table[i].folder = folder;
        table[i].ready.store(true);
        return i;
    }
    return -1;
}

// The directory's entries by raw system calls: opendir allocates, which a
// handler may not. Entries are unlinked while listed, so it lists again
// from the start until a pass finds nothing left to remove.
void emptyFolder(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char buffer[4096];
    for (int pass = 0; pass < 64; ++pass) {
        bool removed = false;
        ::lseek(fd, 0, SEEK_SET);
        for (;;) {
            const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (got <= 0) break;
            for (long at = 0; at < got;) {
                // linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
                unsigned short length;
                std::memcpy(&length, buffer + at + 16, sizeof length);
                const char* name = buffer + at + 19;
                if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && ::unlinkat(fd, name, 0) == 0)
                    removed = true;
                at += length;
            }
        }
        if (!removed) break;
    }
    ::close(fd);
}

}  // namespace

int registerTemporaryPath(const char* path) { return claim(path, false); }

int registerTemporaryFolder(const char* path) { return claim(path, true); }

void releaseTemporaryPath(int slot) {
    if (slot < 0 || slot >= slots) return;
    table[slot].ready.store(false);
    table[slot].claimed.store(false);
}

void removeTemporaryPaths() {
    for (Slot& slot : table)
        if (slot.ready.load() && !slot.folder) ::unlink(slot.path);
    for (Slot& slot : table)
        if (slot.ready.load() && slot.folder) {
            emptyFolder(slot.path);
            ::rmdir(slot.path);
        }
}

}  // namespace quorvel
