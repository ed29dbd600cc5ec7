/*
 * Reads each reaction template with loadFile and keeps its text as a view into the loaded bytes.
 * loadTemplateSet fills the five scenario slots in a fixed order.
 */
#include "instantiate/template_set.h"

#include <cstring>

namespace quorvel {

TemplateText loadTemplate(const char* path) {
    TemplateText loaded{loadFile(path), {}};
    // strlen stops at the first zero byte, so any bytes after one stay in the file but not in the
    // text.
    loaded.text = std::string_view(loaded.file.data(), std::strlen(loaded.file.data()));
    return loaded;
}

TemplateSet loadTemplateSet() {
    TemplateSet set;
    set.scenario0 = loadTemplate("templates/scenario0.xml");
    set.scenario12 = loadTemplate("templates/scenario12_.xml");
    set.scenario12A = loadTemplate("templates/scenario12_A.xml");
    set.scenario12B = loadTemplate("templates/scenario12_B.xml");
    set.scenario12AB = loadTemplate("templates/scenario12_AB.xml");
    return set;
}

}  // namespace quorvel
