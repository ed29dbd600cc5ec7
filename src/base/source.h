// A loaded input: its path, its bytes and where each byte sits. Diagnostics
// place a failure by a pointer into these bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "base/line_index.h"
#include "base/load_file.h"

namespace quorvel {

class Source {
public:
    Source() = default;
    explicit Source(std::string path) : path_(std::move(path)) {}
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // Loads the file at path(); throws Failure (CannotOpen or CannotRead) when it cannot. The
    // line index is taken now, from the bytes as they arrive, because a
    // parser may rewrite them in place afterwards.
    void load();

    // Stands for a text that is not a file (tests): copied, then indexed.
    void assign(const char* bytes, std::size_t size);

    const std::string& path() const { return path_; }
    char* data() { return file_.data(); }
    const char* data() const { return file_.data(); }
    std::size_t size() const { return file_.size; }
    bool loaded() const { return file_.data() != nullptr; }

    // Whether `where` points into the bytes (or just past them).
    bool contains(const char* where) const;
    // Line and column of a byte inside the bytes; contains(where) must hold.
    SourcePosition positionOf(const char* where) const;

private:
    std::string path_;
    LoadedFile file_;
    std::optional<LineIndex> lines_;
};

}  // namespace quorvel
