#include "verify/stochastic/plot_writer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/failure.h"
#include "verify/stochastic/number_text.h"

extern char** environ;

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
        if (c == '\'') out += '\'';
        if (c != '\n' && c != '\r') out += c;
    }
    return out + "'";
}

// A scratch directory for the data and script, removed however the plot
// ends.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const PlotRequest& request) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/quorvel-plot.XXXXXX";
        if (!::mkdtemp(pattern.data())) throw plotFailure(request, std::strerror(errno));
        path_ = pattern;
    }
    ~ScratchDirectory() {
        for (const char* name : {"/data", "/script", "/messages"}) ::unlink((path_ + name).c_str());
        ::rmdir(path_.c_str());
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    std::string file(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const PlotRequest& request, const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    file.close();
    if (!file) throw plotFailure(request, "cannot write " + path);
}

// `title` is a gnuplot string expression.
std::string header(const PlotRequest& request, const std::string& title) {
    std::ostringstream script;
    if (plotFormat(request.path) == PlotFormat::Svg)
        script << "set terminal svg size 1000,600 noenhanced font 'sans,12' background '#ffffff'\n";
    else
        script << "set terminal pngcairo size 1000,600 noenhanced font 'sans,10'\n";
    script << "set output " << quoted(request.path) << "\n"
           << "set title " << title << "\n"
           << "set xlabel 'time (model time units)'\n"
           << "set ylabel 'level'\n"
           << "set key outside right top\n"
           << "set grid\n"
           << "set xrange [0:" << numberText(request.horizon) << "]\n"
           << "set yrange [0:*]\n";
    return script.str();
}

void render(const PlotRequest& request, const ScratchDirectory& scratch, const std::string& script) {
    writeFile(request, scratch.file("script"), script);
    ::unlink(request.path.c_str());

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string messages = scratch.file("messages");
    posix_spawn_file_actions_addopen(&actions, 1, messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string program = request.gnuplot;
    std::string scriptPath = scratch.file("script");
    char* argv[] = {program.data(), scriptPath.data(), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error == ENOENT)
        throw plotFailure(request, "gnuplot is not installed (install the Debian package gnuplot-nox)");
    if (error != 0) throw plotFailure(request, "cannot run " + request.gnuplot + ": " + std::strerror(error));

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw plotFailure(request, std::strerror(errno));
    }
    struct stat info;
    const bool written = ::stat(request.path.c_str(), &info) == 0 && info.st_size > 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !written) {
        std::ifstream in(messages);
        std::string first;
        std::getline(in, first);
        while (first.empty() && std::getline(in, first)) {
        }
        throw plotFailure(request, "gnuplot failed" + (first.empty() ? std::string() : ": " + first));
    }
}

}  // namespace

PlotFormat plotFormat(const std::string& path) {
    auto endsWith = [&](const char* suffix) {
        const std::size_t n = std::strlen(suffix);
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
    ScratchDirectory scratch(request);
    std::string data;
    for (std::size_t r = 0; r < run.rows(); ++r) {
        appendNumber(data, run.times[r]);
        for (std::size_t e = 0; e < run.width; ++e) {
            data += ' ';
            appendNumber(data, run.row(r)[e]);
        }
        data += '\n';
    }
    writeFile(request, scratch.file("data"), data);

    std::string script = header(request, quoted(request.title)) + "plot ";
    for (std::size_t e = 0; e < request.names.size(); ++e) {
        if (e > 0) script += ", \\\n     ";
        script += quoted(scratch.file("data")) + " using 1:" + std::to_string(e + 2) +
                  " with steps lw 2 lt " + std::to_string(e + 1) + " title " + quoted(request.names[e]);
    }
    render(request, scratch, script + "\n");
}

void plotBand(const PlotRequest& request, const Band& band, std::size_t runs) {
    ScratchDirectory scratch(request);
    const std::size_t width = request.names.size();
    std::string data;
    for (std::size_t g = 0; g < band.times.size(); ++g) {
        appendNumber(data, band.times[g]);
        for (std::size_t e = 0; e < width; ++e) {
            const BandPoint& point = band.points[g * width + e];
            for (double v : {point.mean, point.low, point.high}) {
                data += ' ';
                appendNumber(data, v);
            }
        }
        data += '\n';
    }
    writeFile(request, scratch.file("data"), data);

    // gnuplot reads "\n" in double quotes as a line break.
    std::string script = header(request, quoted(request.title) + " . \"\\n\" . " +
                                             quoted("mean of " + std::to_string(runs) +
                                                    " runs, band from the 5% to the 95% quantile"));
    script += "set style fill transparent solid 0.18 noborder\nplot ";
    const std::string file = quoted(scratch.file("data"));
    for (std::size_t e = 0; e < width; ++e) {
        const std::string mean = std::to_string(2 + 3 * e);
        const std::string low = std::to_string(3 + 3 * e);
        const std::string high = std::to_string(4 + 3 * e);
        const std::string colour = std::to_string(e + 1);
        if (e > 0) script += ", \\\n     ";
        script += file + " using 1:" + low + ":" + high + " with filledcurves lt " + colour + " notitle, \\\n     " +
                  file + " using 1:" + mean + " with lines lw 2 lt " + colour + " title " + quoted(request.names[e]);
    }
    render(request, scratch, script + "\n");
}

}  // namespace quorvel::stochastic
