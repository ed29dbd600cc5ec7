#include "network/rate_scale.h"

#include <cstdio>
#include <cstdlib>

namespace quorvel {

float reactantScale(const char* levelsScaleFactor) {
    return static_cast<float>(std::strtod(levelsScaleFactor, nullptr) * 15.0);
}

double rateScale(float x, float secondsPerPoint, float timeScaleFactor) {
    float r1 = 1.0f / secondsPerPoint;
    float r2 = 1.0f / timeScaleFactor;
    return ((static_cast<double>(x) * r1) * 60.0) * r2;
}

ScaleText formatScale(double value) {
    // The program never changes the locale, so this is the "C" formatting a
    // default stream uses, without building a stream per reaction.
    ScaleText scale;
    std::snprintf(scale.buffer, sizeof scale.buffer, "%g", value);
    return scale;
}

}  // namespace quorvel
