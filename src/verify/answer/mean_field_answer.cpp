/*
 * Answers simulate queries by solving the mean-field ODE once on a fixed grid of
 * meanFieldGridSteps + 1 times up to the horizon. It then prints each watched expression's
 * trajectory and, when a CSV path is set, writes it as one run. Every watched expression must be a
 * constant or a plain load of a variable the solution follows. Any other expression ends the
 * answer as not checked before any CSV is written. Pr queries return before anything is solved.
 */
#include "verify/answer/mean_field_answer.h"

#include <optional>
#include <string>

#include "base/failure.h"
#include "base/replacing_file.h"
#include "verify/ode/mean_field_solution.h"
#include "verify/stochastic/csv_writer.h"
#include "verify/stochastic/number_text.h"
#include "verify/stochastic/stochastic_engine.h"

namespace quorvel::verify {
namespace {

// What a watched expression is on continuous levels: a level (a column of
// the solution) or a number; -1 with `why` for anything else.
int watchedColumn(const Model& model, const ode::OdeSolution& s, const Program& p, double& constant) {
    const auto& code = p.code;
    // A constant returns -2 with `constant` set, taking the integer or the real field depending on
    // the program's type.
    if (p.shape.kind == ShapeKind::Constant) {
        constant = isIntegral(p.type) ? static_cast<double>(p.shape.integer) : p.shape.real;
        return -2;
    }
    // Only code that is exactly LoadInt, or LoadInt then IntToDouble, counts as a level. Any
    // arithmetic, such as x + 1, gives -1.
    const bool load = (code.size() == 1 && code[0].op == Op::LoadInt) ||
                      (code.size() == 2 && code[0].op == Op::LoadInt && code[1].op == Op::IntToDouble);
    if (!load) return -1;
    for (std::size_t c = 0; c < s.names.size(); ++c)
        if (model.variables[s.variables[c]].slot == static_cast<std::uint32_t>(code[0].a)) return static_cast<int>(c);
    return -1;
}

}  // namespace

void answerByMeanField(const Model& model, const std::vector<Query>& queries, std::size_t index,
                       const stochastic::RunOptions& options, std::ostream& out) {
    const Query& query = queries[index];
    if (query.kind != QueryKind::Simulate) {
        out << " -- Not checked: Pr queries need stochastic runs; the mean-field ODE (--simulator ode) gives no "
               "probabilities.\n";
        out.flush();
        return;
    }
    const stochastic::SimulateQuery& q = query.simulate;
    std::vector<double> times;
    // The last time is set to the horizon itself, so the final time equals it exactly. With
    // horizon 10 the times are 0, 0.05, ..., 10, which is 201 in all.
    for (std::size_t i = 0; i <= meanFieldGridSteps; ++i)
        times.push_back(i == meanFieldGridSteps ? q.horizon : q.horizon * static_cast<double>(i) / meanFieldGridSteps);
    const ode::OdeSolution s = ode::solveMeanField(model, times, ode::OdeOptions{});

    std::vector<int> columns;
    std::vector<double> constants(q.watched.size(), 0.0);
    for (std::size_t e = 0; e < q.watched.size(); ++e) {
        columns.push_back(watchedColumn(model, s, q.watched[e], constants[e]));
        if (columns.back() == -1) {
            out << " -- Not checked: the mean-field ODE follows levels, and " << q.names[e]
                << " is not one; its runs need --simulator ssa.\n";
            out.flush();
            return;
        }
    }
    auto value = [&](std::size_t t, std::size_t e) {
        // A constant (-2) gives the same value at every time. A column reads the solution's level
        // at grid index t.
        return columns[e] >= 0 ? s.level(t, static_cast<std::size_t>(columns[e])) : constants[e];
    };

    std::size_t number = 0;
    // The CSV number counts the simulate queries before this one. The third simulate query in the
    // file gets number 2.
    for (std::size_t i = 0; i < index; ++i) number += queries[i].kind == QueryKind::Simulate;
    if (!options.csvPath.empty()) {
        // commit is called only after the whole trajectory is written, so an exception while
        // writing never reaches it.
        ReplacingFile file(stochastic::numberedPath(options.csvPath, number));
        stochastic::CsvWriter csv(file.stream(), q.names);
        stochastic::Trajectory trajectory;
        trajectory.width = q.names.size();
        std::vector<double> row(q.names.size());
        for (std::size_t t = 0; t < times.size(); ++t) {
            for (std::size_t e = 0; e < row.size(); ++e) row[e] = value(t, e);
            trajectory.add(times[t], row.data());
        }
        // The single deterministic trajectory is written as run 0.
        csv.write(0, trajectory);
        file.commit();
    }

    out << " -- Mean-field ODE, not runs: one deterministic trajectory of continuous levels up to time "
        << stochastic::numberText(q.horizon) << ", on a grid of " << meanFieldGridSteps << " steps"
        << (q.runs > 1 ? " (the query's " + std::to_string(q.runs) + " runs are not made)" : std::string()) << ".\n";
    std::string line;
    for (std::size_t e = 0; e < q.names.size(); ++e) {
        // Each expression prints its name, then one "[0]:" line of (time,value) pairs over every
        // grid time.
        line = q.names[e] + ":\n[0]:";
        for (std::size_t t = 0; t < times.size(); ++t) {
            line += " (";
            stochastic::appendNumber(line, times[t]);
            line += ',';
            stochastic::appendNumber(line, value(t, e));
            line += ')';
        }
        out << line << '\n';
    }
    // The solver's step, right-hand-side and Jacobian counts are printed only when the run options
    // ask for statistics.
    if (options.statistics)
        out << "    (" << s.statistics.steps << " steps, " << s.statistics.derivatives << " evaluations of the "
            << "right-hand side, " << s.statistics.jacobians << " Jacobians)\n";
    out.flush();
}

}  // namespace quorvel::verify
