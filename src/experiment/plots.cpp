/*
 * Builds gnuplot scripts for an experiment's plots and runs gnuplot to draw them. timeCourseScript
 * and doseResponseScript each lay out one panel per observable in a grid of at most four columns.
 * Each writes all data as inline named blocks first, then opens a multiplot and emits one plot
 * command per panel, with conditions or scan series told apart by palette colour. canRun checks
 * whether a program can be started. drawPlot feeds a script to gnuplot and commits the output file
 * only after the drawing succeeded and wrote bytes.
 */
#include "experiment/plots.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>

#include "base/failed_output.h"
#include "base/failure.h"
#include "base/replacing_file.h"
#include "experiment/result_tables.h"
#include "verify/stochastic/gnuplot_pipe.h"

namespace quorvel::experiment {
namespace {

// Paul Tol's vibrant scheme, then the dark ones of his muted scheme: told
// apart with every common colour-vision deficiency, none repeated up to
// twelve series.
const char* const palette[] = {"#0077BB", "#EE7733", "#009988", "#CC3311", "#33BBEE", "#EE3377",
                               "#332288", "#999933", "#117733", "#882255", "#DDAA33", "#555555"};

// A gnuplot string in single quotes, where only the quote itself needs
// escaping (by doubling it).
std::string quoted(const std::string& text) {
    // Each single quote is doubled, so `it's` becomes `'it''s'`. Carriage returns and newlines are
    // left out of the result.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        if (c != '\n' && c != '\r') out += c;
    }
    return out + "'";
}

// Svg uses an 11-point font on a white background and png a 9-point font. noenhanced keeps
// underscores and carets in labels as written. `set output` with no file name sends the drawing to
// standard output, which drawPlot captures into its file.
std::string terminal(Drawing drawing, int width, int height) {
    std::ostringstream t;
    if (drawing == Drawing::Svg)
        t << "set terminal svg size " << width << "," << height << " noenhanced font 'sans,11' background '#ffffff'\n";
    else
        t << "set terminal pngcairo size " << width << "," << height << " noenhanced font 'sans,9'\n";
    t << "set output\n";
    return t.str();
}

std::string conditionList(const ExperimentResult& result) {
    // Beyond six conditions only the count is given, so 8 conditions give `8 conditions`.
    // Otherwise the names are joined by commas.
    if (result.conditions.size() > 6) return std::to_string(result.conditions.size()) + " conditions";
    std::string names;
    for (std::size_t c = 0; c < result.conditions.size(); ++c) names += (c ? ", " : "") + result.conditions[c].name;
    return names;
}

// The bands' opacity: lighter the more there are, so that where many
// overlap the sum stays light enough for the lines on it to be read.
std::string bandTint(std::size_t bands) {
    // For example, 2 conditions give min(0.15, 0.25) = 0.15 and 10 give 0.05. A count of zero is
    // taken as one.
    return tableNumber(std::min(0.15, 0.5 / static_cast<double>(std::max<std::size_t>(bands, 1))));
}

std::string timeLabel(const TimeUnit& unit) { return "time (" + unit.name + ")"; }

// Columns are the square root of the panel count rounded up, at most four, and rows round up. So 5
// panels give 3 columns and 2 rows, and 20 give 4 by 5. Zero panels give one column and zero rows.
void layout(std::size_t panels, std::size_t& rows, std::size_t& columns) {
    columns = std::min<std::size_t>(4, static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(panels)))));
    if (columns == 0) columns = 1;
    rows = (panels + columns - 1) / columns;
}

}  // namespace

// Colours start again after twelve series, so series 12 takes the first colour.
const char* seriesColour(std::size_t series) { return palette[series % (sizeof palette / sizeof *palette)]; }

// Each name appears once, in the order first met across conditions. An index into this list is
// what doseResponseScript's `scanned` means.
std::vector<std::string> scannedNames(const ExperimentResult& result) {
    std::vector<std::string> names;
    for (const ConditionResult& c : result.conditions)
        for (const ScanValue& v : c.scan)
            if (std::find(names.begin(), names.end(), v.name) == names.end()) names.push_back(v.name);
    return names;
}

