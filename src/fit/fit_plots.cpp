/*
 * Draws the fit's three plots by building a gnuplot script as text and running it through draw.
 * draw writes gnuplot's output into a ReplacingFile and commits it only when gnuplot ran, reported
 * success and produced bytes. Data go inline as named heredoc blocks, so no data files are made;
 * titles go through quoted and numbers through number. The file's suffix picks the PNG or SVG
 * terminal, and the plots with several panels lay them out by grid.
 */
#include "fit/fit_plots.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>

#include "base/failed_output.h"
#include "base/failure.h"
#include "base/replacing_file.h"
#include "verify/stochastic/gnuplot_pipe.h"

namespace quorvel::fit {
namespace {

// Colour-blind-safe (Okabe and Ito), one per condition.
const char* const palette[] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7", "#E69F00", "#56B4E9", "#F0E442", "#000000"};
// Colours repeat after eight: condition 8 gets the same colour as condition 0.
const char* colour(std::size_t i) { return palette[i % (sizeof palette / sizeof *palette)]; }

// Wraps text in gnuplot single quotes, where a quote is written twice, so it's becomes 'it''s';
// line breaks are dropped because they would end the command.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        if (c != '\n' && c != '\r') out += c;
    }
    return out + "'";
}

std::string number(double value) {
    std::ostringstream out;
    // Ten significant digits keep apart fitted values that the default six digits would merge.
    out.precision(10);
    out << value;
    return out.str();
}

bool png(const std::string& path) { return path.size() >= 4 && path.compare(path.size() - 4, 4, ".png") == 0; }

std::string terminal(const std::string& path, int width, int height) {
    std::ostringstream s;
    if (png(path))
        s << "set terminal pngcairo size " << width << "," << height << " noenhanced font 'sans,10'\n";
    else
        s << "set terminal svg size " << width << "," << height << " noenhanced font 'sans,12' background '#ffffff'\n";
    // A set output naming no file sends the image to gnuplot's standard output, and draw passes
    // runGnuplot the file's stream.
    s << "set output\nset grid\n";
    return s.str();
}

Failure plotFailure(const std::string& path, const std::string& why) {
    return Failure(FailureCause::Output, "cannot write the plot " + path + ": " + why);
}

void draw(const PlotContext& context, const std::string& path, const std::string& script) {
    std::optional<ReplacingFile> file;
    try {
        // A Failure from the ReplacingFile constructor becomes a plot Failure carrying the text of
        // its error number.
        file.emplace(path);
    } catch (const Failure& e) {
        throw plotFailure(path, std::strerror(e.error()));
    }
    const stochastic::GnuplotResult drawn = stochastic::runGnuplot(context.gnuplot, script, file->stream());
    // ENOENT from starting the program means the program named by context.gnuplot was not found.
    if (drawn.spawnError == ENOENT)
        throw plotFailure(path, "gnuplot is not installed (install the Debian package gnuplot-nox)");
    if (drawn.spawnError != 0) throw plotFailure(path, "cannot run " + context.gnuplot + ": " + std::strerror(drawn.spawnError));
    if (drawn.drawingFailed) throw plotFailure(path, std::strerror(outputError(file->stream())));
    // Gnuplot reporting success but writing no bytes still counts as failure; the message keeps
    // only gnuplot's first line.
    if (!drawn.succeeded || drawn.bytes == 0) {
        std::string first = drawn.messages.substr(0, drawn.messages.find('\n'));
        throw plotFailure(path, "gnuplot failed" + (first.empty() ? std::string() : ": " + first));
    }
    // Commit is the last step, reached only after every check above has passed.
    file->commit();
}

// A panel grid for `panels` panels.
std::pair<int, int> grid(std::size_t panels) {
    // One panel takes one column, 2 to 4 panels take two, and more take three; 5 panels give 3
    // columns and (5+2)/3 = 2 rows.
    const int columns = panels <= 1 ? 1 : panels <= 4 ? 2 : 3;
    const int rows = static_cast<int>((panels + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns));
    return {rows, columns};
}

}  // namespace

void plotWaterfall(const PlotContext& context, const std::string& path, const std::vector<StartResult>& starts) {
    std::vector<double> values;
    for (const StartResult& s : starts)
        if (std::isfinite(s.result.value)) values.push_back(s.result.value);
    std::sort(values.begin(), values.end());
    std::ostringstream s;
    s << terminal(path, 800, 500) << "set title " << quoted(context.network + ": final objective of every start, sorted")
      << "\nset xlabel 'start (sorted by objective)'\nset ylabel 'negative log-likelihood'\nunset key\n";
    s << "$data << EOD\n";
    for (std::size_t i = 0; i < values.size(); ++i) s << i + 1 << ' ' << number(values[i]) << '\n';
    // With no finite start, a placeholder row keeps the heredoc from being empty.
    if (values.empty()) s << "1 0\n";
    s << "EOD\n";
    // The x range pads half a start on each side: 3 starts give [0.5:3.5].
    s << "set xrange [0.5:" << values.size() + 0.5 << "]\n";
    s << "plot $data using 1:2 with linespoints pt 7 ps 0.8 lc rgb '#0072B2'\n";
    draw(context, path, s.str());
}

