// An allocator for the runs' large tables (the rate and step records):
// blocks of 2 MiB and more are aligned to 2 MiB and offered to the kernel
// for transparent huge pages. A firing reads a handful of records at
// random among 100,000; with 4 KiB pages nearly each is also a TLB miss.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace quorvel::stochastic {

template <class T>
struct LargePages {
    using value_type = T;
    static constexpr std::size_t page = std::size_t{2} << 20;

    LargePages() = default;
    template <class U>
    LargePages(const LargePages<U>&) {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < page) return static_cast<T*>(::operator new(bytes, std::align_val_t{alignof(T)}));
        const std::size_t rounded = (bytes + page - 1) / page * page;
        void* p = std::aligned_alloc(page, rounded);
        if (!p) throw std::bad_alloc();
        madvise(p, rounded, MADV_HUGEPAGE);  // advice only: refused, the pages stay small
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) < page) ::operator delete(p, std::align_val_t{alignof(T)});
        else std::free(p);
    }
    template <class U>
    bool operator==(const LargePages<U>&) const { return true; }
    template <class U>
    bool operator!=(const LargePages<U>&) const { return false; }
};

}  // namespace quorvel::stochastic