std::string timeCourseScript(const ExperimentResult& result, const std::vector<MeasuredSeries>& data, Drawing drawing) {
    const std::size_t panels = result.observables.size();
    std::size_t rows, columns;
    layout(panels, rows, columns);
    const double f = result.unit.factor;
    std::ostringstream s;
    // Each panel is 440 by 340 pixels, plus 40 for the multiplot title. For example, 5 observables
    // in 3 columns and 2 rows give 1320 by 720.
    s << terminal(drawing, static_cast<int>(440 * columns), static_cast<int>(340 * rows + 40));
    // Every band in a light tint with its edges drawn: where two overlap,
    // both outlines stay visible instead of a muddy mixture.
    s << "set style fill transparent solid " << bandTint(result.conditions.size()) << " noborder\n";
    for (std::size_t o = 0; o < panels; ++o) {
        for (std::size_t c = 0; c < result.conditions.size(); ++c) {
            // Blocks are named by condition and observable, so `$c1o0` is condition 1, observable
            // 0; the plot commands below refer to them by these names.
            s << "$c" << c << "o" << o << " << EOD\n";
            for (std::size_t p : result.gridPoints) {
                // Only the grid points are written. Each row holds the time scaled by the unit
                // factor, the mean, then the 5% and 95% quantiles, which are written without
                // tableNumber.
                const PointSummary v = summaryAt(result.conditions[c], o, p, panels);
                s << tableNumber(result.times[p] * f) << ' ' << tableNumber(v.mean) << ' ' << v.q05 << ' ' << v.q95 << '\n';
            }
            s << "EOD\n";
        }
    }
    // Each measured series gets a block `$dN` of time, value and sd, and the sd column feeds the
    // error bars.
    for (std::size_t d = 0; d < data.size(); ++d) {
        s << "$d" << d << " << EOD\n";
        for (const MeasuredPoint& p : data[d].points)
            s << tableNumber(p.time * f) << ' ' << tableNumber(p.value) << ' ' << tableNumber(p.sd) << '\n';
        s << "EOD\n";
    }
    s << "set multiplot layout " << rows << "," << columns << " title "
      << quoted(result.network + ": " + conditionList(result) +
                (result.meanField ? std::string(" (the mean-field ODE)")
                 : result.exact   ? std::string(" (exact distribution: mean, band from the 5% to the 95% quantile)")
                                  : " (mean of " +
                                        std::to_string(result.conditions.empty() ? 0 : result.conditions[0].runs.runsDone) +
                                        " runs, band from the 5% to the 95% quantile)"))
      << "\n";
    // The x axis ends at the last time, which is also added as a tick so the end is labelled. With
    // no times it ends at 0.
    const double until = result.times.empty() ? 0 : result.times.back() * f;
    for (std::size_t o = 0; o < panels; ++o) {
        const Observable& obs = result.observables[o];
        s << "set title " << quoted(obs.label) << "\n"
          << "set xlabel " << quoted(timeLabel(result.unit)) << "\n"
          << "set ylabel " << quoted("level (of " + std::to_string(obs.levels) + ")") << "\n"
          << "set grid\n"
          << "set xrange [0:" << tableNumber(until) << "]\nset xtics autofreq\nset xtics add (" << tableNumber(until) << ")\n"
          << "set yrange [0:" << std::max(obs.levels, 1) << "]\nset ytics autofreq\nset ytics add (" << std::max(obs.levels, 1) << ")\n";
        // Only the first panel carries the key, since every panel gives each condition the same
        // colour.
        if (o == 0) s << "set key top left font ',9' samplen 2\n";
        else s << "unset key\n";
        s << "plot ";
        const char* separator = "";
        for (std::size_t c = 0; c < result.conditions.size(); ++c) {
            const std::string block = "$c" + std::to_string(c) + "o" + std::to_string(o);
            const std::string colour = quoted(seriesColour(c));
            s << separator;
            // A mean-field run gets only the mean line. Otherwise the band between columns 3 and 4
            // is filled and both quantiles are traced in thin dashed lines.
            if (!result.meanField)
                s << block << " using 1:3:4 with filledcurves fc rgb " << colour << " notitle, \\\n     "
                  << block << " using 1:3 with lines lc rgb " << colour << " lw 0.7 dt 2 notitle, \\\n     "
                  << block << " using 1:4 with lines lc rgb " << colour << " lw 0.7 dt 2 notitle, \\\n     ";
            s << block << " using 1:2 with lines lc rgb " << colour << " lw 2 title " << quoted(result.conditions[c].name);
            separator = ", \\\n     ";
        }
        for (std::size_t d = 0; d < data.size(); ++d) {
            if (data[d].observable != o) continue;
            // Data meant for every condition are drawn in black and titled `data`. Data of one
            // condition take that condition's colour and name.
            const bool every = data[d].everyCondition;
            s << separator << "$d" << d << " using 1:2:3 with yerrorbars pt 7 ps 0.6 lc rgb "
              << quoted(every ? "#000000" : seriesColour(data[d].condition)) << " title "
              << quoted(every ? std::string("data") : result.conditions[data[d].condition].name + " (data)");
        }
        s << "\n";
    }
    s << "unset multiplot\n";
    return s.str();
}