void plotFit(const PlotContext& context, const std::string& path, const FitProblem& problem,
             const std::vector<ConditionCurve>& curves, const Evaluation& best) {
    const MeasuredData& data = *problem.inputs().data;
    const std::size_t panels = data.observables.size();
    const auto [rows, columns] = grid(panels);
    std::ostringstream s;
    // Each panel is 500 by 380 pixels, so 5 observables make 1500 by 760.
    s << terminal(path, 500 * columns, 380 * rows);
    const std::string simulator = problem.inputs().simulator->name();
    const char* band = simulator == "ode"     ? "the mean-field ODE: no band"
                       : simulator == "exact" ? "band 5-95% of the exact distribution"
                                              : "band 5-95% of the runs";
    s << "set multiplot layout " << rows << "," << columns << " title "
      << quoted(context.network + ": data and fitted mean (" + band + ")") << "\n";
    s << "set xlabel 'time (model time units)'\nset key top right font ',9'\nset style fill transparent solid 0.2 noborder\n";
    for (std::size_t o = 0; o < panels; ++o) {
        const ObservableFit& form = best.observables.at(o);
        // A scale other than 1 or an offset other than 0 puts the curves in the data's units, so
        // the label says so.
        const bool scaled = form.scale != 1 || form.offset != 0;
        s << "set title " << quoted(data.observables[o].label) << "\nset ylabel "
          << quoted(scaled ? "measured units" : "level") << "\n";
        std::ostringstream blocks, plot;
        plot << "plot ";
        const char* separator = "";
        for (std::size_t c = 0; c < curves.size(); ++c) {
            const ConditionCurve& curve = curves[c];
            const std::string name = "$m" + std::to_string(o) + "_" + std::to_string(c);
            blocks << name << " << EOD\n";
            for (std::size_t t = 0; t < curve.times.size(); ++t) {
                // Each simulated mean and band edge is mapped into the data's units by the
                // observable's fitted scale and offset before it is written.
                auto at = [&](const std::vector<std::vector<double>>& v) { return form.scale * v[o][t] + form.offset; };
                blocks << number(curve.times[t]) << ' ' << number(at(curve.means.mean)) << ' '
                       << number(at(curve.means.low)) << ' ' << number(at(curve.means.high)) << '\n';
            }
            blocks << "EOD\n";
            const std::string points = "$d" + std::to_string(o) + "_" + std::to_string(c);
            blocks << points << " << EOD\n";
            std::size_t count = 0;
            for (const Measurement& m : data.measurements)
                if (m.observable == o && (m.condition.empty() || m.condition == curve.condition)) {
                    // Error bars use the measurement's own sd when it has one, else the
                    // observable's fitted sigma.
                    blocks << number(m.time) << ' ' << number(m.value) << ' ' << number(m.sd ? *m.sd : form.sigma) << '\n';
                    ++count;
                }
            // A NaN row keeps the block from being empty when this condition has no measurements.
            if (count == 0) blocks << "NaN NaN NaN\n";
            blocks << "EOD\n";
            // Per condition, all in one colour: a translucent band from columns 3 and 4, the mean
            // line titled with the condition, and the points with error bars.
            plot << separator << name << " using 1:3:4 with filledcurves lc rgb '" << colour(c) << "' notitle, "
                 << name << " using 1:2 with lines lw 2 lc rgb '" << colour(c) << "' title " << quoted(curve.condition)
                 << ", " << points << " using 1:2:3 with yerrorbars pt 7 ps 0.6 lc rgb '" << colour(c) << "' notitle";
            separator = ", ";
        }
        s << blocks.str() << plot.str() << "\n";
    }
    s << "unset multiplot\n";
    draw(context, path, s.str());
}

void plotProfiles(const PlotContext& context, const std::string& path, const FitProblem& problem,
                  const std::vector<Profile>& profiles, double bestValue) {
    // One panel per profile; profiles[i] is titled with problem.fitted()[i].
    const auto [rows, columns] = grid(profiles.size());
    std::ostringstream s;
    s << terminal(path, 450 * columns, 350 * rows);
    s << "set multiplot layout " << rows << "," << columns << " title "
      << quoted(context.network + ": profile likelihood (dashed: the 95% threshold)") << "\n";
    s << "set ylabel 'rise of the negative log-likelihood'\nunset key\n";
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        const FitParameter& p = *problem.fitted()[i];
        s << "set title " << quoted(p.id) << "\nset xlabel " << quoted(p.id + " (" + scaleName(p.scale) + " scale)") << "\n";
        const std::string name = "$p" + std::to_string(i);
        s << name << " << EOD\n";
        // x is taken back from the scaled axis with fromScale and y is the rise above the best
        // objective; points that are not finite are skipped.
        for (const ProfilePoint& q : profiles[i].points)
            if (std::isfinite(q.value)) s << number(p.fromScale(q.scaled)) << ' ' << number(q.value - bestValue) << '\n';
        s << "EOD\n";
        // The axis spans the profile, not the decades around it.
        double low = profiles[i].points.front().scaled, high = profiles[i].points.back().scaled;
        // The margin is 5% of the span; a span of zero uses 5% of |low|, but at least 0.05, so low
        // = high = 2 gives 0.1.
        const double margin = high > low ? 0.05 * (high - low) : 0.05 * std::max(1.0, std::fabs(low));
        // Decade tics only where the profile spans more than one.
        s << (p.scale == Scale::Log10 && high - low > 1 ? "set logscale x\n" : "unset logscale x\n");
        s << "set xrange [" << number(p.fromScale(low - margin)) << ":" << number(p.fromScale(high + margin)) << "]\n";
        // Arrow 1 is redefined in each panel as a dashed horizontal line across the graph at
        // profileThreshold.
        s << "set arrow 1 from graph 0, first " << profileThreshold << " to graph 1, first " << profileThreshold
          << " nohead dt 2 lc rgb '#D55E00'\n";
        s << "plot " << name << " using 1:2 with linespoints pt 7 ps 0.6 lc rgb '#0072B2'\n";
    }
    s << "unset multiplot\n";
    draw(context, path, s.str());
}

}  // namespace quorvel::fit
