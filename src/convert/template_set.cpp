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
    throw Failure(FailureCause::CannotOpen,
                  std::string(e.what()) + " (working directory: " + where +
                      "; an installed copy of the templates is in " QUORVEL_INSTALLED_TEMPLATES
                      ": run quorvel where templates/ is a link to it or a copy of it)",
                  nullptr, e.error());
}

}  // namespace

const char* templatePath(TemplateFile file) {
    switch (file) {
    case TemplateFile::Scenario0: return "templates/scenario0.xml";
    case TemplateFile::Scenario12: return "templates/scenario12_.xml";
    case TemplateFile::Scenario12A: return "templates/scenario12_A.xml";
    case TemplateFile::Scenario12B: return "templates/scenario12_B.xml";
    case TemplateFile::Scenario12AB: return "templates/scenario12_AB.xml";
    case TemplateFile::Header: return "templates/header.xml";
    }
    return "";
}

TemplateText loadTemplate(TemplateFile file) {
    TemplateText loaded;
    try {
        loaded.file = loadFile(templatePath(file));
    } catch (const Failure& e) {
        if (e.cause() == FailureCause::CannotOpen) failMissing(e);
        throw;
    }
    loaded.text = std::string_view(loaded.file.data(), std::strlen(loaded.file.data()));
    return loaded;
}

TemplateSet loadTemplateSet() {
    TemplateSet set;
    set.scenario0 = loadTemplate(TemplateFile::Scenario0);
    set.scenario12 = loadTemplate(TemplateFile::Scenario12);
    set.scenario12A = loadTemplate(TemplateFile::Scenario12A);
    set.scenario12B = loadTemplate(TemplateFile::Scenario12B);
    set.scenario12AB = loadTemplate(TemplateFile::Scenario12AB);
    return set;
}

}  // namespace quorvel
