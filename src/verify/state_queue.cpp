#include "verify/state_queue.h"

#include <cstring>

namespace quorvel::verify {

void StateQueue::push(const std::uint64_t* words) {
    std::size_t offset = pushed_ % blockStates;
    if (offset == 0) {
        std::unique_ptr<std::uint8_t[]> block = spare_ ? std::move(spare_) : std::make_unique<std::uint8_t[]>(blockBytes());
        tail_ = block.get();
        blocks_.push_back(std::move(block));
        std::size_t held = blocks_.size();
        if (held > peak_) peak_ = held;
    }
    std::uint8_t* to = tail_ + offset * bytes_;
    // A short state as one whole word: the bytes past it belong to states
    // not yet pushed (or to the block's padding), which overwrite them.
    if (bytes_ <= 8) std::memcpy(to, words, 8);
    else std::memcpy(to, words, bytes_);
    ++pushed_;
}

std::size_t StateQueue::pop(std::uint64_t* words) {
    std::size_t index = popped_++;
    const std::uint8_t* from = keep_ ? at(index) : blocks_.front().get() + (index - first_) * bytes_;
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
    if (!keep_ && popped_ - first_ == blockStates) {
        spare_ = std::move(blocks_.front());
        blocks_.pop_front();
        first_ += blockStates;
    }
    return index;
}

}  // namespace quorvel::verify
