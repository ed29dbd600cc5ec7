/*
 * Takes a template declaration's first line, drops the "// NAME: " head, cuts it before ", k = ",
 * trims trailing blanks and turns control bytes into spaces; a line without that head gives an
 * empty string.
 */
#include "verify/model/reaction_comment.h"

namespace quorvel::verify {

std::string reactionComment(std::string_view declaration, std::string_view templateName) {
    std::string_view line = declaration.substr(0, declaration.find('\n'));
    // A CRLF line end would otherwise leave a '\r' in the text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string head = "// " + std::string(templateName) + ": ";
    if (line.substr(0, head.size()) != head) return "";
    line.remove_prefix(head.size());
    line = line.substr(0, line.find(", k = "));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    // A control byte would break the one-line messages it goes into.
    std::string text;
    for (char c : line) text += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    return text;
}

}  // namespace quorvel::verify
