// A text to be read (a label, a declaration, a query line) with the way
// back from an offset in it to its place in the loaded file. XML text is
// read as the parser decoded it, while places must count the entity
// references as written.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvel::verify {

class PlacedText {
public:
    // Bytes of the file itself: offset n is at `where + n`.
    static PlacedText verbatim(std::string_view text, const char* where);
    // Text the XML parser decoded in place. `where` is where it starts in
    // the loaded file and `written` the same bytes as they were before the
    // parser rewrote them; `cdata` when no reference was decoded.
    static PlacedText decoded(std::string_view text, const char* where, const char* written, bool cdata);

    std::string_view text() const { return text_; }
    // The place in the loaded file of the byte at `offset` (or of the
    // reference it came from).
    const char* place(std::size_t offset) const;

private:
    std::string_view text_;
    const char* where_ = nullptr;
    const char* written_ = nullptr;
    // Where the last walk stopped: readers ask for places in increasing
    // order, so a long text is walked once, not once per place.
    mutable std::size_t walkedIn_ = 0;
    mutable std::size_t walkedOut_ = 0;
};

}  // namespace quorvel::verify
