#include "apps/quorvel/run.h"

#include "apps/quorvel/exit_status.h"

#include <exception>
#include <new>

#include "base/diagnostic.h"
#include "base/failure.h"
#include "base/failed_output.h"
#include "base/file_kind.h"

namespace quorvel {
namespace {

constexpr const char* program = "quorvel";

int fail(std::ostream& err, const Source* source, const char* where, const char* message, FailureCause cause) {
    report(err, program, source, where, Severity::Error, message);
    return converterStatus(cause);
}

// A model that could not be written whole must not pass for one.
std::string afterFailedWrite(const std::string& message, std::ostream& out) {
    return message + withdrawOutput(out, "model");
}

// The parser's message, and what the file looks like when that explains it.
std::string withKindHint(const Failure& e, const Source& source) {
    std::string hint = fileKindHint(sniffFileKind(source.data(), source.size()), program, source.path());
    return hint.empty() ? e.what() : std::string(e.what()) + " (" + hint + ")";
}

}  // namespace

int run(int argc, char** argv, std::ostream& out, std::ostream& err, std::optional<Conversion>& state) {
    if (argc < 2) {
        err << "Usage: " << (argc > 0 && argv[0] ? argv[0] : "") << " filename\n";
        err.flush();
        return converterUsageStatus;
    }

    state.reset();
    state.emplace(argv[1]);
    const Source* source = &state->source;
    try {
        convert(*state, out, err);
        return 0;
    } catch (const Failure& e) {
        if (e.cause() == FailureCause::Output)
            return fail(err, source, e.where(), afterFailedWrite(e.what(), out).c_str(), e.cause());
        if (e.cause() == FailureCause::NotXml && source->loaded())
            return fail(err, source, e.where(), withKindHint(e, *source).c_str(), e.cause());
        return fail(err, source, e.where(), e.what(), e.cause());
    } catch (const std::bad_alloc&) {
        return fail(err, source, nullptr, afterFailedWrite("out of memory", out).c_str(), FailureCause::OutOfMemory);
    } catch (const std::exception& e) {
        // Nothing else should reach here; if it does, it still ends as a
        // diagnostic rather than an abort.
        return fail(err, source, nullptr, e.what(), FailureCause::Internal);
    }
}

}  // namespace quorvel
