/*
 * Holds each expression's output text in memory and moves it to that expression's own temporary
 * file whenever it reaches its share of the limit. Callers append to text(e) and then call
 * keep(e). write(e) copies out the file contents and then the rest of the text, and releases both.
 * Failing to create, write or read the file throws an Output Failure carrying the errno message.
 */
#include "verify/stochastic/expression_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/failure.h"

namespace quorvel::stochastic {
namespace {

[[noreturn]] void fail(const char* what) {
    // errno is saved first, because building the message may change it.
    const int error = errno;
    throw Failure(FailureCause::Output,
                  std::string(what) + " the temporary file of a simulate answer: " + std::strerror(error), nullptr,
                  error);
}

}  // namespace

ExpressionText::ExpressionText(std::size_t expressions, std::size_t limit)
    : parts_(expressions), limit_(std::max<std::size_t>(1, limit / std::max<std::size_t>(1, expressions))) {}

void ExpressionText::keep(std::size_t e) {
    Part& part = parts_[e];
    if (part.memory.size() < limit_) return;
    if (!part.file) {
        part.file.reset(std::tmpfile());
        if (!part.file) fail("cannot create");
    }
    // Each spill appends at the file's current end, so the file keeps the text in the order it was
    // added.
    if (std::fwrite(part.memory.data(), 1, part.memory.size(), part.file.get()) != part.memory.size())
        fail("cannot write");
    part.memory.clear();
}

void ExpressionText::write(std::size_t e, std::ostream& out) {
    Part& part = parts_[e];
    if (part.file) {
        // Buffered writes are flushed before rewinding, so the read sees all of them.
        if (std::fflush(part.file.get()) != 0) fail("cannot write");
        std::rewind(part.file.get());
        char block[1 << 16];
        std::size_t n;
        while ((n = std::fread(block, 1, sizeof block, part.file.get())) > 0) out.write(block, static_cast<std::streamsize>(n));
        if (std::ferror(part.file.get())) fail("cannot read");
        // Resetting closes the file through Closer, and a tmpfile is removed when closed, so a
        // later write(e) sees only text added after this call.
        part.file.reset();
    }
    out << part.memory;
    part.memory.clear();
    part.memory.shrink_to_fit();
}

}  // namespace quorvel::stochastic
