/*
 * Builds the converter's two message shapes and throws each as a Content failure at the offending
 * place.
 */
#include "convert/messages.h"

#include "base/failure.h"
#include "network/element_description.h"

namespace quorvel {

void failCheck(const char* check, const char* function, const std::string& detail, const char* where) {
    // For example: "instantiateModel: check "type" failed: DETAIL".
    throw Failure(FailureCause::Content, std::string(function) + ": check \"" + check + "\" failed: " + detail,
                  where);
}

void failAt(const char* function, const Node* element, const std::string& what) {
    throw Failure(FailureCause::Content, std::string(function) + ": " + describeElement(element) + ": " + what,
                  startOf(element));
}

}  // namespace quorvel
