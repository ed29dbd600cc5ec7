/*
 * Writes templates through a cache: each template, matched by address, is cut once per placeholder
 * list it fits and reused for every later write.
 */
#include "convert/template_cache.h"

namespace quorvel {

void TemplateCache::write(const TemplateText& chosen, std::ostream& out, const SubstitutionList& list) {
    compiled(chosen, list).write(out, list);
}

const CompiledTemplate& TemplateCache::compiled(const TemplateText& chosen, const SubstitutionList& list) {
    for (const Entry& entry : entries_)
        if (entry.text == &chosen && entry.compiled.fits(list)) return entry.compiled;
    // A deque keeps earlier entries in place as it grows, so references handed out stay valid.
    entries_.push_back(Entry{&chosen, CompiledTemplate(chosen.text, list)});
    return entries_.back().compiled;
}

}  // namespace quorvel
