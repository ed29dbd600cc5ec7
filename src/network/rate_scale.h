// The rate scale of a reaction: its base value in single precision, scaled
// by the graph's time settings in double precision.
#pragma once

#include <string_view>

namespace quorvel {

// s(R): a node's "levels scale factor" text read as a double, times 15,
// rounded to single precision.
float reactantScale(const char* levelsScaleFactor);

// x * r1 * 60 * r2, with r1 = 1/secondsPerPoint and r2 = 1/timeScaleFactor
// (the network's time settings) each rounded to single precision, the
// products formed left to right.
double rateScale(float x, float secondsPerPoint, float timeScaleFactor);

// The general notation with six significant digits that a default-formatted
// stream gives (0.0333333, 1, 1e-05, 2.5e+06, inf). `buffer` holds the text.
struct ScaleText {
    char buffer[32];
    std::string_view text() const { return buffer; }
};
ScaleText formatScale(double value);

}  // namespace quorvel