std::string doseResponseScript(const ExperimentResult& result, std::size_t scanned, Drawing drawing) {
    const std::vector<std::string> names = scannedNames(result);
    // at() throws when `scanned` is not an index into the scanned names.
    const std::string& name = names.at(scanned);
    // One series per combination of the other scanned values.
    std::vector<std::string> seriesNames;
    std::vector<std::vector<std::size_t>> members;
    bool logarithmic = false;
    // Conditions are grouped by the text of their other scanned values. With scans of a and b, a
    // plot against a puts the conditions with b=1 in one series and those with b=2 in another. A
    // condition that does not scan `name` is skipped, and the x axis is logarithmic when any
    // condition marks its value of `name` so.
    for (std::size_t c = 0; c < result.conditions.size(); ++c) {
        std::string others;
        bool has = false;
        for (const ScanValue& v : result.conditions[c].scan) {
            if (v.name == name) {
                has = true;
                logarithmic = logarithmic || v.logarithmic;
            } else {
                others += (others.empty() ? "" : ", ") + v.name + "=" + tableNumber(v.value);
            }
        }
        if (!has) continue;
        const auto at = std::find(seriesNames.begin(), seriesNames.end(), others);
        if (at == seriesNames.end()) {
            seriesNames.push_back(others);
            members.push_back({c});
        } else {
            members[static_cast<std::size_t>(at - seriesNames.begin())].push_back(c);
        }
    }
    // Gives the condition's value of the scanned name, or 0 when it has none. Only conditions that
    // have it are in `members`.
    auto valueOf = [&](std::size_t c) {
        for (const ScanValue& v : result.conditions[c].scan)
            if (v.name == name) return v.value;
        return 0.0;
    };
    const std::size_t panels = result.observables.size();
    std::size_t rows, columns;
    layout(panels, rows, columns);
    std::ostringstream s;
    s << terminal(drawing, static_cast<int>(440 * columns), static_cast<int>(340 * rows + 40));
    s << "set style fill transparent solid 0.12 noborder\n";
    // The response plotted is the summary at the last time point.
    const std::size_t last = result.times.empty() ? 0 : result.times.size() - 1;
    for (std::size_t o = 0; o < panels; ++o) {
        for (std::size_t m = 0; m < members.size(); ++m) {
            std::vector<std::size_t> order = members[m];
            // Sorting by the scanned value makes each series' line run left to right.
            std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return valueOf(a) < valueOf(b); });
            s << "$s" << m << "o" << o << " << EOD\n";
            for (std::size_t c : order) {
                const PointSummary v = summaryAt(result.conditions[c], o, last, panels);
                s << tableNumber(valueOf(c)) << ' ' << tableNumber(v.mean) << ' ' << v.q05 << ' ' << v.q95 << '\n';
            }
            s << "EOD\n";
        }
    }
    s << "set multiplot layout " << rows << "," << columns << " title "
      << quoted(result.network + ": the level at " + tableNumber(result.times.empty() ? 0 : result.times.back() * result.unit.factor) +
                " " + result.unit.name + " against " + name +
                (result.meanField ? " (the mean-field ODE)"
                 : result.exact   ? " (exact distribution: mean, band from the 5% to the 95% quantile)"
                                  : " (mean, band from the 5% to the 95% quantile)"))
      << "\n";
    s << (logarithmic ? "set logscale x\n" : "unset logscale x\n");
    for (std::size_t o = 0; o < panels; ++o) {
        const Observable& obs = result.observables[o];
        s << "set title " << quoted(obs.label) << "\n"
          << "set xlabel " << quoted(name + (logarithmic ? " (log scale)" : "")) << "\n"
          << "set ylabel " << quoted("level (of " + std::to_string(obs.levels) + ")") << "\n"
          << "set grid\nset autoscale x\n"
          << "set yrange [0:" << std::max(obs.levels, 1) << "]\nset ytics autofreq\nset ytics add (" << std::max(obs.levels, 1) << ")\n";
        // The key is left out for a single series with no other scanned values, since its only
        // title would be `name`, already the x label.
        if (o == 0 && !(members.size() == 1 && seriesNames[0].empty())) s << "set key top right font ',9' samplen 2\n";
        else s << "unset key\n";
        s << "plot ";
        for (std::size_t m = 0; m < members.size(); ++m) {
            const std::string block = "$s" + std::to_string(m) + "o" + std::to_string(o);
            const std::string colour = quoted(seriesColour(m));
            s << (m ? ", \\\n     " : "");
            if (!result.meanField) s << block << " using 1:3:4 with filledcurves fc rgb " << colour << " notitle, \\\n     ";
            s << block << " using 1:2 with linespoints pt 7 ps 0.5 lc rgb " << colour << " lw 2 title "
              << quoted(seriesNames[m].empty() ? name : seriesNames[m]);
        }
        s << "\n";
    }
    s << "unset multiplot\n";
    return s.str();
}

