// The <system> text: optional instantiations "P = T();" and then
// "system A, B, ...;" listing the processes.
#pragma once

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
};

// `isTemplate` tells the names of the model's templates. Throws Failure
// (Content) at anything else: priorities, parameters, declarations,
// progress measures.
std::vector<Instance> readSystemLine(TokenStream& in, const std::function<bool(std::string_view)>& isTemplate);

}  // namespace quorvel::verify
