/*
 * Builds test models from text, reports where reading fails, and composes model XML from string
 * pieces. It also runs the external checker on a model in a scratch directory. loadModel and
 * readOutcome keep the Source next to the Model because failure positions point into it.
 * oneLineModel, transition, templ and nta only concatenate strings and check nothing. utapCheck
 * finds the checker beside the source tree, and runUtapCheck invokes it through the shell.
 */
#include "verify_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>
#include <sys/wait.h>

namespace quorvel::verify::test {

namespace fs = std::filesystem;

std::unique_ptr<LoadedModel> loadModel(const std::string& text) {
    auto loaded = std::make_unique<LoadedModel>();
    loaded->source.assign(text.data(), text.size());
    loaded->model = readModel(loaded->source);
    return loaded;
}

std::string readOutcome(const std::string& text) {
    LoadedModel loaded;
    loaded.source.assign(text.data(), text.size());
    try {
        loaded.model = readModel(loaded.source);
    } catch (const Failure& e) {
        std::string at = "?:?";
        // A failure whose where pointer lies outside this source has no position to report, so it
        // is shown as ?:?.
        if (loaded.source.contains(e.where())) {
            SourcePosition p = loaded.source.positionOf(e.where());
            at = std::to_string(p.line) + ":" + std::to_string(p.column);
        }
        return at + ": " + e.what();
    }
    return "ok";
}

std::string placeOf(const std::string& text, const std::string& marker) {
    std::size_t at = text.find(marker);
    if (at == std::string::npos) return "marker not found: " + marker;
    std::size_t line = 1, column = 1;
    // Lines and columns count from 1, and a column counts bytes. After "ab\ncd", a marker sits at
    // 2:3.
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

std::string oneLineModel(const std::string& declaration, const std::string& body, const std::string& system,
                         const std::string& location) {
    // Location a gets an id but no name. The `location` text goes inside its element and `body`
    // after <init>.
    return "<nta><declaration>" + declaration + "</declaration><template><name>T</name><location id=\"a\">" + location +
           "</location><init ref=\"a\"/>" + body + "</template><system>" + system + "</system></nta>";
}

std::string transition(const std::string& from, const std::string& to, const std::string& guard,
                       const std::string& assignment) {
    std::string t = "<transition><source ref=\"" + from + "\"/><target ref=\"" + to + "\"/>";
    if (!guard.empty()) t += "<label kind=\"guard\">" + guard + "</label>";
    if (!assignment.empty()) t += "<label kind=\"assignment\">" + assignment + "</label>";
    return t + "</transition>";
}

std::string templ(const std::string& name, const std::string& declaration, const std::vector<std::string>& locations,
                  const std::vector<std::string>& transitions) {
    std::string t = "<template><name>" + name + "</name>";
    if (!declaration.empty()) t += "<declaration>" + declaration + "</declaration>";
    // Location ids are the template name followed by the location name, so templates can reuse
    // location names. The first location is the initial one, so `locations` must not be empty.
    for (const std::string& l : locations) t += "<location id=\"" + name + l + "\"><name>" + l + "</name></location>";
    t += "<init ref=\"" + name + locations.front() + "\"/>";
    for (const std::string& tr : transitions) t += tr;
    return t + "</template>";
}

std::string nta(const std::string& declaration, const std::vector<std::string>& templates, const std::string& system) {
    std::string m = "<nta><declaration>" + declaration + "</declaration>";
    for (const std::string& t : templates) m += t;
    return m + "<system>" + system + "</system></nta>";
}

std::string utapCheck() {
    // The checker is looked for under shared/tools/utap-check in the parent of the source
    // directory; an empty result tells callers it is absent.
    fs::path tool = fs::path(QUORVEL_SOURCE_DIR).parent_path() / "shared" / "tools" / "utap-check" / "utap-check";
    return fs::exists(tool) ? tool.string() : std::string();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string runUtapCheck(const std::string& model, const std::string& queries, int& status, const std::string& options) {
    // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/quorvel-utap.XXXXXX";
    fs::path dir = ::mkdtemp(pattern);
    std::ofstream(dir / "model.xml", std::ios::binary) << model;
    std::string command = "'" + utapCheck() + "' " + options;
    if (!queries.empty()) {
        std::ofstream(dir / "model.q", std::ios::binary) << queries;
        command += " -q '" + (dir / "model.q").string() + "'";
    }
    // Standard output and error both go to the out file, which is read back whole before the
    // directory is removed.
    command += " '" + (dir / "model.xml").string() + "' > '" + (dir / "out").string() + "' 2>&1";
    int raw = std::system(command.c_str());
    // A status of -1 means the shell did not exit normally, for example when killed by a signal.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::string out = readFile((dir / "out").string());
    fs::remove_all(dir);
    return out;
}

}  // namespace quorvel::verify::test