// A name with a slash is checked as a path. Otherwise each folder of PATH is tried in turn, an
// empty entry meaning the current folder, with `/usr/bin:/bin` used when PATH is unset. The loop
// continues while start is at most the size, so `a:` tries `a`, then `.` for the empty entry after
// the colon.
bool canRun(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (folder.empty()) folder = ".";
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

void drawPlot(const std::string& gnuplot, const std::string& script, const std::string& path, const std::string& name) {
    auto failure = [&](const std::string& why) {
        return Failure(FailureCause::Output, "cannot draw the plot " + name + ": " + why);
    };
    // gnuplot's output goes into this file's stream, which is committed only after every check
    // below passes.
    ReplacingFile file(path);
    const stochastic::GnuplotResult drawn = stochastic::runGnuplot(gnuplot, script, file.stream());
    // A spawn error of ENOENT means the program was not found.
    if (drawn.spawnError == ENOENT) throw failure("gnuplot is not installed (install the Debian package gnuplot-nox)");
    if (drawn.spawnError != 0) throw failure("cannot run " + gnuplot + ": " + std::strerror(drawn.spawnError));
    if (drawn.drawingFailed) throw failure(std::strerror(outputError(file.stream())));
    // A run that failed or wrote nothing is reported with the first line of gnuplot's messages
    // holding more than blanks, carriage returns and carets, its leading blanks and tabs trimmed.
    if (!drawn.succeeded || drawn.bytes == 0) {
        std::istringstream in(drawn.messages);
        std::string line, first;
        while (first.empty() && std::getline(in, line))
            if (line.find_first_not_of(" \t\r^") != std::string::npos) first = line.substr(line.find_first_not_of(" \t"));
        throw failure("gnuplot failed" + (first.empty() ? std::string() : ": " + first));
    }
    file.commit();
}

}  // namespace quorvel::experiment
