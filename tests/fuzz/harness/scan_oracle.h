// A differential check of the converter's scan against the parsed
// document: where the scan takes a network and converts it, the document
// converts it to the same bytes; where the scan gives up, the document
// fails; and either way the bytes are left as they were loaded.
#pragma once

#include <string>

namespace quorvel::fuzz {

// Converts `text` both ways with the templates of the working directory.
// Returns what disagreed, or an empty text.
std::string checkScanReading(const std::string& text);

}  // namespace quorvel::fuzz
