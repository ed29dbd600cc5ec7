#include "base/temporary_paths.h"

#include <atomic>
#include <climits>
#include <cstring>

#include <unistd.h>

namespace quorvel {
namespace {

// A run writes a CSV and a plot at a time; a few slots spare.
constexpr int slots = 8;

struct Slot {
    std::atomic<bool> claimed{false};
    std::atomic<bool> ready{false};
    char path[PATH_MAX];
};

Slot table[slots];

}  // namespace

int registerTemporaryPath(const char* path) {
    const std::size_t length = std::strlen(path);
    if (length >= PATH_MAX) return -1;
    for (int i = 0; i < slots; ++i) {
        bool expected = false;
        if (!table[i].claimed.compare_exchange_strong(expected, true)) continue;
        std::memcpy(table[i].path, path, length + 1);
        table[i].ready.store(true);
        return i;
    }
    return -1;
}

void releaseTemporaryPath(int slot) {
    if (slot < 0 || slot >= slots) return;
    table[slot].ready.store(false);
    table[slot].claimed.store(false);
}

void removeTemporaryPaths() {
    for (Slot& slot : table)
        if (slot.ready.load()) ::unlink(slot.path);
}

}  // namespace quorvel
