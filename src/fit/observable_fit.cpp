/*
 * Fits one observable's scale, offset and noise in closed form from weighted sums over its points,
 * then scores the residuals as a Gaussian negative log-likelihood.
 */
#include "fit/observable_fit.h"

#include <algorithm>
#include <cmath>

namespace quorvel::fit {

ObservableFit fitObservable(const std::vector<ObservablePoint>& points, ObservableForm form) {
    ObservableFit fit;
    if (points.empty()) return fit;
    // Known or fitted noise is decided by the first point alone, relying on the all-or-none rule
    // for sds.
    const bool known = points.front().sd.has_value();
    // Weighted sums; a shared unknown noise weighs every point alike.
    double sw = 0, sy = 0, sm = 0, smm = 0, smy = 0;
    for (const ObservablePoint& p : points) {
        const double w = known ? 1 / (*p.sd * *p.sd) : 1;
        sw += w;
        sy += w * p.measured;
        sm += w * p.simulated;
        smm += w * p.simulated * p.simulated;
        smy += w * p.simulated * p.measured;
    }
    if (form.scaled && form.offset) {
        // var is sw times the weighted variance of the simulated means; a constant simulation
        // gives 0, and the scale then stays 1.
        const double var = smm - sm * sm / sw;
        fit.scale = var > 0 ? std::max(0.0, (smy - sm * sy / sw) / var) : 1;
        fit.offset = (sy - fit.scale * sm) / sw;
    } else if (form.scaled) {
        // Without an offset, the scale is the least-squares line through the origin, clamped at 0.
        fit.scale = smm > 0 ? std::max(0.0, smy / smm) : 1;
    } else if (form.offset) {
        // With the scale fixed at 1, the offset is the weighted mean residual.
        fit.offset = (sy - sm) / sw;
    }
    double squares = 0, logs = 0, largest = 0;
    for (const ObservablePoint& p : points) {
        const double r = p.measured - (fit.scale * p.simulated + fit.offset);
        if (known) {
            squares += r * r / (*p.sd * *p.sd);
            logs += std::log(2 * M_PI * *p.sd * *p.sd);
        } else {
            squares += r * r;
        }
        largest = std::max(largest, std::fabs(p.measured));
    }
    const double n = static_cast<double>(points.size());
    if (known) {
        fit.sumOfSquares = squares;
        fit.nll = 0.5 * (logs + squares);
    } else {
        // With measurements up to 50, the floor is 0.05, so the fitted variance is never below
        // 0.0025.
        const double floor = noiseFloor * std::max(1.0, largest);
        const double variance = std::max(squares / n, floor * floor);
        fit.sigma = std::sqrt(variance);
        // Equals n unless the floor binds, in which case it exceeds n.
        fit.sumOfSquares = squares / variance;
        fit.nll = 0.5 * (n * std::log(2 * M_PI * variance) + squares / variance);
    }
    return fit;
}

}  // namespace quorvel::fit
