/*
 * Runs the converter inside a test the way the command-line program runs on a file, capturing its
 * status, standard output and standard error. convertHere writes network.xgmml into whatever
 * directory is current. ShippedTemplatesDirectory creates a fresh directory with a copy of the
 * shipped templates and makes it current; its destructor switches back and deletes it.
 * convertWithShippedTemplates wraps convertHere in one such scope.
 */
#include "conversion_run.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <unistd.h>

#include "apps/quorvel/run.h"

namespace quorvel::test {

namespace fs = std::filesystem;

ConversionRun convertHere(const std::string& network) {
    std::ofstream("network.xgmml", std::ios::binary) << network;
    std::string program = "quorvel", input = "network.xgmml";
    char* argv[] = {program.data(), input.data(), nullptr};
    std::ostringstream out, err;
    std::optional<Conversion> state;
    ConversionRun result;
    // The Conversion state is discarded; only status and the two streams reach the caller.
    result.status = run(2, argv, out, err, state);
    result.out = out.str();
    result.err = err.str();
    return result;
}

ShippedTemplatesDirectory::ShippedTemplatesDirectory() {
    // One per process and per directory made, so that test programs
    // running side by side never share one.
    static std::atomic<unsigned> made{0};
    // Process id plus a per-process counter gives each instance its own directory, so two
    // instances in one process never collide.
    fs::path dir = fs::temp_directory_path() /
                   ("quorvel-test-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(QUORVEL_SOURCE_DIR) / "templates", dir / "templates");
    // previous_ is recorded before the switch, so the destructor returns to the directory that was
    // current at construction.
    previous_ = fs::current_path().string();
    dir_ = dir.string();
    fs::current_path(dir);
}

ShippedTemplatesDirectory::~ShippedTemplatesDirectory() {
    std::error_code ignored;
    // Errors are swallowed so the destructor never throws; a failed switch back still lets removal
    // be attempted.
    fs::current_path(previous_, ignored);
    fs::remove_all(dir_, ignored);
}

ConversionRun convertWithShippedTemplates(const std::string& network) {
    ShippedTemplatesDirectory here;
    // The result is built while the directory is current; here is destroyed only after convertHere
    // returns.
    return convertHere(network);
}

}  // namespace quorvel::test
