/*
 * Picks the converter's templates folder. A folder the caller names must hold header.xml, or the
 * search fails there with no fallback; otherwise it tries the installed folder, then the source
 * tree's, testing each with the one helper.
 */
#include "experiment/template_folder.h"

#include <filesystem>
#include <system_error>

#include "base/failure.h"
#include "convert/template_set.h"

#ifndef QUORVEL_SOURCE_TEMPLATES
// With no source tree built in, the path is empty and holdsTemplates rejects it, so only the
// installed folder is tried.
#define QUORVEL_SOURCE_TEMPLATES ""
#endif

namespace quorvel {
namespace {

bool holdsTemplates(const std::string& folder) {
    // Through the error_code, a missing or unreadable path reads as no templates instead of
    // throwing.
    std::error_code ignored;
    return !folder.empty() && std::filesystem::is_regular_file(std::filesystem::path(folder) / "header.xml", ignored);
}

}  // namespace

std::string findTemplateFolder(const std::string& chosen) {
    if (!chosen.empty()) {
        if (holdsTemplates(chosen)) return chosen;
        throw Failure(FailureCause::CannotOpen, "the templates folder \"" + chosen + "\" holds no header.xml");
    }
    std::string installed = installedTemplateFolder();
    if (holdsTemplates(installed)) return installed;
    // A program run from its build tree, and the tests, find the source tree's.
    std::string source = QUORVEL_SOURCE_TEMPLATES;
    if (holdsTemplates(source)) return source;
    throw Failure(FailureCause::CannotOpen, "no templates: neither the installed folder \"" + installed +
                                                "\" nor the source tree's \"" + source +
                                                "\" holds header.xml; name a folder with --templates");
}

}  // namespace quorvel
