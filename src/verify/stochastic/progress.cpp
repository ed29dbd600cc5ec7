/*
 * Writes a status line that redraws itself in place, with a carriage return before each redraw, on
 * a descriptor that was a terminal when Progress was built. update limits how often it redraws,
 * and finish, also run by the destructor, erases the line once anything was shown.
 */
#include "verify/stochastic/progress.h"

#include <unistd.h>

namespace quorvel::stochastic {
namespace {

void writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        // A zero or negative result, an interrupted call included, abandons the rest of the text.
        if (n <= 0) return;  // progress is a courtesy: never fail the work for it
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

Progress::Progress(int fd, std::string label, std::uint64_t total)
    : fd_(fd),
      active_(::isatty(fd) == 1),
      label_(std::move(label)),
      total_(total),
      start_(std::chrono::steady_clock::now()),
      last_(start_) {}

Progress::~Progress() { finish(); }

void Progress::update(std::uint64_t done) {
    if (!active_) return;
    const auto now = std::chrono::steady_clock::now();
    // Quick work never shows a line at all.
    if (now - start_ < std::chrono::milliseconds(500) || now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    // A total of 0 shows 100%; 250 of 1000 shows 25%.
    const unsigned percent = total_ ? static_cast<unsigned>(done * 100 / total_) : 100;
    writeAll(fd_, "\r" + label_ + ": " + std::to_string(done) + " of " + std::to_string(total_) + " runs (" +
                      std::to_string(percent) + "%), Ctrl-C stops with what is finished\x1b[K");
    shown_ = true;
}

void Progress::finish() {
    // Only a line that was actually drawn is erased, so a quick job writes nothing at all.
    if (shown_) writeAll(fd_, "\r\x1b[K");
    shown_ = false;
}

}  // namespace quorvel::stochastic
