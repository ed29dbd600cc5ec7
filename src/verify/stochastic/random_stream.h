// A fast seedable random stream (xoshiro256++). Each run of a batch gets
// its own stream, derived from the seed, the batch's own number (a query's
// place in its file) and the run's index only, so a run's result does not
// depend on which thread runs it or when, and two batches' runs are
// independent. A caller that wants common random numbers across batches
// (the conditions of one experiment) gives them the same number.
#pragma once

#include <cmath>
#include <cstdint>

namespace quorvel::stochastic {

class RandomStream {
public:
    RandomStream(std::uint64_t seed, std::uint64_t batch, std::uint64_t run) {
        // splitmix64 spreads (seed, batch, run) over the whole state; the
        // batch and the run go through rounds of their own so that
        // neighbouring seeds, batches and runs do not give overlapping streams.
        std::uint64_t x = mix(seed ^ mix(batch + 0xd1b54a32d192ed03ULL)) ^ mix(run + 0x632be59bd9b4e019ULL);
        for (auto& word : state_) word = mix(x += 0x9e3779b97f4a7c15ULL);
    }

    std::uint64_t next() {
        const std::uint64_t result = rotl(state_[0] + state_[3], 23) + state_[0];
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }

    // Uniform in the open interval (0, 1): never 0, so a logarithm of it is
    // finite, and never 1.
    double uniform() { return (static_cast<double>(next() >> 11) + 0.5) * 0x1.0p-53; }

    // Exponential with the given positive rate.
    double exponential(double rate) { return -std::log(uniform()) / rate; }

    // Uniform over 0 .. n-1, n > 0, without modulo bias (Lemire's method).
    std::uint64_t below(std::uint64_t n) {
        unsigned __int128 m = static_cast<unsigned __int128>(next()) * n;
        auto low = static_cast<std::uint64_t>(m);
        if (low < n) {
            const std::uint64_t threshold = (0 - n) % n;
            while (low < threshold) {
                m = static_cast<unsigned __int128>(next()) * n;
                low = static_cast<std::uint64_t>(m);
            }
        }
        return static_cast<std::uint64_t>(m >> 64);
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    static std::uint64_t mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    std::uint64_t state_[4];
};

}  // namespace quorvel::stochastic
