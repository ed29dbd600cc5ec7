// Memory for a run's few large regions (the input, the parser's node pool,
// the model body), taken from the system and marked for 2 MiB pages. On
// these machines a first touch costs a fault per page, so a large region in
// 4 KiB pages spends more time faulting than the run spends working on it;
// in 2 MiB pages it takes 512 times fewer faults and far fewer TLB misses.
// Where transparent huge pages are off or the advice is refused, the same
// memory comes in 4 KiB pages and nothing else changes.
#pragma once

#include <cstddef>

namespace quorvel {

constexpr std::size_t hugePageSize = std::size_t{2} << 20;

// Regions below this come from malloc: clearing a whole huge page for a
// template of a few kilobytes would cost more than it saves.
constexpr std::size_t smallRegionLimit = std::size_t{1} << 20;

// Owns one region of at least the size asked for; moves, never copies.
class PageRegion {
public:
    PageRegion() = default;
    // Throws std::bad_alloc when the system has no memory for it.
    explicit PageRegion(std::size_t size);
    ~PageRegion();
    PageRegion(PageRegion&& other) noexcept;
    PageRegion& operator=(PageRegion&& other) noexcept;
    PageRegion(const PageRegion&) = delete;
    PageRegion& operator=(const PageRegion&) = delete;

    char* data() const { return data_; }
    // What may be used: the size asked for, rounded up to whole huge pages
    // for a mapped region.
    std::size_t capacity() const { return capacity_; }
    // Whether the region was mapped from the system (it is large).
    bool mapped() const { return mapped_; }

    // At least `size` bytes from now on, the first capacity() ones kept;
    // the bytes may move. Throws std::bad_alloc.
    void grow(std::size_t size);

private:
    void release() noexcept;

    char* data_ = nullptr;
    std::size_t capacity_ = 0;
    bool mapped_ = false;
};

// The same memory for allocators that keep no state of their own (the
// parser's pool calls plain functions): each block records its own size.
// Throws std::bad_alloc.
void* allocateMappedBlock(std::size_t size);
void freeMappedBlock(void* block) noexcept;

}  // namespace quorvel
