/*
 * Applies edits to a range of the loaded text, traces a byte of the result back to the text, and
 * escapes attribute values. splice and originalOffset sort the edits the same stable way, so their
 * walks over plain and inserted bytes line up.
 */
#include "import/edits.h"

#include <algorithm>

namespace quorvel {

std::string splice(std::string_view text, std::size_t begin, std::size_t end, const std::vector<Edit>& edits) {
    std::vector<const Edit*> order;
    for (const Edit& edit : edits) {
        // Edits outside the range are dropped, so one list serves several ranges; an edit ending
        // exactly at end still counts.
        if (edit.at >= begin && edit.at + edit.erase <= end) order.push_back(&edit);
    }
    std::stable_sort(order.begin(), order.end(), [](const Edit* a, const Edit* b) { return a->at < b->at; });

    std::string result;
    // 64 bytes per edit is only a guess for reserve; append grows past it.
    result.reserve(end - begin + 64 * order.size());
    std::size_t copied = begin;
    for (const Edit* edit : order) {
        result.append(text.substr(copied, edit->at - copied));
        result.append(edit->text);
        copied = edit->at + edit->erase;
    }
    result.append(text.substr(copied, end - copied));
    return result;
}

std::size_t originalOffset(std::size_t begin, const std::vector<Edit>& edits, std::size_t offset) {
    std::vector<const Edit*> order;
    for (const Edit& edit : edits)
        if (edit.at >= begin) order.push_back(&edit);
    std::stable_sort(order.begin(), order.end(), [](const Edit* a, const Edit* b) { return a->at < b->at; });
    std::size_t copied = begin, out = 0;
    for (const Edit* edit : order) {
        const std::size_t plain = edit->at - copied;
        // Example: begin 10 and one edit at 14 inserting 3 bytes. Offsets 0 to 3 map to 10 to 13,
        // offsets 4 to 6 fall in the insertion and return 14, and offset 7 maps to 14 plus erase.
        if (offset < out + plain) return copied + (offset - out);
        out += plain;
        if (offset < out + edit->text.size()) {
            const std::size_t in = offset - out;
            // Bytes of a copy after its lead are traced recursively through the copy's inner
            // edits, counted from copyOf.
            if (edit->copyOf == std::string::npos || in < edit->lead) return edit->at;
            return originalOffset(edit->copyOf, edit->inner, in - edit->lead);
        }
        out += edit->text.size();
        copied = edit->at + edit->erase;
    }
    return copied + (offset - out);
}

std::string escapeAttributeValue(std::string_view value) {
    std::string result;
    result.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '"': result += "&quot;"; break;
        // Written out, these would survive this parser but not one that
        // normalises attribute values.
        case '\t': result += "&#9;"; break;
        case '\n': result += "&#10;"; break;
        case '\r': result += "&#13;"; break;
        default: result += c;
        }
    }
    return result;
}

}  // namespace quorvel
