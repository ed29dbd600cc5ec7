#include "apps/quorvel-verify/run.h"

#include "base/diagnostic.h"
#include "base/failure.h"
#include "base/source.h"
#include "verify/model_reader.h"

namespace quorvel {

int runVerify(int argc, char** argv, std::ostream& out, std::ostream& err) {
    (void)out;
    if (argc < 2) return 1;
    Source source(argv[1]);
    try {
        source.load();
        verify::Model model = verify::readModel(source);
        out << model.variables.size() << " variables, " << model.processes.size() << " processes\n";
        return 0;
    } catch (const Failure& e) {
        report(err, "quorvel-verify", &source, e.where(), Severity::Error, e.what());
        return e.status();
    }
}

}  // namespace quorvel
