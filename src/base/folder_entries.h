// The names in a folder, for every program that looks into one (an output
// folder, the starts' partial files, the templates to digest).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The folder's entries but "." and "..", in the order the system lists
// them; nothing, with errno set, when it cannot be opened.
std::optional<std::vector<std::string>> folderEntries(const std::string& path);

}  // namespace quorvel
