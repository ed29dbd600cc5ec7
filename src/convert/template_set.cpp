#include "convert/template_set.h"

#include <cstring>
#include <string>

#include <unistd.h>

#include "base/failure.h"

#ifndef QUORVEL_INSTALLED_TEMPLATES
#define QUORVEL_INSTALLED_TEMPLATES "PREFIX/share/quorvel/templates"
#endif

namespace quorvel {
namespace {

// Templates are looked up relative to the working directory, which the
// user may not have in mind: say which one it was, and where an installed
// copy is.
[[noreturn]] void failMissing(const Failure& e) {
    std::string cwd(4096, '\0');
    std::string where = ::getcwd(&cwd[0], cwd.size()) ? cwd.c_str() : "(unknown)";
    throw Failure(FailureKind::File, std::string(e.what()) + " (working directory: " + where +
                                         "; an installed copy of the templates is in " QUORVEL_INSTALLED_TEMPLATES
                                         ": run quorvel where templates/ is a link to it or a copy of it)");
}

}  // namespace

TemplateText loadTemplate(const char* path) {
    TemplateText loaded;
    try {
        loaded.file = loadFile(path);
    } catch (const Failure& e) {
        if (std::strncmp(e.what(), "cannot open file ", 17) == 0) failMissing(e);
        throw;
    }
    loaded.text = std::string_view(loaded.file.data(), std::strlen(loaded.file.data()));
    return loaded;
}

TemplateSet loadTemplateSet() {
    TemplateSet set;
    set.scenario0 = loadTemplate(templatePaths::scenario0);
    set.scenario12 = loadTemplate(templatePaths::scenario12);
    set.scenario12A = loadTemplate(templatePaths::scenario12A);
    set.scenario12B = loadTemplate(templatePaths::scenario12B);
    set.scenario12AB = loadTemplate(templatePaths::scenario12AB);
    return set;
}

}  // namespace quorvel
