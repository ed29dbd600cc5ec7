#include "base/memory_limit.h"

#include <cstdio>
#include <cstring>

#include <sys/resource.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_ADDRESS_SANITIZER 1
#endif

namespace quorvel {
namespace {

#if !defined(QUORVEL_ADDRESS_SANITIZER)
// MemAvailable plus SwapFree, in bytes; 0 when /proc/meminfo cannot say.
unsigned long long availableBytes() {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return 0;
    unsigned long long available = 0, swap = 0;
    bool haveAvailable = false;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long kb = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) available = kb, haveAvailable = true;
        else if (std::sscanf(line, "SwapFree: %llu kB", &kb) == 1) swap = kb;
    }
    std::fclose(f);
    return haveAvailable ? (available + swap) * 1024 : 0;
}
#endif

}  // namespace

void limitMemoryToAvailable() {
#if !defined(QUORVEL_ADDRESS_SANITIZER)
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY) return;
    const unsigned long long available = availableBytes();
    if (available == 0) return;
    // Reserved address space that is never touched: 64 MiB of malloc
    // arena and 8 MiB of stack per thread, for a few dozen threads.
    const unsigned long long reservations = 2ULL << 30;
    rlim_t wanted = static_cast<rlim_t>(available + reservations);
    if (limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max) wanted = limit.rlim_max;
    limit.rlim_cur = wanted;
    setrlimit(RLIMIT_AS, &limit);  // refused: the kernel's own limits hold, as before
#endif
}

}  // namespace quorvel
