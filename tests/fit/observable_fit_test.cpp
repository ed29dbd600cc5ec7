// The closed forms of the scaling factor, the offset and the noise held
// to the optimum a numeric search finds for the same likelihood.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "fit/observable_fit.h"
#include "fit/optimiser.h"

namespace quorvel::fit {
namespace {

std::vector<ObservablePoint> points(bool withSd) {
    // Measured roughly 3 x level + 1, not exactly, so the optimum is no data point.
    const double level[] = {0, 1, 2, 4, 6, 7};
    const double noise[] = {0.3, -0.2, 0.5, -0.4, 0.1, 0.2};
    std::vector<ObservablePoint> list;
    for (int i = 0; i < 6; ++i) {
        ObservablePoint p{3 * level[i] + 1 + noise[i], level[i], std::nullopt};
        if (withSd) p.sd = 0.2 + 0.1 * i;
        list.push_back(p);
    }
    return list;
}

// The likelihood as written, every parameter free: the search's target.
double nll(const std::vector<ObservablePoint>& list, double scale, double offset, double sigma) {
    double sum = 0;
    for (const ObservablePoint& p : list) {
        const double sd = p.sd ? *p.sd : sigma;
        const double r = p.measured - scale * p.simulated - offset;
        sum += 0.5 * std::log(2 * M_PI * sd * sd) + 0.5 * r * r / (sd * sd);
    }
    return sum;
}

struct Case {
    const char* name;
    ObservableForm form;
    bool withSd;
};

TEST(ObservableFit, ClosedFormsMeetTheNumericOptimum) {
    const Case cases[] = {
        {"scale, sd given", {true, false}, true},
        {"scale and offset, sd given", {true, true}, true},
        {"offset, sd given", {false, true}, true},
        {"scale, noise fitted", {true, false}, false},
        {"scale and offset, noise fitted", {true, true}, false},
        {"nothing but the noise", {false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ObservablePoint> list = points(c.withSd);
        const ObservableFit closed = fitObservable(list, c.form);
        EXPECT_NEAR(closed.nll, nll(list, closed.scale, closed.offset, closed.sigma), 1e-9);
        // The same likelihood searched over (scale, offset, log sigma), each
        // only where the form fits it.
        Box box{{-10, -20, -5}, {10, 20, 3}};
        Objective objective = [&](const std::vector<double>& x, bool&) {
            return nll(list, c.form.scaled ? x[0] : 1, c.form.offset ? x[1] : 0, std::exp(x[2]));
        };
        const LocalResult numeric = polish(objective, box, {1, 0, 0}, LocalMethod::Bobyqa, GlobalMethod::None, 20000, nullptr);
        EXPECT_NEAR(closed.nll, numeric.value, 1e-6);
        EXPECT_LE(closed.nll, numeric.value + 1e-9);
        if (c.form.scaled) {
            EXPECT_NEAR(closed.scale, numeric.x[0], 1e-3);
        }
        if (c.form.offset) {
            EXPECT_NEAR(closed.offset, numeric.x[1], 1e-3);
        }
        if (!c.withSd) {
            EXPECT_NEAR(closed.sigma, std::exp(numeric.x[2]), 1e-3);
        }
    }
}

TEST(ObservableFit, ScaleStaysNonNegativeAndNoiseAtItsFloor) {
    // Data falling as the level rises: the best non-negative factor is 0.
    std::vector<ObservablePoint> falling = {{4, 1, 1.0}, {3, 2, 1.0}, {2, 3, 1.0}};
    const ObservableFit f = fitObservable(falling, {true, true});
    EXPECT_EQ(f.scale, 0);
    EXPECT_NEAR(f.offset, 3, 1e-12);
    // Data the model meets exactly: the noise stops at its floor, the likelihood stays finite.
    std::vector<ObservablePoint> exact = {{5, 5, std::nullopt}, {10, 10, std::nullopt}};
    const ObservableFit g = fitObservable(exact, {false, false});
    EXPECT_NEAR(g.sigma, noiseFloor * 10, 1e-12);
    EXPECT_TRUE(std::isfinite(g.nll));
}

}  // namespace
}  // namespace quorvel::fit
