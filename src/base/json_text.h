// JSON as the partial files of sharded jobs write and read it: one value
// per line, written by appending to a string, read by a pull reader that
// walks the bytes in place. Numbers keep every bit of a double (the
// shortest text that reads back to it); a double that is not finite,
// which JSON has no number for, is the string "inf", "-inf" or "nan",
// and the reader takes those wherever it wants a number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

void appendJsonString(std::string& out, std::string_view text);
void appendJsonNumber(std::string& out, double x);
void appendJsonCount(std::string& out, std::uint64_t n);
// An array of strings.
void appendJsonStrings(std::string& out, const std::vector<std::string>& list);

// Reads one JSON text in [begin, end). Every error is a Failure (Content)
// placed at the byte where the text goes wrong, so that the caller can
// say where in the file it is.
class JsonReader {
public:
    JsonReader(const char* begin, const char* end) : p_(begin), end_(end) {}

    void beginObject();
    // The next key of the object begun, or false at its end.
    bool nextKey(std::string_view& key);
    void beginArray();
    // Whether another item follows in the array begun.
    bool nextItem();

    std::string string();
    std::vector<std::string> strings();  // an array of strings
    double number();
    std::uint64_t count();  // a whole number from 0 to 2^64 - 1
    // Skips a value of any kind and returns its text as written.
    std::string_view value();
    // Only white space may follow.
    void finish();

    const char* position() const { return p_; }
    [[noreturn]] void fail(const std::string& message) const;

private:
    void space();
    bool take(char c);
    void expect(char c, const char* what);
    const char* numberEnd();

    const char* p_;
    const char* end_;
    // After beginObject/beginArray, no comma is wanted before the first member.
    bool first_ = false;
};

}  // namespace quorvel
