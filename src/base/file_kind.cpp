/*
 * Guesses from an input's first bytes what kind of file it is, and words a hint for getting the
 * network out of it. sniffFileKind tests fixed leading byte sequences first, then the zero-byte
 * pattern of unmarked two-byte text, and last the name of the first element within the first 4096
 * bytes. fileKindHint turns the kind into a sentence that quotes the program and the printable
 * path as a command to run.
 */
#include "base/file_kind.h"

#include <cstring>

#include "base/printable.h"

namespace quorvel {
namespace {

bool startsWith(const char* bytes, std::size_t size, std::string_view prefix) {
    return size >= prefix.size() && std::memcmp(bytes, prefix.data(), prefix.size()) == 0;
}

// ASCII text written in two bytes a character has a zero byte in every
// other place (`zeroAt` 1: little-endian, 0: big-endian); the first 32
// bytes are enough to tell.
bool looksUtf16(const unsigned char* p, std::size_t size, std::size_t zeroAt) {
    // Only the first 32 bytes are checked, and fewer than 4 bytes never count: for example,
    // "<\0?\0" with zeroAt 1 passes, because each odd byte is zero and each even byte is not.
    std::size_t n = size < 32 ? size : 32;
    if (n < 4) return false;
    for (std::size_t i = 0; i + 1 < n; i += 2)
        if (p[i + zeroAt] != 0 || p[i + 1 - zeroAt] == 0) return false;
    return true;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The first element's name, past the prolog, comments and a document type
// declaration; empty when there is none in the first bytes.
std::string_view rootName(const char* p, const char* end) {
    if (startsWith(p, static_cast<std::size_t>(end - p), "\xEF\xBB\xBF")) p += 3;
    while (p < end) {
        while (p < end && isSpace(*p)) ++p;
        // Anything but markup after the spacing, such as text or the end of the scanned head,
        // means no root name is found.
        if (p >= end || *p != '<') return {};
        std::string_view rest(p, static_cast<std::size_t>(end - p));
        const char* close = nullptr;
        // The comment test must come before the "<!" test, which would otherwise end a comment at
        // its first '>' rather than at "-->".
        if (rest.substr(0, 4) == "<!--") close = "-->";
        else if (rest.substr(0, 2) == "<?") close = "?>";
        else if (rest.substr(0, 2) == "<!") close = ">";
        if (!close) {
            const char* name = ++p;
            while (p < end && *p && !isSpace(*p) && *p != '>' && *p != '/') ++p;
            return std::string_view(name, static_cast<std::size_t>(p - name));
        }
        std::size_t at = rest.find(close);
        // A construct left unclosed within the scanned head gives no name rather than a scan past
        // the head.
        if (at == std::string_view::npos) return {};
        p += at + std::strlen(close);
    }
    return {};
}

}  // namespace

FileKind sniffFileKind(const char* bytes, std::size_t size) {
    if (!bytes || size == 0) return FileKind::Empty;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    if (startsWith(bytes, size, "\x1f\x8b")) return FileKind::Gzip;
    if (startsWith(bytes, size, "PK\x03\x04") || startsWith(bytes, size, "PK\x05\x06")) return FileKind::Zip;
    // The UTF-32 tests come first because one of their marks begins with the same two bytes as a
    // UTF-16 mark.
    if (startsWith(bytes, size, std::string_view("\xFF\xFE\0\0", 4)) ||
        startsWith(bytes, size, std::string_view("\0\0\xFE\xFF", 4)))
        return FileKind::Utf32;
    if (startsWith(bytes, size, "\xFF\xFE") || startsWith(bytes, size, "\xFE\xFF")) return FileKind::Utf16;
    // The two zero-byte patterns exclude each other, so the order of these tests does not decide
    // the result.
    if (looksUtf16(p, size, 1)) return FileKind::Utf16Le;
    if (looksUtf16(p, size, 0)) return FileKind::Utf16Be;
    std::size_t head = size < 4096 ? size : 4096;
    std::string_view name = rootName(bytes, bytes + head);
    // A namespace prefix is ignored, so "g:graphml" and "graphml" both count; an empty name never
    // matches.
    std::size_t colon = name.rfind(':');
    if ((colon == std::string_view::npos ? name : name.substr(colon + 1)) == "graphml") return FileKind::GraphMl;
    return FileKind::Other;
}

std::string fileKindHint(FileKind kind, std::string_view program, std::string_view path) {
    std::string file = printable(path);
    std::string run = std::string(program) + " ";
    switch (kind) {
    case FileKind::Other:
    // Unrecognised or empty input leaves no hint to add.
    case FileKind::Empty: return {};
    case FileKind::Gzip:
        return "the file is gzip-compressed: decompress it first, as in " + run + "<(gunzip -c " + file + ")";
    case FileKind::Zip:
        return "the file is a zip archive, such as an editor session (.cys): export the network from the "
               "editor as XGMML and give that file";
    case FileKind::Utf16:
    case FileKind::Utf16Le:
    case FileKind::Utf16Be: {
        const char* from = kind == FileKind::Utf16 ? "UTF-16" : kind == FileKind::Utf16Le ? "UTF-16LE" : "UTF-16BE";
        return "the file is UTF-16 text: convert it to UTF-8 first, as in " + run + "<(iconv -f " + from +
               " -t UTF-8 " + file + ")";
    }
    case FileKind::Utf32:
        return "the file is UTF-32 text: convert it to UTF-8 first, as in " + run + "<(iconv -f UTF-32 -t UTF-8 " +
               file + ")";
    case FileKind::GraphMl:
        return "the file is GraphML, not XGMML: export the network from the editor as XGMML";
    }
    return {};
}

}  // namespace quorvel
