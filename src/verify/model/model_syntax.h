// A model file as read from its XML, before any text in it is parsed: the
// texts of the declarations, labels and system line, each with its place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verify/model/placed_text.h"

namespace quorvel::verify {

struct LocationSyntax {
    std::string_view id;  // in the loaded file, or kept with the texts
    std::optional<PlacedText> name;
    std::optional<PlacedText> rate;  // exponentialrate
    const char* where = nullptr;
};

struct TransitionSyntax {
    std::size_t source = 0;  // indexes into the template's locations
    std::size_t target = 0;
    std::optional<PlacedText> guard;
    std::optional<PlacedText> assignment;
    const char* where = nullptr;
};

struct TemplateSyntax {
    PlacedText name;
    std::optional<PlacedText> declaration;
    std::vector<LocationSyntax> locations;
    std::size_t init = 0;
    std::vector<TransitionSyntax> transitions;
    const char* where = nullptr;
};

struct ModelSyntax {
    std::optional<PlacedText> declaration;
    std::vector<TemplateSyntax> templates;
    PlacedText system;
};

}  // namespace quorvel::verify
