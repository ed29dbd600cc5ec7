// A one-line progress count on standard error while long work runs, shown
// only when that is a terminal, so logs and pipes stay clean.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace quorvel::stochastic {

class Progress {
public:
    Progress(int fd, std::string label, std::uint64_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Redraws at most a few times a second.
    void update(std::uint64_t done);
    // Clears the line.
    void finish();

private:
    int fd_;
    bool shown_ = false;
    bool active_;
    std::string label_;
    std::uint64_t total_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace quorvel::stochastic
