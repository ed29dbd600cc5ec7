#include "convert/template_cache.h"

namespace quorvel {

void TemplateCache::write(const TemplateText& chosen, std::ostream& out, const SubstitutionList& list) {
    for (const Entry& entry : entries_) {
        if (entry.text == &chosen && entry.compiled.fits(list)) {
            entry.compiled.write(out, list);
            return;
        }
    }
    entries_.push_back(Entry{&chosen, CompiledTemplate(chosen.text, list)});
    entries_.back().compiled.write(out, list);
}

}  // namespace quorvel
