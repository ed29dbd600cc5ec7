// An array that only grows and never moves what it holds: elements live in
// chunks that double in size, the large ones on huge pages, instead of one
// allocation each (or a block of 512 bytes each, as in a deque). Registries
// of a hundred thousand entries then take a few dozen faults, and an
// element's address stays valid for the array's life.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "base/page_region.h"

namespace quorvel {

template <typename T>
class StableArray {
public:
    StableArray() = default;
    ~StableArray() { clear(); }
    StableArray(StableArray&& other) noexcept
        : chunks_(std::move(other.chunks_)), size_(std::exchange(other.size_, 0)) {}
    StableArray& operator=(StableArray&& other) noexcept {
        if (this != &other) {
            clear();
            chunks_ = std::move(other.chunks_);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    StableArray(const StableArray&) = delete;
    StableArray& operator=(const StableArray&) = delete;

    template <typename... Args>
    T& emplace_back(Args&&... args) {
        auto [chunk, within] = locate(size_);
        if (chunk == chunks_.size()) {
            chunks_.reserve(chunk + 1);
            chunks_.emplace_back(sizeof(T) * chunkCapacity(chunk));
        }
        T* at = new (slot(chunk, within)) T{std::forward<Args>(args)...};
        ++size_;
        return *at;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) {
        auto [chunk, within] = locate(i);
        return *slot(chunk, within);
    }
    const T& operator[](std::size_t i) const { return const_cast<StableArray&>(*this)[i]; }
    T& back() { return (*this)[size_ - 1]; }

    // Calls visit(element) for each element in order.
    template <typename Visit>
    void forEach(Visit visit) const {
        std::size_t left = size_;
        for (std::size_t chunk = 0; left > 0; ++chunk) {
            std::size_t n = std::min(left, chunkCapacity(chunk));
            const T* first = reinterpret_cast<const T*>(chunks_[chunk].data());
            for (std::size_t i = 0; i < n; ++i) visit(first[i]);
            left -= n;
        }
    }

private:
    // Chunk k holds firstChunk << k elements.
    static constexpr std::size_t firstChunk = 64;
    static std::size_t chunkCapacity(std::size_t chunk) { return firstChunk << chunk; }

    // Element i sits in chunk floor(log2(i / firstChunk + 1)).
    static std::pair<std::size_t, std::size_t> locate(std::size_t i) {
        std::size_t q = i / firstChunk + 1;
        std::size_t chunk = static_cast<std::size_t>(63 - __builtin_clzll(q));
        std::size_t before = firstChunk * ((std::size_t{1} << chunk) - 1);
        return {chunk, i - before};
    }

    T* slot(std::size_t chunk, std::size_t within) {
        return reinterpret_cast<T*>(chunks_[chunk].data()) + within;
    }

    void clear() noexcept {
        for (std::size_t i = size_; i > 0; --i) (*this)[i - 1].~T();
        size_ = 0;
        chunks_.clear();
    }

    std::vector<PageRegion> chunks_;
    std::size_t size_ = 0;
};

}  // namespace quorvel
