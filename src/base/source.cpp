/*
 * Holds one input's bytes and its line index: load and assign each fill the bytes and then the
 * index, and contains and positionOf turn a pointer into those bytes into a line and column.
 */
#include "base/source.h"

#include <cstring>
#include <utility>

namespace quorvel {

void Source::load() {
    LineIndex lines;
    file_ = loadFile(path_.c_str(), &lines);
    lines_.emplace(std::move(lines));
}

void Source::assign(const char* bytes, std::size_t size) {
    // One byte more than the text, to hold the terminating zero written below.
    file_.bytes = PageRegion(size + 1);
    if (size) std::memcpy(file_.data(), bytes, size);
    file_.data()[size] = '\0';
    file_.size = size;
    lines_.emplace(file_.data(), file_.size);
}

bool Source::contains(const char* where) const {
    const char* begin = file_.data();
    // A pointer just past the last byte is accepted, for a failure at the end of the file;
    // requiring lines_ lets positionOf use it.
    return where && begin && lines_ && where >= begin && where <= begin + file_.size;
}

SourcePosition Source::positionOf(const char* where) const {
    // The line index works on byte offsets from the start of the bytes.
    return lines_->positionOf(static_cast<std::size_t>(where - file_.data()));
}

}  // namespace quorvel
