/*
 * Answers each literal question by asking the model's own reader, readModelNumber, and testing
 * only the kind, sign and range it reports, so these checks cannot drift from that reader.
 */
#include "check/literals.h"

namespace quorvel::check {

bool isNumberLiteral(std::string_view text) { return readModelNumber(text).kind != ModelNumber::NotANumber; }

bool isIntegerLiteral(std::string_view text, bool minusAllowed) {
    const ModelNumber m = readModelNumber(text);
    return m.kind == ModelNumber::Integer && (minusAllowed || !m.negative);
}

bool beyondIntRange(std::string_view text) {
    const ModelNumber m = readModelNumber(text);
    return m.kind == ModelNumber::Integer && m.beyondRange;
}

}  // namespace quorvel::check
