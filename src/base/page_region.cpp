/*
 * Below smallRegionLimit a region comes from malloc; at or above it, from a private anonymous
 * mapping rounded up to whole huge pages and advised to use them. mapped_ records which source was
 * used, so release returns the memory the same way. grow remaps a mapped region in place or lets
 * it move; a malloc region is replaced by a new one, which may itself be mapped, and copied over.
 * Mapped blocks store their mapping size in a header just before the pointer returned, so freeing
 * needs no size from the caller.
 */
#include "base/page_region.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace quorvel {
namespace {

// Refuses sizes that would overflow when rounded. The mask works only because hugePageSize is a
// power of two: 3 MiB rounds up to 4 MiB.
std::size_t roundToHugePages(std::size_t size) {
    if (size > static_cast<std::size_t>(-1) - hugePageSize) throw std::bad_alloc();
    return (size + hugePageSize - 1) & ~(hugePageSize - 1);
}

// The advice is only a wish: where it is refused (huge pages off, an old
// kernel) the mapping stays in small pages and works all the same.
void adviseHugePages(void* at, std::size_t size) { ::madvise(at, size, MADV_HUGEPAGE); }

char* mapPages(std::size_t size) {
    void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    adviseHugePages(at, size);
    return static_cast<char*>(at);
}

// A block's header: the size of its mapping, ahead of the bytes handed out,
// kept at the alignment malloc gives.
constexpr std::size_t blockHeader = alignof(std::max_align_t) > sizeof(std::size_t) ? alignof(std::max_align_t)
                                                                                   : sizeof(std::size_t);

}  // namespace

PageRegion::PageRegion(std::size_t size) {
    if (size < smallRegionLimit) {
        // malloc(0) may return null, which would look like a failure, so one byte is asked for;
        // capacity_ stays 0.
        data_ = static_cast<char*>(std::malloc(size ? size : 1));
        if (!data_) throw std::bad_alloc();
        capacity_ = size;
        return;
    }
    capacity_ = roundToHugePages(size);
    data_ = mapPages(capacity_);
    mapped_ = true;
}

PageRegion::~PageRegion() { release(); }

PageRegion::PageRegion(PageRegion&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

PageRegion& PageRegion::operator=(PageRegion&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

void PageRegion::release() noexcept {
    if (!data_) return;
    if (mapped_) ::munmap(data_, capacity_);
    else std::free(data_);
    data_ = nullptr;
    capacity_ = 0;
    mapped_ = false;
}

void PageRegion::grow(std::size_t size) {
    // The data_ test makes grow allocate even for a size of 0 when nothing is held yet.
    if (size <= capacity_ && data_) return;
    if (mapped_) {
        // The kernel moves the pages themselves; nothing is copied.
        std::size_t capacity = roundToHugePages(size);
        void* at = ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
        if (at == MAP_FAILED) throw std::bad_alloc();
        adviseHugePages(at, capacity);
        data_ = static_cast<char*>(at);
        capacity_ = capacity;
        return;
    }
    // Copies only the old capacity; because of the early return above, size is larger than
    // capacity_ here.
    PageRegion larger(size);
    if (capacity_) std::memcpy(larger.data_, data_, capacity_);
    *this = std::move(larger);
}

void* allocateMappedBlock(std::size_t size) {
    if (size > static_cast<std::size_t>(-1) - blockHeader) throw std::bad_alloc();
    // Adds the header before rounding, so a block whose size is already a multiple of hugePageSize
    // still takes one more huge page.
    std::size_t mapped = roundToHugePages(size + blockHeader);
    char* at = mapPages(mapped);
    std::memcpy(at, &mapped, sizeof mapped);
    return at + blockHeader;
}

void freeMappedBlock(void* block) noexcept {
    // A null block is ignored, as free ignores it.
    if (!block) return;
    char* at = static_cast<char*>(block) - blockHeader;
    std::size_t mapped;
    std::memcpy(&mapped, at, sizeof mapped);
    ::munmap(at, mapped);
}

}  // namespace quorvel
