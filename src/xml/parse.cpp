#include "xml/parse.h"

#include "base/failure.h"
#include "base/page_region.h"
#include "xml/nesting_guard.h"

namespace quorvel {

std::unique_ptr<Document> parse(Source& source) {
    guardParse(source.data());
    auto document = std::make_unique<Document>();
    // The node pool is most of a run's memory: on huge pages it faults once
    // per 2 MiB, and its blocks are as large as RAPIDXML_DYNAMIC_POOL_SIZE.
    document->set_allocator(allocateMappedBlock, freeMappedBlock);
    try {
        document->parse<0>(source.data());
    } catch (const rapidxml::parse_error& e) {
        throw Failure(FailureCause::NotXml, e.what(), e.where<char>());
    }
    return document;
}

}  // namespace quorvel
