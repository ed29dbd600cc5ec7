#include "apps/quorvel/run.h"

#include <exception>
#include <new>

#include "base/diagnostic.h"
#include "base/failure.h"

namespace quorvel {
namespace {

constexpr const char* program = "quorvel";

int fail(std::ostream& err, const Source* source, const char* where, const char* message, FailureKind kind) {
    report(err, program, source, where, Severity::Error, message);
    return static_cast<int>(kind);
}

}  // namespace

int run(int argc, char** argv, std::ostream& out, std::ostream& err, std::optional<Conversion>& state) {
    if (argc < 2) {
        err << "Usage: " << (argc > 0 && argv[0] ? argv[0] : "") << " filename\n";
        err.flush();
        return static_cast<int>(FailureKind::Usage);
    }

    state.reset();
    state.emplace(argv[1]);
    const Source* source = &state->source;
    try {
        convert(*state, out, err);
        return 0;
    } catch (const Failure& e) {
        return fail(err, source, e.where(), e.what(), e.kind());
    } catch (const std::bad_alloc&) {
        return fail(err, source, nullptr, "out of memory", FailureKind::Output);
    } catch (const std::exception& e) {
        // Nothing else should reach here; if it does, it still ends as a
        // diagnostic rather than an abort.
        return fail(err, source, nullptr, e.what(), FailureKind::Output);
    }
}

}  // namespace quorvel
