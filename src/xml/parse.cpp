#include "xml/parse.h"

#include "base/failure.h"
#include "base/page_region.h"
#include "xml/nesting_guard.h"

namespace quorvel {

std::unique_ptr<Document> parse(Source& source, TagNesting* tags) {
    guardParse(source.data(), maxNestingDepth, tags);
    auto document = std::make_unique<Document>();
    // The node pool is most of a run's memory: on huge pages it faults once
    // per 2 MiB, and its blocks are as large as RAPIDXML_DYNAMIC_POOL_SIZE.
    document->set_allocator(allocateMappedBlock, freeMappedBlock);
    try {
        document->parse<0>(source.data());
    } catch (const rapidxml::parse_error& e) {
        if (tags && tags->leftOpen && source.contains(e.where<char>()))
            throw Failure(FailureCause::NotXml, describeLeftOpen(source, tags->leftOpen, e.where<char>()),
                          tags->leftOpen);
        throw Failure(FailureCause::NotXml, e.what(), e.where<char>());
    }
    return document;
}

std::unique_ptr<Document> parseStrict(Source& source) {
    TagNesting tags;
    auto refuseMismatch = [&] {
        // Reading in order, every mismatch is met before any failure.
        if (!tags.mismatches.empty())
            throw Failure(FailureCause::NotXml, describeMismatch(source, tags.mismatches.front()),
                          tags.mismatches.front().endTag);
    };
    std::unique_ptr<Document> document;
    try {
        document = parse(source, &tags);
    } catch (const Failure&) {
        refuseMismatch();
        throw;
    }
    refuseMismatch();
    return document;
}

}  // namespace quorvel
