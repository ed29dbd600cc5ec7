#include "convert/template_set.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "base/failure.h"

#ifndef QUORVEL_TEMPLATES_FROM_BINDIR
#define QUORVEL_TEMPLATES_FROM_BINDIR "../share/quorvel/templates"
#endif

namespace quorvel {
// The installed templates sit at a fixed place relative to the installed
// program, wherever the prefix was chosen at install time; the kernel's
// link gives the program's real path, symlinks resolved.
std::string installedTemplateFolder() {
    std::error_code ignored;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ignored);
    if (program.empty()) return "";
    return (program.parent_path() / QUORVEL_TEMPLATES_FROM_BINDIR).lexically_normal().string();
}

namespace {

// Templates are looked up relative to the working directory, which the
// user may not have in mind: say which one it was, and where an installed
// copy is, or that this program has none (a build tree's, say).
[[noreturn]] void failMissing(const Failure& e) {
    std::string cwd(4096, '\0');
    std::string where = ::getcwd(&cwd[0], cwd.size()) ? cwd.c_str() : "(unknown)";
    std::string installed = installedTemplateFolder();
    std::error_code ignored;
    std::string hint = !installed.empty() && std::filesystem::is_directory(installed, ignored)
        ? "an installed copy of the templates is in " + installed +
              ": run quorvel where templates/ is a link to it or a copy of it"
        : "there is no installed copy of the templates beside this program" +
              (installed.empty() ? std::string() : ", in " + installed) +
              ": run quorvel where templates/ is a copy of its source's templates/ folder";
    throw Failure(FailureCause::CannotOpen, std::string(e.what()) + " (working directory: " + where + "; " + hint + ")",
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

TemplateText loadTemplate(TemplateFile file, const std::string& folder) {
    TemplateText loaded;
    try {
        if (folder.empty()) loaded.file = loadFile(templatePath(file));
        else loaded.file = loadFile((folder + "/" + (templatePath(file) + std::strlen("templates/"))).c_str());
    } catch (const Failure& e) {
        if (e.cause() == FailureCause::CannotOpen && folder.empty()) failMissing(e);
        throw;
    }
    loaded.text = std::string_view(loaded.file.data(), std::strlen(loaded.file.data()));
    return loaded;
}

TemplateSet loadTemplateSet(const std::string& folder) {
    TemplateSet set;
    set.scenario0 = loadTemplate(TemplateFile::Scenario0, folder);
    set.scenario12 = loadTemplate(TemplateFile::Scenario12, folder);
    set.scenario12A = loadTemplate(TemplateFile::Scenario12A, folder);
    set.scenario12B = loadTemplate(TemplateFile::Scenario12B, folder);
    set.scenario12AB = loadTemplate(TemplateFile::Scenario12AB, folder);
    return set;
}

}  // namespace quorvel
