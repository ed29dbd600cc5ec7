// One observable's share of the objective: its measurements against the
// simulated means, with the scaling factor and offset (where fitted) and
// the noise (where the data give no sd) at their optimum in closed form,
// since each enters the Gaussian likelihood in a way that has one.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace quorvel::fit {

struct ObservablePoint {
    double measured = 0;
    double simulated = 0;            // the model's mean
    std::optional<double> sd;        // the data's
};

struct ObservableForm {
    bool scaled = false;  // measured = scale x level (+ offset)
    bool offset = false;
};

struct ObservableFit {
    double scale = 1;
    double offset = 0;
    double sigma = 0;        // the fitted noise; 0 when the data give sd
    double nll = 0;          // this observable's negative log-likelihood
    double sumOfSquares = 0;  // weighted by the sd where given
};

// The smallest noise a fit may reach, relative to the data's size: data
// that the model meets exactly would otherwise drive the likelihood to
// infinity.
inline constexpr double noiseFloor = 1e-3;

// The points' sds are either all given or all absent (the caller checks).
// The scale is kept at or above 0: a level read with a negative factor is
// no reading.
ObservableFit fitObservable(const std::vector<ObservablePoint>& points, ObservableForm form);

}  // namespace quorvel::fit
