// The converter run inside a test, as the program runs it on a file.
#pragma once

#include <string>

namespace quorvel::test {

struct ConversionRun {
    int status = 0;
    std::string out;  // the model
    std::string err;  // the queries, or the diagnostic
};

// Converts `network`, written as network.xgmml into the current
// directory, which must hold the templates.
ConversionRun convertHere(const std::string& network);

// The same in a fresh directory that holds the shipped templates, removed
// afterwards; the current directory is left as it was.
ConversionRun convertWithShippedTemplates(const std::string& network);

// A fresh directory holding the shipped templates, made the current one
// for its lifetime (then removed, and the previous one current again).
class ShippedTemplatesDirectory {
public:
    ShippedTemplatesDirectory();
    ~ShippedTemplatesDirectory();
    ShippedTemplatesDirectory(const ShippedTemplatesDirectory&) = delete;
    ShippedTemplatesDirectory& operator=(const ShippedTemplatesDirectory&) = delete;

private:
    std::string previous_, dir_;
};

}  // namespace quorvel::test
