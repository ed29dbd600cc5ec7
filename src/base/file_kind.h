// What an input that is not an XGMML network looks like, told from its
// first bytes, so that a diagnostic can say what the file is and how to
// get the network out of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

enum class FileKind {
    Other,    // nothing recognised: plain text, XML, or anything else
    Empty,
    Gzip,
    Zip,      // an editor session (.cys) is one
    Utf16,    // by its byte order mark
    Utf16Le,  // no mark, but a zero byte after each ASCII one
    Utf16Be,  // no mark, but a zero byte before each ASCII one
    Utf32,
    GraphMl,  // XML whose root element is graphml
};

// Reads at most the first few kilobytes.
FileKind sniffFileKind(const char* bytes, std::size_t size);

// "the file is gzip-compressed: decompress it first, as in PROGRAM
// <(gunzip -c PATH)" and the like; empty for Other and Empty.
std::string fileKindHint(FileKind kind, std::string_view program, std::string_view path);

}  // namespace quorvel
