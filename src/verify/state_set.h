// The visited states of a search: packed states of one fixed size, kept in
// the order they were found (so that the breadth-first frontier is simply
// the states after the one being expanded), with an open-addressing hash
// index over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quorvel::verify {

class StateSet {
public:
    explicit StateSet(std::size_t bytes);

    // The index of the state, and whether it was new. `packed` holds
    // bytes() bytes. Throws std::bad_alloc when memory runs out.
    std::pair<std::uint32_t, bool> insert(const std::uint8_t* packed);

    bool contains(const std::uint8_t* packed) const;

    const std::uint8_t* at(std::uint32_t index) const {
        return blocks_[index >> blockBits].get() + static_cast<std::size_t>(index & blockMask) * bytes_;
    }
    std::size_t size() const { return size_; }
    std::size_t bytes() const { return bytes_; }
    // What the set holds in memory: the states and the index.
    std::size_t memoryBytes() const;

private:
    static constexpr unsigned blockBits = 16;
    static constexpr std::uint32_t blockMask = (1u << blockBits) - 1;

    std::uint64_t hash(const std::uint8_t* packed) const;
    void grow();

    std::size_t bytes_;
    std::size_t size_ = 0;
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    std::vector<std::uint32_t> table_;  // index + 1, or 0 for an empty slot
    std::size_t mask_ = 0;
};

}  // namespace quorvel::verify
