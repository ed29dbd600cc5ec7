/*
 * Lists a folder with opendir and readdir, leaving out "." and "..", and closes it before
 * returning; a failed open returns nothing, with errno as opendir left it.
 */
#include "base/folder_entries.h"

#include <dirent.h>

#include <cstring>

namespace quorvel {

std::optional<std::vector<std::string>> folderEntries(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    closedir(dir);
    return names;
}

}  // namespace quorvel
