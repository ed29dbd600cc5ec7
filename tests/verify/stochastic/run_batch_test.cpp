// The runs of a batch, made on any number of threads in chunks, reach the
// consumer in run order, once each; a batch ends where the consumer says,
// at the first run not made, or at the first failure in run order.
#include "verify/stochastic/run_batch.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel::stochastic {
namespace {

constexpr std::uint64_t none = ~std::uint64_t{0};

struct BatchCase {
    const char* what;
    std::uint64_t count;
    std::uint64_t throwsAt = none;  // runs from here on throw, each its own message
    std::uint64_t emptyAt = none;   // this run is not made (interrupted)
    std::uint64_t lastWanted = none;  // the consumer ends the batch after this run
    std::uint64_t slowEvery = 0;    // every such run takes 3 ms (chunks shrink again)
    std::uint64_t consumed;         // runs 0 .. consumed - 1 reach the consumer
    bool fails;                     // then run `throwsAt`'s failure is thrown; else `consumed` is returned
};

void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.what; }

class RunBatchTest : public ::testing::TestWithParam<BatchCase> {};

TEST_P(RunBatchTest, RunsReachTheConsumerInOrderOnceEachOnAnyNumberOfThreads) {
    const BatchCase& c = GetParam();
    for (unsigned threads : {1u, 2u, 4u, 7u}) {
        std::vector<std::uint64_t> seen;
        std::string failure;
        std::uint64_t returned = none;
        const std::function<std::optional<std::uint64_t>(std::uint64_t)> work =
            [&](std::uint64_t i) -> std::optional<std::uint64_t> {
            if (i >= c.throwsAt) throw std::runtime_error("run " + std::to_string(i));
            if (i == c.emptyAt) return std::nullopt;
            if (c.slowEvery && i % c.slowEvery == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
            return i * i + 1;
        };
        const std::function<bool(std::uint64_t, std::uint64_t&)> consume = [&](std::uint64_t i, std::uint64_t& r) {
            EXPECT_EQ(r, i * i + 1);
            seen.push_back(i);
            return i != c.lastWanted;
        };
        try {
            returned = runBatch<std::uint64_t>(c.count, threads, nullptr, work, consume);
        } catch (const std::runtime_error& e) {
            failure = e.what();
        }
        ASSERT_EQ(seen.size(), c.consumed) << c.what << ", " << threads << " threads";
        for (std::uint64_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], i) << c.what << ", " << threads << " threads";
        if (c.fails) EXPECT_EQ(failure, "run " + std::to_string(c.throwsAt)) << c.what << ", " << threads << " threads";
        else EXPECT_EQ(returned, c.consumed) << c.what << ", " << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Batches, RunBatchTest,
    ::testing::Values(BatchCase{"every run, many of them short", 200000, none, none, none, 0, 200000, false},
                      BatchCase{"no run", 0, none, none, none, 0, 0, false},
                      BatchCase{"one run", 1, none, none, none, 0, 1, false},
                      BatchCase{"the consumer ends it", 100000, none, none, 77777, 0, 77778, false},
                      BatchCase{"a run not made", 100000, none, 54321, none, 0, 54321, false},
                      BatchCase{"failures: the first in order", 100000, 33333, none, none, 0, 33333, true},
                      BatchCase{"some runs slow", 3000, none, none, none, 500, 3000, false},
                      BatchCase{"the end before a failure", 100000, 90000, none, 80000, 0, 80001, false}),
    [](const ::testing::TestParamInfo<BatchCase>& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace quorvel::stochastic
