// SHA-256 (FIPS 180-4), written here: the fingerprint of a sharded job
// must tell apart any two jobs, so a checksum that can collide by accident
// will not do, and no linked Debian library offers one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

class Sha256 {
public:
    Sha256();
    void add(const void* bytes, std::size_t size);
    void add(std::string_view text) { add(text.data(), text.size()); }
    // The digest as 64 lowercase hexadecimal digits; ends the hash.
    std::string hex();

private:
    void block(const unsigned char* p);

    std::uint32_t state_[8];
    unsigned char pending_[64];
    std::size_t pendingSize_ = 0;
    std::uint64_t length_ = 0;
};

// The digest of one text, in hexadecimal.
std::string sha256Hex(std::string_view text);

}  // namespace quorvel
