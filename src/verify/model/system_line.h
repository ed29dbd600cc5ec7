// The <system> text: optional instantiations "P = T();" and then
// "system A, B, ...;" listing the processes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "verify/model/expression_parser.h"

namespace quorvel::verify {

struct Instance {
    std::string process;
    std::string templateName;
    const char* where = nullptr;  // the process's name in the system text
    std::uint32_t templateIndex = 0;  // as `templateIndex` gave it
};

// `templateIndex` gives the index of the model's template of a name, or
// -1 for a name that is no template. Throws Failure (Content) at anything
// else: priorities, parameters, declarations, progress measures.
std::vector<Instance> readSystemLine(TokenStream& in, const std::function<int(std::string_view)>& templateIndex);

}  // namespace quorvel::verify
