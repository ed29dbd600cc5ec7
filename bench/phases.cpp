// Runs one conversion stage by stage and prints, per stage, its wall time in
// milliseconds and the minor page faults it took, one "NAME MS FAULTS" line
// each, to standard output; the model and the queries go to /dev/null.
// Run it where templates/ is.
//
//   quorvel-phases INPUT
//
// The stages are those of an input in the scan's subset (every generated
// one): the scan reads the network without a document.
#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "base/failure.h"
#include "base/fd_output.h"
#include "convert/conversion.h"
#include "convert/instantiate_model.h"
#include "convert/model_writer.h"
#include "convert/network_scan.h"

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

        // The converter's own path for an input in the scan's subset, as
        // the generated ones are.
        start = now();
        conversion->scanned = std::make_unique<quorvel::ScannedNetwork>();
        if (!quorvel::scanNetwork(conversion->source, *conversion->scanned)) {
            std::fprintf(stderr, "quorvel-phases: %s is outside the scan's subset\n", argv[1]);
            return 1;
        }
        print("scan", since(start));

        start = now();
        conversion->scannedModel = std::make_unique<quorvel::Model>();
        quorvel::instantiateScanned(*conversion->scanned, *conversion->scannedModel);
        print("instantiate", since(start));

        start = now();
        quorvel::writeModel(*conversion->scannedModel, out, queries);
        print("write", since(start));
    } catch (const quorvel::Failure& e) {
        std::fprintf(stderr, "quorvel-phases: %s\n", e.what());
        return 1;
    }
    return 0;
}
