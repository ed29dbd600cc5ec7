/*
 * Solves an OdeSystem with CVODE. solveOde first checks the requested times, and in the trivial
 * cases it just repeats the initial levels. Otherwise it builds CVODE's context, state vector,
 * dense matrix, BDF integrator and dense linear solver inside Resources, sets them up, and
 * integrates from one requested time to the next, copying y each time. The callbacks reach the
 * system through a Solve passed as CVODE's user data. The error handler writes CVODE's message
 * into that same Solve, so cvodeFailed can put it in the thrown Failure.
 */
#include "verify/ode/cvode_solver.h"

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "base/failure.h"

namespace quorvel::ode {
namespace {

// What CVODE says when it fails, for the Failure; it would otherwise
// print it on standard error itself.
struct Solve {
    // Solve is declared before Resources in solveOde, so it outlives the CVODE memory that points
    // to it.
    const OdeSystem* system;
    std::string message;
};

// Returning 0 tells CVODE the evaluation succeeded.
int rightHandSide(realtype, N_Vector y, N_Vector dy, void* data) {
    static_cast<Solve*>(data)->system->derivative(N_VGetArrayPointer(y), N_VGetArrayPointer(dy));
    return 0;
}

// The matrix is zeroed first so that a system which adds into its entries, as MeanField::jacobian
// does, starts from zero. The dense data is column-major, so column j holds the derivatives with
// respect to y[j].
int jacobianOf(realtype, N_Vector y, N_Vector, SUNMatrix jacobian, void* data, N_Vector, N_Vector, N_Vector) {
    SUNMatZero(jacobian);
    static_cast<Solve*>(data)->system->jacobian(N_VGetArrayPointer(y), SUNDenseMatrix_Data(jacobian));
    return 0;
}

// Only negative codes, which are errors, are kept, and warnings are dropped; a later error
// replaces an earlier message.
void keepMessage(int code, const char*, const char*, char* message, void* data) {
    if (code < 0) static_cast<Solve*>(data)->message = message;
}

// Everything CVODE allocates, freed in reverse on every way out.
class Resources {
public:
    // Frees in the reverse order of creation in solveOde, and skips any member still null because
    // creation stopped early.
    ~Resources() {
        if (cvode) CVodeFree(&cvode);
        if (solver) SUNLinSolFree(solver);
        if (matrix) SUNMatDestroy(matrix);
        if (y) N_VDestroy(y);
        if (context) SUNContext_Free(&context);
    }
    SUNContext context = nullptr;
    N_Vector y = nullptr;
    SUNMatrix matrix = nullptr;
    SUNLinearSolver solver = nullptr;
    void* cvode = nullptr;
};

std::string timeText(double t) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", t);
    return text;
}

// CVODE's name of a return flag, which it allocates for the caller.
std::string flagName(int flag) {
    // Falls back to the bare number when CVODE gives no name, so the message always names the
    // flag.
    char* name = CVodeGetReturnFlagName(flag);
    std::string text = name ? name : std::to_string(flag);
    std::free(name);
    return text;
}

// The time is where integration stopped (the time CVODE reported back), or 0 for a failure during
// setup.
[[noreturn]] void cvodeFailed(const Solve& solve, int flag, double time) {
    std::string why = solve.message.empty() ? "CVODE returned " + flagName(flag)
                                            : solve.message + " (" + flagName(flag) + ")";
    throw Failure(FailureCause::Content,
                  "the mean-field ODE could not be solved beyond time " + timeText(time) + ": " + why);
}

// Used for the setup calls, before any step, so their failures are reported at time 0.
void check(const Solve& solve, int flag) {
    if (flag < 0) cvodeFailed(solve, flag, 0);
}

}  // namespace

