// How the numbers of a network are read: every reader of a network (the
// converter, the checker) reads a value's text through these, so that
// what a text means is decided in one place.
#pragma once

#include <string_view>

namespace quorvel {

// strtod in the "C" locale, as rate constants, scale factors and settings
// are read. The value is what the model gets; the rest tells a checker
// whether the text meant more than was read.
struct Reading {
    double value;
    const char* text;
    const char* end;  // where strtod stopped

    bool nothing() const { return end == text; }  // no leading number at all: reads as 0
    std::string_view rest() const { return end; }  // what strtod left
    bool whole() const;  // a number is the whole text, blanks around it aside
};
Reading readNumber(const char* text);

// atoi, as increments are read.
int readInteger(const char* text);

// A graph setting ("seconds per point", "time scale factor"): readNumber,
// rounded to float.
float readSetting(const char* text);

// The text without the blanks strtod skips, at both ends.
std::string_view trimmed(std::string_view text);

}  // namespace quorvel
