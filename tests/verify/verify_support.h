// Test helpers: a model read from a text as the program reads a file, the
// place of a failure, and the model checker's parser when it is present.
#pragma once

#include <memory>
#include <string>

#include "base/failure.h"
#include "base/source.h"
#include "verify/model/model.h"
#include "verify/model/model_reader.h"

namespace quorvel::verify::test {

// The source stays alive beside the model: its `where` pointers point
// into it.
struct LoadedModel {
    Source source{"model.xml"};
    Model model;
};

// Throws Failure as readModel does.
std::unique_ptr<LoadedModel> loadModel(const std::string& text);

// "LINE:COLUMN: MESSAGE" of the failure reading `text`, or "ok".
std::string readOutcome(const std::string& text);

// "LINE:COLUMN" of the first occurrence of `marker` in `text`.
std::string placeOf(const std::string& text, const std::string& marker);

// A one-line model: the global declaration, one template T with location
// "a" (and whatever `body` adds inside the template after <init>), and
// the system line.
std::string oneLineModel(const std::string& declaration, const std::string& body = "",
                         const std::string& system = "system T;", const std::string& location = "");

// The model checker's parser and type checker, beside the source tree, or
// empty when it is absent.
std::string utapCheck();

// Runs it on the model (and the queries, when given) in a temporary
// directory; returns its output, and its status in `status`.
std::string runUtapCheck(const std::string& model, const std::string& queries, int& status,
                         const std::string& options = "");

std::string readFile(const std::string& path);

}  // namespace quorvel::verify::test
