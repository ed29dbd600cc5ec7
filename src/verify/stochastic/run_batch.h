// Runs a batch of independent runs, possibly on several threads, and hands
// them over in run order, so that what is printed for a seed does not
// depend on the number of threads. Run i always uses the stream (seed, i).
#pragma once

#include <algorithm>
#include <atomic>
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
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::uint64_t, Slot> finished;
    std::uint64_t claimed = 0;
    std::uint64_t consumed = 0;
    bool over = false;
    // Workers run at most this far ahead of the consumer, which bounds the
    // memory of finished runs waiting for their turn.
    const std::uint64_t window = 4 * static_cast<std::uint64_t>(threads) + 16;

    auto worker = [&] {
        for (;;) {
            std::uint64_t i;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return over || claimed >= count || claimed < consumed + window; });
                if (over || claimed >= count) return;
                i = claimed++;
            }
            Slot slot;
            try {
                if (!stopped()) slot.result = work(i);
            } catch (...) {
                slot.error = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(mutex);
            finished.emplace(i, std::move(slot));
            changed.notify_all();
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
        changed.notify_all();
        for (auto& thread : pool) thread.join();
    };

    try {
        while (consumed < count) {
            Slot slot;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return finished.count(consumed) > 0; });
                auto it = finished.find(consumed);
                slot = std::move(it->second);
                finished.erase(it);
            }
            if (slot.error) std::rethrow_exception(slot.error);
            if (!slot.result) break;
            bool more = consume(consumed, *slot.result);
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++consumed;
            }
            changed.notify_all();
            if (!more) break;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return consumed;
}

}  // namespace quorvel::stochastic
