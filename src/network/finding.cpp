/*
 * Implements the Findings collector. add stores a finding and counts errors and warnings, append
 * merges another collector, and inFileOrder sorts pointers by input position.
 */
#include "network/finding.h"

#include <algorithm>
#include <functional>

namespace quorvel {

Finding& Findings::add(const char* where, Severity severity, const Node* element, std::string message) {
    if (severity == Severity::Error) ++errors_;
    if (severity == Severity::Warning) ++warnings_;
    findings_.push_back(Finding{where, severity, element, std::move(message), {}});
    return findings_.back();
}

void Findings::append(const Findings& more) {
    findings_.insert(findings_.end(), more.findings_.begin(), more.findings_.end());
    errors_ += more.errors_;
    warnings_ += more.warnings_;
}

std::vector<const Finding*> Findings::inFileOrder() const {
    std::vector<const Finding*> order;
    for (const Finding& f : findings_) order.push_back(&f);
    std::stable_sort(order.begin(), order.end(), [](const Finding* a, const Finding* b) {
        // Null places sort before every real place and compare equal among themselves, so
        // stable_sort keeps them in creation order.
        if (!a->where || !b->where) return !a->where && b->where;
        return std::less<const char*>()(a->where, b->where);
    });
    return order;
}

}  // namespace quorvel
