/*
 * Runs quorvel-sbml's entry function inside the test's own process and captures its exit status
 * and both output streams in an SbmlRun. The program runs either on a file or on network text
 * written to a temporary directory; runSbmlOn goes through runSbmlOnFile, so both build the same
 * argument vector. readSbml parses the captured output with libSBML, consistencyErrors runs
 * libSBML's consistency checks over that document, and annotationValue reads attributes off an
 * element's quorvel annotation.
 */
#include "sbml_run.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "apps/quorvel-sbml/run.h"
#include "sbml/sbml_document.h"

namespace quorvel::test {

namespace fs = std::filesystem;

SbmlRun runSbmlOnFile(const std::string& path, const std::vector<std::string>& options) {
    std::vector<std::string> words = {"quorvel-sbml", path};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // data() gives the non-const char* that argv needs, and the pointers stay valid because words
    // outlives the call.
    for (std::string& w : words) argv.push_back(w.data());
    // A null entry ends argv, as it does for main.
    argv.push_back(nullptr);
    std::ostringstream out, err;
    std::optional<check::CheckRun> state;
    SbmlRun run;
    run.status = runSbml(static_cast<int>(words.size()), argv.data(), out, err, state);
    run.out = out.str();
    run.err = err.str();
    return run;
}

SbmlRun runSbmlOn(const std::string& network, const std::vector<std::string>& options) {
    static std::atomic<unsigned> made{0};
    // The process id keeps concurrent test processes apart, and the counter keeps calls within one
    // process apart, so no two runs share a directory.
    fs::path dir = fs::temp_directory_path() /
                   ("quorvel-sbml-test-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
    // Clears anything an earlier process with the same id may have left behind.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "network.xgmml").string();
    std::ofstream(path, std::ios::binary) << network;
    SbmlRun run = runSbmlOnFile(path, options);
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing and losing the run.
    fs::remove_all(dir, ignored);
    return run;
}

std::unique_ptr<SBMLDocument> readSbml(const SbmlRun& run) {
    EXPECT_EQ(run.status, 0) << run.err;
    std::unique_ptr<SBMLDocument> document(readSBMLFromString(run.out.c_str()));
    for (unsigned i = 0; i < document->getNumErrors(); ++i) {
        const SBMLError* e = document->getError(i);
        // Warnings pass; only errors and fatal errors fail the test.
        EXPECT_LT(e->getSeverity(), static_cast<unsigned>(LIBSBML_SEV_ERROR))
            << "line " << e->getLine() << ": " << e->getMessage();
    }
    return document;
}

std::vector<std::string> consistencyErrors(SBMLDocument& document) {
    for (SBMLErrorCategory_t category :
         {LIBSBML_CAT_GENERAL_CONSISTENCY, LIBSBML_CAT_IDENTIFIER_CONSISTENCY, LIBSBML_CAT_UNITS_CONSISTENCY,
          LIBSBML_CAT_MATHML_CONSISTENCY, LIBSBML_CAT_SBO_CONSISTENCY, LIBSBML_CAT_OVERDETERMINED_MODEL,
          LIBSBML_CAT_MODELING_PRACTICE})
        document.setConsistencyChecks(category, true);
    document.checkConsistency();
    std::vector<std::string> errors;
    for (unsigned i = 0; i < document.getNumErrors(); ++i) {
        const SBMLError* e = document.getError(i);
        if (e->getSeverity() >= LIBSBML_SEV_ERROR)
            errors.push_back("line " + std::to_string(e->getLine()) + ": " + e->getCategoryAsString() + " " +
                             std::to_string(e->getErrorId()) + ": " + e->getMessage());
    }
    return errors;
}

std::string annotationValue(const SBase& element, const std::string& name) {
    const XMLNode* annotation = const_cast<SBase&>(element).getAnnotation();
    if (!annotation) return "";
    for (unsigned i = 0; i < annotation->getNumChildren(); ++i) {
        const XMLNode& child = annotation->getChild(i);
        if (child.getURI() == sbml::annotationNamespace) return child.getAttrValue(name);
    }
    return "";
}

}  // namespace quorvel::test
