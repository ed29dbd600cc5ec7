// A fuzz case is one byte string: the network text, then the six template
// texts, separated by partSeparator. Parts the case does not reach get a
// small working template, so that most of the fuzzer's effort goes into
// networks that convert far enough to be interesting.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::fuzz {

constexpr std::string_view partSeparator = "\n@@@@\n";

constexpr std::size_t templateCount = 6;

// In the order the parts follow the network text.
extern const std::array<const char*, templateCount> templatePaths;

struct CaseParts {
    std::string network;
    std::array<std::string, templateCount> templates;  // same order as templatePaths
};

// Splits at the first six separators; everything after the sixth belongs
// to the last template.
CaseParts splitCase(const std::uint8_t* data, std::size_t size);

}  // namespace quorvel::fuzz
