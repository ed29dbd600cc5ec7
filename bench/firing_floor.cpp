// The least a firing of any exact stochastic run must do, as a yardstick for
// how the time per firing may grow with the network: read the record of the
// reaction that fires, then the records of the reactions whose rates it
// changes (asked for together), and write their new rates. The reaction
// that fires next depends on those rates, so firings cannot overlap. No sum
// tree, no rate formula, no state: one cache line per reaction, the
// dependents drawn at random as in the generated networks.
//
//   quorvel-firing-floor REACTIONS DEPENDENTS FIRINGS SEED
//
// Prints "FIRINGS SECONDS": the firings and the processor time they took
// (setting up excluded).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <sys/mman.h>

namespace {

constexpr std::size_t maxDependents = 12;

struct alignas(64) Record {
    double rate;
    std::uint32_t dependents[maxDependents];
};
static_assert(sizeof(Record) == 64, "a record is one cache line");

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9e3779b97f4a7c15ULL + 1) {}
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }

private:
    std::uint64_t state_;
};

double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: quorvel-firing-floor REACTIONS DEPENDENTS FIRINGS SEED\n");
        return 2;
    }
    const std::size_t reactions = std::strtoull(argv[1], nullptr, 10);
    const std::size_t dependents = std::strtoull(argv[2], nullptr, 10);
    const std::uint64_t firings = std::strtoull(argv[3], nullptr, 10);
    Random random(std::strtoull(argv[4], nullptr, 10));
    if (reactions == 0 || dependents == 0 || dependents > maxDependents) {
        std::fprintf(stderr, "quorvel-firing-floor: REACTIONS must be positive, DEPENDENTS 1 to %zu\n", maxDependents);
        return 2;
    }

    // On huge pages where the kernel grants them, as the engine's tables.
    constexpr std::size_t page = std::size_t{2} << 20;
    const std::size_t bytes = (reactions * sizeof(Record) + page - 1) / page * page;
    auto* records = static_cast<Record*>(std::aligned_alloc(page, bytes));
    if (!records) return 1;
    madvise(records, bytes, MADV_HUGEPAGE);
    for (std::size_t r = 0; r < reactions; ++r) {
        records[r].rate = 1.0;
        for (std::size_t d = 0; d < dependents; ++d)
            records[r].dependents[d] = static_cast<std::uint32_t>(random.next() % reactions);
    }

    double sum = 0;
    const double start = processorSeconds();
    for (std::uint64_t f = 0; f < firings; ++f) {
        std::uint64_t bits;
        std::memcpy(&bits, &sum, sizeof bits);
        const Record& fired = records[(random.next() ^ bits) % reactions];
        for (std::size_t d = 0; d < dependents; ++d) __builtin_prefetch(records + fired.dependents[d], 1);
        for (std::size_t d = 0; d < dependents; ++d) {
            Record& r = records[fired.dependents[d]];
            r.rate = r.rate * 0.5 + 1.0;
            sum += r.rate;
        }
    }
    const double seconds = processorSeconds() - start;
    volatile double kept = sum;  // the rates are used, so the loop stays
    (void)kept;
    std::printf("%llu %.6f\n", static_cast<unsigned long long>(firings), seconds);
    std::free(records);
    return 0;
}
