// Runs one conversion stage by stage and prints, per stage, its wall time in
// milliseconds and the minor page faults it took, one "NAME MS FAULTS" line
// each, to standard output; the model and the queries go to /dev/null.
// Run it where templates/ is.
//
//   quorvel-phases INPUT
//
// "parser" is parse() minus a separate run of the nesting scan over the
// same bytes, which parse() runs first.
#include <chrono>
#include <cstdio>
#include <ostream>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "base/failure.h"
#include "base/fd_output.h"
#include "convert/conversion.h"
#include "convert/instantiate_model.h"
#include "convert/model_writer.h"
#include "xml/nesting_guard.h"
#include "xml/parse.h"

namespace {

struct Mark {
    std::chrono::steady_clock::time_point time;
    long faults;
};

Mark now() {
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return {std::chrono::steady_clock::now(), usage.ru_minflt};
}

struct Phase {
    double ms;
    long faults;
};

Phase since(const Mark& start) {
    Mark end = now();
    return {std::chrono::duration<double, std::milli>(end.time - start.time).count(), end.faults - start.faults};
}

void print(const char* name, Phase phase) { std::printf("%s %.1f %ld\n", name, phase.ms, phase.faults); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s INPUT\n", argv[0]);
        return 1;
    }
    int null = ::open("/dev/null", O_WRONLY);
    quorvel::FdOutputBuffer outBuffer(null);
    quorvel::FdOutputBuffer queryBuffer(null, 64 * 1024, &outBuffer);
    std::ostream out(&outBuffer);
    std::ostream queries(&queryBuffer);

    // Never destroyed, as in the program itself.
    auto* conversion = new quorvel::Conversion(argv[1]);
    try {
        Mark start = now();
        conversion->source.load();
        print("load", since(start));

        start = now();
        quorvel::guardParse(conversion->source.data());
        Phase scan = since(start);
        print("scan", scan);

        start = now();
        conversion->document = quorvel::parse(conversion->source);
        Phase parsed = since(start);
        print("parser", {parsed.ms - scan.ms, parsed.faults - scan.faults});

        start = now();
        conversion->network = quorvel::readGraphs(conversion->document->first_node());
        print("readGraphs", since(start));

        start = now();
        quorvel::instantiateModel(conversion->network, conversion->model);
        print("instantiate", since(start));

        start = now();
        quorvel::writeModel(conversion->model, out, queries);
        print("write", since(start));
    } catch (const quorvel::Failure& e) {
        std::fprintf(stderr, "quorvel-phases: %s\n", e.what());
        return 1;
    }
    return 0;
}
