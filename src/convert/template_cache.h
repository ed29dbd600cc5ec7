// The reaction templates of one run, each cut once (CompiledTemplate) for
// the list its scenario fills, and written from then on without a scan.
#pragma once

#include <deque>
#include <ostream>

#include "convert/substitution.h"
#include "convert/template_set.h"

namespace quorvel {

class TemplateCache {
public:
    // What substitutePlaceholders(chosen.text, out, list) writes.
    void write(const TemplateText& chosen, std::ostream& out, const SubstitutionList& list);
    // `chosen` cut for `list`'s placeholders; it stays where it is for the
    // cache's life.
    const CompiledTemplate& compiled(const TemplateText& chosen, const SubstitutionList& list);

private:
    struct Entry {
        const TemplateText* text;
        CompiledTemplate compiled;
    };
    std::deque<Entry> entries_;  // one per template and list of placeholders: a handful
};

}  // namespace quorvel
