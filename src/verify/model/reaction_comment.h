// What a reaction does, in the words the converter writes before each
// reaction's template: the first line of the template's declaration,
// "// Reaction6: active Shc and inactive SOS change SOS by 1, k = 0.5,
// rate scale 0.0333333". Traces and the runs' messages name a process by
// it ("Reaction6 (active Shc and inactive SOS change SOS by 1)"), so that
// a reader need not look the number up in the model.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::verify {

// The text after "// NAME: " on the declaration's first line, up to the
// parameters (", k = ", which the model's numbers already show), or empty
// when the declaration does not start so.
std::string reactionComment(std::string_view declaration, std::string_view templateName);

}  // namespace quorvel::verify
