#pragma once

#include <string>
#include <string_view>

namespace quorvel {

class Source;

// What ties a shard's partial file to its job, for every program that
// shards: the SHA-256 of the files the job read and one fingerprint.

// SHA-256 (hex) of a file's bytes as loaded, before a parse rewrites them
// in place.
std::string fileDigest(const Source& file);
// Loads `path` for it; an empty path (a file the job does not read) has
// the empty digest.
std::string fileDigest(const std::string& path);

// SHA-256 over a folder's plain files (the converter's templates): each
// one's name and digest, in the order of their names. Throws Failure
// (CannotOpen) when it cannot be listed, and as loading a file does.
std::string folderDigest(const std::string& path);

// SHA-256 of the program, the build and the job's text: the files'
// digests are in the text, so this covers everything that decides the
// outputs.
std::string jobFingerprint(std::string_view program, const std::string& jobText);

// Throws Failure (Content) when the file is not the one the shards read.
void checkUnchangedFile(const Source& file, const std::string& digest);
void checkUnchangedFile(const std::string& path, const std::string& digest);
void checkUnchangedFolder(const std::string& path, const std::string& digest);

}  // namespace quorvel
