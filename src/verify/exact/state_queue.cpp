/*
 * Adds and drops the queue's blocks: a new block reuses the spare left by the last drop, and each
 * drop moves first_ on by blockStates so pop still finds states.
 */
#include "verify/exact/state_queue.h"

namespace quorvel::verify {

void StateQueue::addBlock() {
    std::unique_ptr<std::uint8_t[]> block = spare_ ? std::move(spare_) : std::make_unique<std::uint8_t[]>(blockBytes());
    tail_ = block.get();
    blocks_.push_back(std::move(block));
    head_ = blocks_.front().get();
    if (blocks_.size() > peak_) peak_ = blocks_.size();
}

void StateQueue::dropBlock() {
    spare_ = std::move(blocks_.front());
    blocks_.pop_front();
    head_ = blocks_.empty() ? nullptr : blocks_.front().get();
    first_ += blockStates;
}

}  // namespace quorvel::verify
