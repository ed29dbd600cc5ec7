// Runs a batch of independent runs, possibly on several threads, and hands
// them over in run order, so that what is printed for a seed does not
// depend on the number of threads. Run i always uses the stream (seed, i).
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "verify/stochastic/run_options.h"

namespace quorvel::stochastic {

// `work(i)` makes run i (on any thread) and returns nothing when it was
// interrupted; `consume(i, result)` takes the runs in order on the calling
// thread and returns false to end the batch there. A failure thrown by
// run i is rethrown here when its turn comes, so the first failing run in
// order is the one reported. Returns how many runs were consumed.
template <class Result>
std::uint64_t runBatch(std::uint64_t count, unsigned threads, std::atomic<int>* stop,
                       const std::function<std::optional<Result>(std::uint64_t)>& work,
                       const std::function<bool(std::uint64_t, Result&)>& consume) {
    // Ctrl-C asks the runs to stop only while they run (run_options.h).
    struct Activity {
        std::atomic<int>* stop;
        explicit Activity(std::atomic<int>* s) : stop(s) {
            int idle = Idle;
            if (stop) stop->compare_exchange_strong(idle, Running);
        }
        ~Activity() {
            int running = Running;
            if (stop) stop->compare_exchange_strong(running, Idle);
        }
    } activity(stop);
    auto stopped = [&] { return stop && stop->load(std::memory_order_relaxed) == Stopping; };
    if (threads <= 1 || count <= 1) {
        for (std::uint64_t i = 0; i < count; ++i) {
            if (stopped()) return i;
            std::optional<Result> result = work(i);
            if (!result) return i;
            if (!consume(i, *result)) return i + 1;
        }
        return count;
    }

    struct Slot {
        std::optional<Result> result;
        std::exception_ptr error;
    };
    // Runs are claimed in chunks, so that runs of a few microseconds do not
    // each pay a lock and a wake-up: a worker doubles its chunk while one
    // takes under `quick` and halves it past `slow`. Chunks are claimed in
    // run order, so the one the consumer waits for always starts where it
    // left off.
    using Clock = std::chrono::steady_clock;
    const std::chrono::microseconds quick(100), slow(2000);
    std::mutex mutex;
    std::condition_variable workerWake, consumerWake;
    std::map<std::uint64_t, std::vector<Slot>> finished;  // by the chunk's first run
    std::uint64_t claimed = 0;
    std::uint64_t consumed = 0;
    std::uint64_t outstanding = 0;  // chunks claimed and not yet consumed
    bool over = false, consumerWaiting = false;
    unsigned workersWaiting = 0;
    // Workers run at most this many chunks ahead of the consumer, which
    // bounds the memory of finished runs waiting for their turn (a chunk
    // holds what its runs made in about `quick`, or one run).
    const std::uint64_t window = 4 * static_cast<std::uint64_t>(threads) + 16;

    auto worker = [&] {
        std::uint64_t size = 1;
        for (;;) {
            std::uint64_t first, n;
            {
                std::unique_lock<std::mutex> lock(mutex);
                ++workersWaiting;
                workerWake.wait(lock, [&] { return over || claimed >= count || outstanding < window; });
                --workersWaiting;
                if (over || claimed >= count) return;
                // Near the end, smaller chunks keep every thread busy to the last run.
                const std::uint64_t left = count - claimed;
                n = std::max<std::uint64_t>(1, std::min(size, left / (2 * static_cast<std::uint64_t>(threads))));
                first = claimed;
                claimed += n;
                ++outstanding;
            }
            std::vector<Slot> slots(n);
            const Clock::time_point begin = Clock::now();
            for (std::uint64_t k = 0; k < n; ++k) {
                try {
                    if (!stopped()) slots[k].result = work(first + k);
                } catch (...) {
                    slots[k].error = std::current_exception();
                }
                if (!slots[k].result) break;  // the consumer stops at this run
            }
            const Clock::duration took = Clock::now() - begin;
            if (took < quick && size < (1u << 16)) size *= 2;
            else if (took > slow && size > 1) size /= 2;
            std::lock_guard<std::mutex> lock(mutex);
            finished.emplace(first, std::move(slots));
            if (first == consumed && consumerWaiting) consumerWake.notify_one();
        }
    };
    std::vector<std::thread> pool;
    const unsigned n = static_cast<unsigned>(std::min<std::uint64_t>(threads, count));
    for (unsigned t = 0; t < n; ++t) pool.emplace_back(worker);
    auto finish = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            over = true;
        }
        workerWake.notify_all();
        for (auto& thread : pool) thread.join();
    };

    try {
        bool more = true;
        while (more && consumed < count) {
            std::vector<Slot> slots;
            {
                std::unique_lock<std::mutex> lock(mutex);
                consumerWaiting = true;
                consumerWake.wait(lock, [&] { return finished.count(consumed) > 0; });
                consumerWaiting = false;
                auto it = finished.find(consumed);
                slots = std::move(it->second);
                finished.erase(it);
            }
            std::uint64_t taken = 0;
            for (Slot& slot : slots) {
                if (slot.error) std::rethrow_exception(slot.error);
                if (!slot.result) {
                    more = false;
                    break;
                }
                ++taken;
                if (!consume(consumed + taken - 1, *slot.result)) {
                    more = false;
                    break;
                }
            }
            std::lock_guard<std::mutex> lock(mutex);
            consumed += more ? slots.size() : taken;
            --outstanding;
            if (workersWaiting) workerWake.notify_one();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return consumed;
}

}  // namespace quorvel::stochastic
