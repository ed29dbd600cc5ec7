// How the converter reads the numbers of a network, and whether the model
// checker can read a text the converter copies into the model as written.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::check {

// strtod in the "C" locale, as the converter reads rate constants, scale
// factors and settings.
struct Reading {
    double value;
    bool nothing;  // no leading number at all: reads as 0
    bool whole;    // the number is the whole text, blanks around it aside
    std::string_view rest;  // what strtod left, when not whole
};
Reading readNumber(const char* text);

// atoi, as the converter reads increments.
int readInteger(const char* text);

std::string_view trimmed(std::string_view text);

// The model checker's literals: digits with an optional fraction and
// exponent (a leading minus allowed, as the text stands after a blank or
// an operator). No ".5", "5.", "inf" or "nan".
bool isNumberLiteral(std::string_view text);

// Digits only, optionally after a minus.
bool isIntegerLiteral(std::string_view text, bool minusAllowed);

// Whether a digits-only text is above 2147483647, the largest value the
// model's integers hold.
bool aboveIntRange(std::string_view digits);

// The converter's rate arithmetic, done the same way (an engine may not
// use another's code; a test compares the two): s(R) of a "levels scale
// factor" text, and the scale text of a reaction's base value x.
float reactantScale(const char* levelsScaleFactor);
std::string rateScaleText(float x, float secondsPerPoint, float timeScaleFactor);

}  // namespace quorvel::check
