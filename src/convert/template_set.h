// The template files, read at run time from `templates/` under the working
// directory: every path the converter opens is spelled here.
#pragma once

#include <string_view>

#include "base/load_file.h"

namespace quorvel::templatePaths {

constexpr const char* scenario0 = "templates/scenario0.xml";
constexpr const char* scenario12 = "templates/scenario12_.xml";
constexpr const char* scenario12A = "templates/scenario12_A.xml";
constexpr const char* scenario12B = "templates/scenario12_B.xml";
constexpr const char* scenario12AB = "templates/scenario12_AB.xml";
constexpr const char* header = "templates/header.xml";

}  // namespace quorvel::templatePaths

namespace quorvel {

// A loaded template; its text stops at the file's first zero byte.
struct TemplateText {
    LoadedFile file;
    std::string_view text;
};

TemplateText loadTemplate(const char* path);

// The five reaction templates, read once per run before any edge.
struct TemplateSet {
    TemplateText scenario0;     // scenario "0"
    TemplateText scenario12;    // scenario "2", no input marked active
    TemplateText scenario12A;   // the first input active
    TemplateText scenario12B;   // the second input active
    TemplateText scenario12AB;  // both inputs active
};

// Loads the five files in the order above; the first that cannot be opened
// ends the run.
TemplateSet loadTemplateSet();

}  // namespace quorvel
