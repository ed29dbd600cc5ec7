/*
 * Writes one check run as a single JSON object: the file path, the exit status, the error and
 * warning counts, then a findings array in file order. Each finding carries its line and column,
 * severity, message and notes, plus the element's name and its id and label attributes when it has
 * an element. json() turns text into a quoted JSON string, and place() turns a pointer into the
 * source into a line and column pair. Everything goes straight to the stream, and the caller
 * judges the stream state afterwards.
 */
#include "apps/quorvel-check/report_json.h"

#include <string>
#include <string_view>

#include "base/printable.h"
#include "network/attribute_lookup.h"

namespace quorvel {
namespace {

// A JSON string; bytes that are not UTF-8 become U+FFFD.
std::string json(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string s = "\"";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t size = text.size();
    // The index moves by one byte in every branch except a valid multi-byte sequence, which is
    // copied whole and skipped by its length.
    for (std::size_t i = 0; i < size;) {
        unsigned char c = p[i];
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c == '\n') {
            s += "\\n";
        } else if (c == '\t') {
            s += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            s += "\\u00";
            s += hex[c >> 4];
            s += hex[c & 0xf];
        } else if (c >= 0x80) {
            std::size_t n = utf8Length(text.substr(i));
            if (n == 0) {
                s += "\\ufffd";
                ++i;
                continue;
            }
            s.append(text.data() + i, n);
            i += n;
            continue;
        } else {
            s += static_cast<char>(c);
        }
        ++i;
    }
    return s + "\"";
}

std::string place(const Source& source, const char* where) {
    // A place the source does not contain still gives valid JSON, with null line and column.
    if (!source.contains(where)) return "\"line\": null, \"column\": null";
    SourcePosition at = source.positionOf(where);
    return "\"line\": " + std::to_string(at.line) + ", \"column\": " + std::to_string(at.column);
}

}  // namespace

void writeJsonReport(std::ostream& out, const check::CheckRun& run, int status) {
    const Findings& findings = run.findings;
    out << "{\n  \"file\": " << json(run.source.path()) << ",\n  \"status\": " << status
        << ",\n  \"errors\": " << findings.errors() << ",\n  \"warnings\": " << findings.warnings()
        << ",\n  \"findings\": [";
    // The first finding is preceded by a bare newline and each later one by a comma and newline,
    // so the array never has a trailing comma.
    const char* separator = "\n";
    for (const Finding* f : findings.inFileOrder()) {
        out << separator << "    {" << place(run.source, f->where) << ", \"severity\": \""
            << severityName(f->severity) << "\", \"message\": " << json(f->message);
        if (const Node* element = f->element) {
            out << ", \"element\": " << json(std::string_view(element->name(), element->name_size()));
            // Each of the two attributes appears only when the element has it.
            for (const char* attribute : {"id", "label"})
                if (const char* value = getAttribute(attribute, element))
                    out << ", \"" << attribute << "\": " << json(value);
        }
        out << ", \"notes\": [";
        const char* noteSeparator = "";
        for (const Note& note : f->notes) {
            out << noteSeparator << "{" << place(run.source, note.where) << ", \"message\": " << json(note.message)
                << "}";
            noteSeparator = ", ";
        }
        out << "]}";
        separator = ",\n";
    }
    // With no findings the array closes on the same line as "[]"; otherwise the bracket gets its
    // own indented line.
    out << (findings.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace quorvel
