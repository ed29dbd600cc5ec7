// The templates a program that converts in memory uses, whatever its
// working directory: a folder the user names, else the installed copy
// beside the program, else the source tree's (a build tree's programs and
// tests).
#pragma once

#include <string>

namespace quorvel {

// `chosen` when not empty (it must hold header.xml, else Failure
// CannotOpen naming it); else the first of installedTemplateFolder() and
// the source tree's templates/ that holds header.xml; Failure (CannotOpen)
// naming both when neither does.
std::string findTemplateFolder(const std::string& chosen = {});

}  // namespace quorvel
