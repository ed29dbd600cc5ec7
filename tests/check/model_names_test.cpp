// The checker names reactants and computes rate scales by the converter's
// rules without using the converter's code: the two must never drift apart.
#include "check/model_names.h"
#include "check/numbers.h"

#include <string>

#include <gtest/gtest.h>

#include "convert/rate_scale.h"
#include "convert/reactant_naming.h"

namespace quorvel::check {
namespace {

// The sources include multi-byte UTF-8, control bytes, empty and blank text, and an ampersand. The
// checker's modelNameOf must return exactly what the converter's modelName writes.
TEST(ModelNames, agreeWithTheConverter) {
    for (const char* source : {"Ras-GTP", "Ca2+", "2-AG", "A B", "TNF-\xce\xb1", "", "  ", "a&b", "x\x7f\x80y",
                               "Reaction1", "MEK_pp"}) {
        std::string converted;
        modelName(source, converted);
        EXPECT_EQ(modelNameOf(source), converted) << source;
    }
}

// Every factor text is tried with every setting, 32 pairs in all, including zero, negative,
// non-numeric and comma factors and zero seconds per point. Both the scale and the formatted rate
// text must match the converter's.
TEST(RateScales, agreeWithTheConverter) {
    struct Setting {
        float secondsPerPoint, timeScaleFactor;
    };
    for (const char* factor : {"1", "2", "0.1", "0", "-1", "1e50", "abc", "1,5"}) {
        for (Setting s : {Setting{1.0f, 120.0f}, Setting{0.5f, 1.0f}, Setting{0.0f, 120.0f}, Setting{3.0f, 1e-30f}}) {
            float mine = reactantScale(factor);
            EXPECT_EQ(mine, quorvel::reactantScale(factor)) << factor;
            float x = 1.0f / mine;
            EXPECT_EQ(rateScaleText(x, s.secondsPerPoint, s.timeScaleFactor),
                      std::string(formatScale(rateScale(x, s.secondsPerPoint, s.timeScaleFactor)).text()))
                << factor << " " << s.secondsPerPoint << " " << s.timeScaleFactor;
        }
    }
}

}  // namespace
}  // namespace quorvel::check
