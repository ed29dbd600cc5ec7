#include "convert/template_set.h"

#include <cstring>

namespace quorvel {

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
    TemplateText loaded{loadFile(templatePath(file)), {}};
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
