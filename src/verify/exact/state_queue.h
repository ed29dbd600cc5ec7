// The breadth-first queue of a search: packed states in the order they
// were found, in blocks. Blocks already expanded are given back as the
// search goes, unless the states are kept for a witness, which walks back
// through them by index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>

namespace quorvel::verify {

class StateQueue {
public:
    StateQueue(std::size_t bytes, bool keep)
        : bytes_(bytes), keep_(keep), shortMask_(bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1) {}

    // Appends the packed state's bytes(). Throws std::bad_alloc.
    void push(const std::uint64_t* words) {
        std::size_t offset = pushed_ % blockStates;
        if (offset == 0) addBlock();
        std::uint8_t* to = tail_ + offset * bytes_;
        // A short state as one whole word: the bytes past it belong to
        // states not yet pushed (or to the block's padding), which
        // overwrite them.
        if (bytes_ <= 8) std::memcpy(to, words, 8);
        else std::memcpy(to, words, bytes_);
        ++pushed_;
    }
    bool empty() const { return popped_ == pushed_; }
    std::size_t size() const { return pushed_ - popped_; }
    // The index of the next state in the order found, its bytes into
    // `words` (room for bytes() rounded up to whole words, zeroed past them).
    std::size_t pop(std::uint64_t* words) {
        std::size_t index = popped_++;
        const std::uint8_t* from = keep_ ? at(index) : head_ + (index - first_) * bytes_;
        if (bytes_ <= 8) {
            std::uint64_t w;
            std::memcpy(&w, from, 8);
            words[0] = w & shortMask_;
        } else {
            std::size_t n = (bytes_ + 7) / 8;
            words[n - 1] = 0;
            std::memcpy(words, from, bytes_);
        }
        // A block wholly expanded is not needed again.
        if (!keep_ && popped_ - first_ == blockStates) dropBlock();
        return index;
    }
    // A state by index; only while states are kept.
    const std::uint8_t* at(std::size_t index) const {
        return blocks_[index / blockStates].get() + (index % blockStates) * bytes_;
    }
    std::size_t pushed() const { return pushed_; }
    // The most memory the queue has held at once.
    std::size_t peakBytes() const { return peak_ * blockBytes(); }

    // States per block.
    static constexpr std::size_t blockStates = 1024;

private:
    void addBlock();
    void dropBlock();

    // Eight bytes more, so that a short state can be read as one word.
    std::size_t blockBytes() const { return blockStates * bytes_ + 8; }

    std::size_t bytes_;
    bool keep_;
    std::uint64_t shortMask_;  // the bytes of a state of up to 8
    std::uint8_t* tail_ = nullptr;  // blocks_.back()
    std::uint8_t* head_ = nullptr;  // blocks_.front()
    std::deque<std::unique_ptr<std::uint8_t[]>> blocks_;
    std::unique_ptr<std::uint8_t[]> spare_;  // a block given back, for the next push to reuse
    std::size_t first_ = 0;  // the index of blocks_.front()'s first state
    std::size_t pushed_ = 0, popped_ = 0;
    std::size_t peak_ = 0;   // blocks
};

}  // namespace quorvel::verify
