// The template files, read at run time from `templates/` under the working
// directory: every path the converter opens besides its input is here.
#pragma once

#include <string>
#include <string_view>

#include "base/load_file.h"

namespace quorvel {

enum class TemplateFile { Scenario0, Scenario12, Scenario12A, Scenario12B, Scenario12AB, Header };

// Its path, relative to the working directory: "templates/scenario0.xml",
// "templates/scenario12_.xml", "templates/scenario12_A.xml",
// "templates/scenario12_B.xml", "templates/scenario12_AB.xml" and
// "templates/header.xml".
const char* templatePath(TemplateFile file);

// Where the installed templates are for this program (its own path's
// share/quorvel/templates), whether or not they are there; empty when the
// program's path cannot be known.
std::string installedTemplateFolder();

// A loaded template; its text stops at the file's first zero byte.
struct TemplateText {
    LoadedFile file;
    std::string_view text;
};

// `folder` empty: the path above; else the file of that name in `folder`.
TemplateText loadTemplate(TemplateFile file, const std::string& folder = {});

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
TemplateSet loadTemplateSet(const std::string& folder = {});

}  // namespace quorvel
