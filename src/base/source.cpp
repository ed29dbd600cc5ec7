#include "base/source.h"

#include <cstring>
#include <new>

namespace quorvel {

void Source::load() {
    file_ = loadFile(path_.c_str());
    lines_.emplace(file_.data(), file_.size);
}

void Source::assign(const char* bytes, std::size_t size) {
    char* copy = static_cast<char*>(std::malloc(size + 1));
    if (!copy) throw std::bad_alloc();
    if (size) std::memcpy(copy, bytes, size);
    copy[size] = '\0';
    file_.bytes.reset(copy);
    file_.size = size;
    lines_.emplace(file_.data(), file_.size);
}

bool Source::contains(const char* where) const {
    const char* begin = file_.data();
    return where && begin && lines_ && where >= begin && where <= begin + file_.size;
}

SourcePosition Source::positionOf(const char* where) const {
    return lines_->positionOf(static_cast<std::size_t>(where - file_.data()));
}

}  // namespace quorvel