OdeTrajectory solveOde(const OdeSystem& system, const std::vector<double>& initial, const std::vector<double>& times,
                       const OdeOptions& options) {
    // Starting at 0 makes a negative first time fail the same test as a decrease, and NaN or
    // infinities fail isfinite. Times 0, 2, 2, 5 pass; times 3, 1 throw at 1 after 3.
    double last = 0;
    for (double t : times) {
        if (!std::isfinite(t) || t < last)
            throw Failure(FailureCause::Usage, "the ODE's times must be finite, at least 0 and in increasing order, not " +
                                                   timeText(t) + " after " + timeText(last));
        last = t;
    }
    const std::size_t n = system.size();
    OdeTrajectory out;
    out.levels.reserve(times.size() * n);
    // With no levels, no times, or every time 0 (the last is 0 and none decreases from 0), there
    // is nothing to integrate, so each time gets a copy of initial.
    if (n == 0 || times.empty() || times.back() == 0) {
        for (std::size_t i = 0; i < times.size(); ++i) out.levels.insert(out.levels.end(), initial.begin(), initial.end());
        return out;
    }

    Solve solve{&system, {}};
    Resources r;
    // Any failed creation is reported as an allocation failure, and Resources frees whatever was
    // already made.
    if (SUNContext_Create(nullptr, &r.context) != 0) throw std::bad_alloc();
    const auto length = static_cast<sunindextype>(n);
    r.y = N_VNew_Serial(length, r.context);
    r.matrix = SUNDenseMatrix(length, length, r.context);
    r.cvode = CVodeCreate(CV_BDF, r.context);
    if (!r.y || !r.matrix || !r.cvode) throw std::bad_alloc();
    r.solver = SUNLinSol_Dense(r.y, r.matrix, r.context);
    if (!r.solver) throw std::bad_alloc();
    // These become the state at time 0, which CVodeInit reads below.
    std::copy(initial.begin(), initial.end(), N_VGetArrayPointer(r.y));

    // Installed first so that a failing CVodeInit or setter already has its message kept.
    check(solve, CVodeSetErrHandlerFn(r.cvode, keepMessage, &solve));
    check(solve, CVodeInit(r.cvode, rightHandSide, 0.0, r.y));
    check(solve, CVodeSetUserData(r.cvode, &solve));
    check(solve, CVodeSStolerances(r.cvode, options.relativeTolerance, options.absoluteTolerance));
    check(solve, CVodeSetMaxNumSteps(r.cvode, options.maxSteps));
    check(solve, CVodeSetLinearSolver(r.cvode, r.solver, r.matrix));
    // Otherwise the dense linear solver forms the Jacobian by difference quotients, and their
    // right-hand-side calls are counted separately.
    if (options.analyticJacobian && system.hasJacobian()) check(solve, CVodeSetJacFn(r.cvode, jacobianOf));

    double reached = 0;
    // The pointer stays valid across the loop because CVode writes each solution into r.y in
    // place.
    const double* y = N_VGetArrayPointer(r.y);
    for (double t : times) {
        // Equal consecutive times skip the call and repeat the last levels, and a first time of 0
        // records initial unchanged. In CV_NORMAL mode a successful call sets reached to t.
        if (t > reached) {
            const int flag = CVode(r.cvode, t, r.y, &reached, CV_NORMAL);
            if (flag < 0) cvodeFailed(solve, flag, reached);
        }
        out.levels.insert(out.levels.end(), y, y + n);
    }
    CVodeGetNumSteps(r.cvode, &out.statistics.steps);
    long linear = 0;
    CVodeGetNumRhsEvals(r.cvode, &out.statistics.derivatives);
    CVodeGetNumLinRhsEvals(r.cvode, &linear);
    // Adds the difference-quotient evaluations, so derivatives counts every right-hand-side call.
    out.statistics.derivatives += linear;
    CVodeGetNumJacEvals(r.cvode, &out.statistics.jacobians);
    CVodeGetNumErrTestFails(r.cvode, &out.statistics.errorTestFailures);
    CVodeGetNumNonlinSolvConvFails(r.cvode, &out.statistics.convergenceFailures);
    return out;
}

}  // namespace quorvel::ode
