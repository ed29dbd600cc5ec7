// The five reaction templates, read once per run before any edge.
#pragma once

#include <string_view>

#include "driver/load_file.h"

namespace quorvel {

// A loaded template; its text stops at the file's first zero byte.
struct TemplateText {
    LoadedFile file;
    std::string_view text;
};

TemplateText loadTemplate(const char* path);

struct TemplateSet {
    TemplateText scenario0;     // "templates/scenario0.xml"
    TemplateText scenario12;    // "templates/scenario12_.xml": no input marked active
    TemplateText scenario12A;   // "templates/scenario12_A.xml": the first input active
    TemplateText scenario12B;   // "templates/scenario12_B.xml": the second input active
    TemplateText scenario12AB;  // "templates/scenario12_AB.xml": both inputs active
};

// Loads the five files in the order above; the first that cannot be opened
// ends the run.
TemplateSet loadTemplateSet();

}  // namespace quorvel
