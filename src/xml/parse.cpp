#include "xml/parse.h"

#include "base/failure.h"
#include "xml/nesting_guard.h"

namespace quorvel {

std::unique_ptr<Document> parse(Source& source) {
    guardParse(source.data());
    auto document = std::make_unique<Document>();
    try {
        document->parse<0>(source.data());
    } catch (const rapidxml::parse_error& e) {
        throw Failure(FailureKind::Syntax, e.what(), e.where<char>());
    }
    return document;
}

}  // namespace quorvel
