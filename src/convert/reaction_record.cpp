/*
 * Builds the one-line reaction description from a record, joining the inputs with "and" and
 * reading every text straight from the record's pointers and fields.
 */
#include "convert/reaction_record.h"

namespace quorvel {

std::string describeReaction(const ReactionRecord& record) {
    std::string text = *record.processName + ": ";
    for (std::size_t i = 0; i < record.inputCount; ++i) {
        if (i) text += " and ";
        text += record.inputs[i].active ? "active " : "inactive ";
        text += *record.inputs[i].name;
    }
    // A single input takes "changes" and two take "change", as in "active Raf and inactive MEK
    // change MEK".
    text += record.inputCount == 1 ? " changes " : " change ";
    text += *record.output.name;
    text += " by ";
    text += record.inc;
    text += ", k = ";
    text += record.k;
    text += ", rate scale ";
    text += record.scale.text();
    return text;
}

}  // namespace quorvel
