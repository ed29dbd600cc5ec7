#include "convert/template_set.h"

#include <cstring>

namespace quorvel {

TemplateText loadTemplate(const char* path) {
    TemplateText loaded{loadFile(path), {}};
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
