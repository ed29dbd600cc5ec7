// The exact transient analysis' iterations against the machine's memory
// bandwidth: the chain of a model's reachable states is built as the
// analysis builds it, then uniformized, and its matrix-vector products
// are timed against a loop that streams the same number of bytes
// (reading a buffer of that size and writing a vector), in the same run.
//
//   quorvel-transient-bench MODEL.xml [ITERATIONS]
//
// Prints "states transitions bytes-per-iteration spmv-seconds
// stream-seconds ratio", the ratio being the product's bandwidth over the
// stream's (1: as fast as a pure stream of its bytes).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/source.h"
#include "verify/exact/reachability.h"
#include "verify/model/model_reader.h"
#include "verify/stochastic/race_tables.h"
#include "verify/transient/rate_matrix.h"
#include "verify/transient/uniformization.h"

namespace {

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quorvel-transient-bench MODEL.xml [ITERATIONS]\n");
        return 1;
    }
    const int iterations = argc > 2 ? std::atoi(argv[2]) : 20;
    quorvel::Source source(argv[1]);
    source.load();
    const quorvel::verify::Model model = quorvel::verify::readModel(source);
    quorvel::verify::Reachability states(model);
    const quorvel::stochastic::RaceTables tables(model);
    quorvel::transient::MatrixBuild build =
        quorvel::transient::buildRateMatrix(model, tables, states, nullptr, false, 200000000);
    if (!build.enumeration.exhausted) {
        std::fprintf(stderr, "quorvel-transient-bench: the states did not fit\n");
        return 1;
    }
    quorvel::transient::RateMatrix& m = build.matrix;
    quorvel::transient::uniformize(m);
    const std::size_t n = m.states(), nnz = m.transitions();
    // Per iteration the product reads every jump (4-byte column, 8-byte
    // value), every row start and diagonal entry and x once, and writes y.
    const std::size_t bytes = nnz * 12 + n * 32;
    std::vector<double> x(n, 1.0 / static_cast<double>(n)), y(n);
    quorvel::transient::multiply(m, x, y);  // touch every page first
    double best = 1e300;
    for (int r = 0; r < 3; ++r) {
        const double start = seconds();
        for (int i = 0; i < iterations; ++i) {
            quorvel::transient::multiply(m, x, y);
            x.swap(y);
        }
        best = std::min(best, (seconds() - start) / iterations);
    }
    // The stream: as many bytes, read as doubles into eight independent
    // sums (so that the adds do not wait on each other), and a vector of n
    // written.
    std::vector<double> buffer((bytes - n * 8) / 8, 1e-9), out(n);
    double sink = 0, stream = 1e300;
    for (int r = 0; r < 3; ++r) {
        const double start = seconds();
        for (int i = 0; i < iterations; ++i) {
            double s[8] = {};
            const std::size_t whole = buffer.size() / 8 * 8;
            for (std::size_t k = 0; k < whole; k += 8)
                for (int j = 0; j < 8; ++j) s[j] += buffer[k + j];
            const double sum = s[0] + s[1] + s[2] + s[3] + s[4] + s[5] + s[6] + s[7];
            for (std::size_t row = 0; row < n; ++row) out[row] = sum;
            sink += out[n - 1];
        }
        stream = std::min(stream, (seconds() - start) / iterations);
    }
    std::printf("%zu %zu %zu %.6f %.6f %.2f\n", n, nnz, bytes, best, stream, stream / best);
    return sink == -1 ? 2 : 0;
}
