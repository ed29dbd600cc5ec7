/*
 * Builds a gnuplot script with the data inline, runs gnuplot, and streams its drawing into a
 * ReplacingFile opened on the request's path. That file is committed only after gnuplot started,
 * every write succeeded, gnuplot exited 0 and it produced at least one byte. Each failure on the
 * way becomes an Output failure naming the path. plotRun writes one row per trajectory row;
 * plotBand writes one row per band time, with three columns per expression.
 */
#include "verify/stochastic/plot_writer.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>

#include "base/failed_output.h"
#include "base/failure.h"
#include "base/replacing_file.h"
#include "verify/stochastic/gnuplot_pipe.h"
#include "verify/stochastic/number_text.h"

namespace quorvel::stochastic {
namespace {

Failure plotFailure(const PlotRequest& request, const std::string& why) {
    return Failure(FailureCause::Output, "cannot write the plot " + request.path + ": " + why);
}

// A gnuplot string in single quotes, where only the quote itself needs
// escaping (by doubling it).
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // Doubling the quote turns it's into 'it''s'.
        if (c == '\'') out += '\'';
        // Line breaks are dropped so the string stays on one script line.
        if (c != '\n' && c != '\r') out += c;
    }
    return out + "'";
}

// The data goes inline, as a datablock named `$data`, so that nothing of
// a plot is ever left in a temporary folder.
std::string dataBlock(const std::string& rows) { return "$data << EOD\n" + rows + "EOD\n"; }

// `title` is a gnuplot string expression.
std::string header(const PlotRequest& request, const std::string& title) {
    std::ostringstream script;
    // plotFormat throws a Usage failure for any other extension. header runs before render, so a
    // bad name fails before any file is opened.
    if (plotFormat(request.path) == PlotFormat::Svg)
        script << "set terminal svg size 1000,600 noenhanced font 'sans,12' background '#ffffff'\n";
    else
        script << "set terminal pngcairo size 1000,600 noenhanced font 'sans,10'\n";
    // No file: gnuplot draws on its standard output, which we write.
    script << "set output\n"
           << "set title " << title << "\n"
           << "set xlabel 'time (model time units)'\n"
           << "set ylabel 'level'\n"
           << "set key outside right top\n"
           << "set grid\n"
           << "set xrange [0:" << numberText(request.horizon) << "]\n"
           << "set yrange [0:*]\n";
    return script.str();
}

void render(const PlotRequest& request, const std::string& script) {
    std::optional<ReplacingFile> file;
    try {
        file.emplace(request.path);
    } catch (const Failure& e) {
        // Opening failures carry an errno, which is reported as text.
        throw plotFailure(request, std::strerror(e.error()));
    }
    const GnuplotResult drawn = runGnuplot(request.gnuplot, script, file->stream());
    // Checks go in order: gnuplot not started, then a failed write to the drawing, then exit
    // status; a failed write is reported as itself rather than as a gnuplot failure.
    if (drawn.spawnError == ENOENT)
        throw plotFailure(request, "gnuplot is not installed (install the Debian package gnuplot-nox)");
    if (drawn.spawnError != 0)
        throw plotFailure(request, "cannot run " + request.gnuplot + ": " + std::strerror(drawn.spawnError));
    if (drawn.drawingFailed) throw plotFailure(request, std::strerror(outputError(file->stream())));
    // Exit status 0 with an empty drawing still counts as a failure.
    if (!drawn.succeeded || drawn.bytes == 0) {
        std::istringstream in(drawn.messages);
        std::string first;
        // Blank lines are skipped until the first line of standard error with visible text, or
        // until the messages run out.
        while (first.find_first_not_of(" \t\r") == std::string::npos && std::getline(in, first)) {
        }
        const std::size_t text = first.find_first_not_of(" \t");
        first = text == std::string::npos ? std::string() : first.substr(text);
        throw plotFailure(request, "gnuplot failed" + (first.empty() ? std::string() : ": " + first));
    }
    try {
        // Commit comes after every check, so a partial or failed drawing is never committed.
        file->commit();
    } catch (const Failure& e) {
        throw plotFailure(request, std::strerror(e.error()));
    }
}

}  // namespace

PlotFormat plotFormat(const std::string& path) {
    auto endsWith = [&](const char* suffix) {
        const std::size_t n = std::strlen(suffix);
        // `<=` requires at least one character before the suffix, so ".svg" alone is refused. The
        // comparison lowercases the path, so "A.PNG" is accepted.
        if (path.size() <= n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != suffix[i]) return false;
        return true;
    };
    if (endsWith(".svg")) return PlotFormat::Svg;
    if (endsWith(".png")) return PlotFormat::Png;
    throw Failure(FailureCause::Usage, "the plot file '" + path + "' must end in .svg or .png");
}

void plotRun(const PlotRequest& request, const Trajectory& run) {
    std::string data;
    for (std::size_t r = 0; r < run.rows(); ++r) {
        // Column 1 is the time and expression e is column e + 2, which the plot lines below refer
        // to.
        appendNumber(data, run.times[r]);
        for (std::size_t e = 0; e < run.width; ++e) {
            data += ' ';
            appendNumber(data, run.row(r)[e]);
        }
        data += '\n';
    }
    std::string script = header(request, quoted(request.title)) + dataBlock(data) + "plot ";
    for (std::size_t e = 0; e < request.names.size(); ++e) {
        // A trailing backslash continues the plot command on the next script line.
        if (e > 0) script += ", \\\n     ";
        script += "$data using 1:" + std::to_string(e + 2) +
                  " with steps lw 2 lt " + std::to_string(e + 1) + " title " + quoted(request.names[e]);
    }
    render(request, script + "\n");
}

void plotBand(const PlotRequest& request, const Band& band, std::size_t runs) {
    // The legend names fix the width; band.points is laid out time by time, with `width` points
    // per time.
    const std::size_t width = request.names.size();
    std::string data;
    for (std::size_t g = 0; g < band.times.size(); ++g) {
        appendNumber(data, band.times[g]);
        for (std::size_t e = 0; e < width; ++e) {
            const BandPoint& point = band.points[g * width + e];
            // Each expression takes three columns, mean, low and high, so expression e has its
            // mean at 2 + 3e, its low at 3 + 3e and its high at 4 + 3e; for e = 1 that is columns
            // 5, 6 and 7.
            for (double v : {point.mean, point.low, point.high}) {
                data += ' ';
                appendNumber(data, v);
            }
        }
        data += '\n';
    }
    // gnuplot reads "\n" in double quotes as a line break.
    std::string script = header(request, quoted(request.title) + " . \"\\n\" . " +
                                             quoted("mean of " + std::to_string(runs) +
                                                    " runs, band from the 5% to the 95% quantile"));
    script += dataBlock(data) + "set style fill transparent solid 0.18 noborder\nplot ";
    const std::string file = "$data";
    for (std::size_t e = 0; e < width; ++e) {
        const std::string mean = std::to_string(2 + 3 * e);
        const std::string low = std::to_string(3 + 3 * e);
        const std::string high = std::to_string(4 + 3 * e);
        const std::string colour = std::to_string(e + 1);
        if (e > 0) script += ", \\\n     ";
        // Each expression adds two elements of the same colour: the filled band without a legend
        // entry, then the mean line with its name.
        script += file + " using 1:" + low + ":" + high + " with filledcurves lt " + colour + " notitle, \\\n     " +
                  file + " using 1:" + mean + " with lines lw 2 lt " + colour + " title " + quoted(request.names[e]);
    }
    render(request, script + "\n");
}

}  // namespace quorvel::stochastic
