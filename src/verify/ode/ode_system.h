// A system of ordinary differential equations y' = f(y) as the solver
// takes it: the mean-field ODE of a model (mean_field.h), or a right-hand
// side written some other way (the benchmark's, written by hand).
#pragma once

#include <cstddef>

namespace quorvel::ode {

class OdeSystem {
public:
    virtual ~OdeSystem() = default;
    virtual std::size_t size() const = 0;
    // dy = f(y), both of size().
    virtual void derivative(const double* y, double* dy) const = 0;
    // Whether jacobian() gives ∂f/∂y; when not, the solver approximates it
    // by difference quotients of derivative().
    virtual bool hasJacobian() const { return false; }
    // Adds ∂f/∂y at y into `columns` (column-major, size() squared, zeroed
    // by the caller).
    virtual void jacobian(const double* /*y*/, double* /*columns*/) const {}
};

}  // namespace quorvel::ode
