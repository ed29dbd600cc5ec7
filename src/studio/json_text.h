// What the page reads: JSON, written by hand because the studio only
// writes it (requests carry parameters and raw bodies, never JSON).
#pragma once

#include <string>
#include <string_view>

namespace quorvel::studio {

// `text` as a JSON string, quotes included. Bytes that are not UTF-8
// become U+FFFD, so that the page always gets valid JSON.
void appendJsonString(std::string& out, std::string_view text);
std::string jsonString(std::string_view text);

// A number as JSON: shortest round-trip form; not finite becomes null.
void appendJsonNumber(std::string& out, double value);

}  // namespace quorvel::studio
