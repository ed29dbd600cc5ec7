// Queries typed in the page, or the model's own, answered by quorvel-verify's
// engine and printed in its words: the page shows what the command line
// would have printed for the same model and query file.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "verify/model/model.h"

namespace quorvel::studio {

struct QueryRequest {
    std::string text;      // one query per line
    std::string fileName;  // what the answers call the query file
    std::uint64_t seed = 1;
    bool trace = false;
};

struct QueryAnswers {
    std::string text;    // the answers as quorvel-verify prints them
    std::string error;   // its diagnostic when a query is wrong or fails; empty otherwise
    bool notExact = false;
};

QueryAnswers answerQueryText(const verify::Model& model, const QueryRequest& request, std::atomic<int>& stop);

}  // namespace quorvel::studio
