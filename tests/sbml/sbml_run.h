// quorvel-sbml run inside a test on a network text, and its output read
// back by libSBML.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sbml/SBMLTypes.h>

namespace quorvel::test {

struct SbmlRun {
    int status = 0;
    std::string out;  // the SBML
    std::string err;
};

// Writes `network` to a fresh directory and runs the program on it with
// `options` (e.g. "--without-bounds"); the directory is removed again.
SbmlRun runSbmlOn(const std::string& network, const std::vector<std::string>& options = {});

// The same on a file as it stands.
SbmlRun runSbmlOnFile(const std::string& path, const std::vector<std::string>& options = {});

// The document, failing the test when the run failed or libSBML reads
// errors in it.
std::unique_ptr<SBMLDocument> readSbml(const SbmlRun& run);

// The errors libSBML's consistency checks report, every category on (units
// included), one line each; empty when there are none.
std::vector<std::string> consistencyErrors(SBMLDocument& document);

// The value of attribute `name` of the element's quorvel annotation, or "".
std::string annotationValue(const SBase& element, const std::string& name);

}  // namespace quorvel::test
